#pragma once
// Registers the input classes for scene files.

void RegisterInputClasses();
