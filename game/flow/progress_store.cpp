/*
 * Hands out the current settings store, logging one error per call when there is none.
 */
#include "game/flow/progress_store.h"

#include <string>

#include "platform/core/log.h"

SettingsStore* ProgressStore(const char* what) {
  SettingsStore* store = SettingsStore::Current();
  if (!store) Log::Error(std::string("no settings store: ") + what + " is not kept");
  return store;
}
