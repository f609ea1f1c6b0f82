#pragma once
// Registers the UI and camera classes for scene files.

void RegisterUiClasses();
