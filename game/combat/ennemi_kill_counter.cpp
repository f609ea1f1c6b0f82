/*
 * Publishes the newest counter through a checked handle to its token, so Current can notice that
 * the counter is gone.
 */
#include "game/combat/ennemi_kill_counter.h"

#include "platform/core/log.h"

EnnemiKillCounter::EnnemiKillCounter() {
  current_ = &token_;
}

EnnemiKillCounter* EnnemiKillCounter::Current() {
  Token* token = current_.Get();
  if (token == nullptr) {
    Log::Error("LevelManager is NULL");
    return nullptr;
  }
  return &token->counter;
}
