#pragma once
// Creates every module of an engine, in one place and in one written order.
//
// The engine calls each frame hook of its modules in the order they were installed. Each module
// has a point of the frame of its own, and the order below is the order of those points, so the
// list reads as the frame runs and a module that comes to share a point lands where it belongs:
//   1. input       frame begin: samples the queued events, before any hook reads them; the
//                  UI's buttons take their presses inside that sampling (ui_input.h);
//   2. physics     physics phase: steps the bodies and reports contacts;
//   3. navigation  after the frame tasks: updates the mesh and moves the agents;
//   4. store       frame end: commits the frame's sets, after the scene load's creation hooks;
//   5. analytics   no frame hook: takes the game's calls as they come and writes them at its
//                  flushes and at shutdown.
// Haptics are not a module: pulses are recorded process-wide (HapticFeedback).
//
// Modules are never created behind a caller's back: a lookup of a module the engine lacks reads
// empty and says so (PhysicsWorld::Of logs an error).

#include <filesystem>
#include <memory>
#include <optional>

#include "platform/input/input_module.h"
#include "platform/nav/nav_mesh_settings.h"
#include "platform/services/analytics_sink.h"

class Engine;

// Which modules to install and how. The defaults are the world's modules (input, physics,
// navigation); the store and analytics need a file or a sink. A test that needs only some
// modules leaves the others out: {.physics = false, .navigation = std::nullopt}.
struct ModuleSettings {
  std::optional<InputSettings> input = InputSettings{};  // nullopt: no input module
  bool physics = true;
  std::optional<NavMeshSettings> navigation = NavMeshSettings{};  // nullopt: no navigation
  std::optional<std::filesystem::path> store = std::nullopt;      // the store's file; nullopt: none
  std::unique_ptr<AnalyticsSink> analytics = nullptr;             // null: no analytics sink
};

// Installs the modules `settings` asks for, in the order above. An engine gets its modules once:
// on an engine that already has one, nothing is installed and one error says so (false).
bool InstallEngineModules(Engine& engine, ModuleSettings settings = {});
