#pragma once
// Registers the library's scene classes (TaskHost, LightParameter) for scene files.

void RegisterLibraryClasses();
