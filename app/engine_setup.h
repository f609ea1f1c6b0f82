#pragma once
// What every run of the game sets up, shared by the runner and the game's tests. The engine's
// modules are installed by InstallEngineModules (platform/modules/engine_modules.h).

// Registers every class that scene files may name: platform, library and game.
void RegisterAllClasses();
