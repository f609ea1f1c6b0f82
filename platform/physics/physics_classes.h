#pragma once
// Registers the collider and body classes for scene files.

void RegisterPhysicsClasses();
