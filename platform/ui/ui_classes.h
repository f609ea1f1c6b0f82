#pragma once
// Registers the UI, camera and camera anchor classes for scene files.

void RegisterUiClasses();
