#pragma once
// What every run of the game sets up on its engine, shared by the runner and the game's tests.

class Engine;

// Registers every class that scene files may name: platform, library and game.
void RegisterAllClasses();
// Adds the world's services to the engine: input and navigation (physics joins by itself with
// the first collider, body or query).
void InstallWorldModules(Engine& engine);
