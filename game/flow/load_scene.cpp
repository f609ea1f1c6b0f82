/*
 * Marks its node as surviving before requesting the load that would otherwise remove it.
 */
#include "game/flow/load_scene.h"

#include "platform/scene/engine.h"

void LoadScene::OnCreate() {
  Node().SetSurviveSceneLoads(true);
}

void LoadScene::OnFirstFrame() {
  Engine::Current()->LoadScene(1);
}
