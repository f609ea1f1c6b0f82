/*
 * Sets the target frame rate to 60 when the manager initialises.
 */
#include "game/flow/game_manager.h"

#include "platform/core/time.h"

void GameManager::Init() {
  Time::SetTargetFrameRate(60);
}
