#pragma once
// Registers the navigation classes for scene files.

void RegisterNavClasses();
