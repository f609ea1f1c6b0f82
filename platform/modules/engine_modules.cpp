/*
 * Turns a ModuleSettings into installed modules, taking each set optional, true flag or non-null
 * pointer as a request for one.
 */
#include "platform/modules/engine_modules.h"

#include "platform/core/log.h"
#include "platform/nav/navigation_module.h"
#include "platform/physics/physics_world.h"
#include "platform/scene/engine.h"
#include "platform/services/settings_store.h"
#include "platform/ui/ui_input.h"

bool InstallEngineModules(Engine& engine, ModuleSettings settings) {
  // Tested before any install, so a refused call leaves the engine's modules as they were; an
  // analytics sink in `settings` is destroyed with it.
  if (!engine.Modules().empty()) {
    Log::Error("InstallEngineModules: the engine has its modules already; nothing installed");
    return false;
  }
  if (settings.input) InstallUiInput(engine, InputModule::Install(engine, *settings.input));
  if (settings.physics) engine.AddModule(std::make_unique<PhysicsWorld>(engine));
  if (settings.navigation) NavigationModule::Install(engine, *settings.navigation);
  if (settings.store) engine.AddModule(SettingsStore::Open(*settings.store));
  if (settings.analytics) AnalyticsSink::Install(engine, std::move(settings.analytics));
  return true;
}
