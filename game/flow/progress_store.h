#pragma once
// The store of the running game for the scripts that keep progress in it. With no store (a
// tool or test that set none up) it logs an error saying what is not kept and returns nullptr;
// the caller then skips the action.

#include "platform/services/settings_store.h"

// `what`: what is lost without a store ("the level counter").
SettingsStore* ProgressStore(const char* what);
