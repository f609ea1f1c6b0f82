// Start-up, the global managers and the scenes of the game, on the game's own scene files.

#include <gtest/gtest.h>

#include "game/flow/camera_manager.h"
#include "game/flow/game_manager.h"
#include "game/flow/load_scene.h"
#include "platform/core/time.h"
#include "platform/scene/scene_builder.h"
#include "tests/game/support/game_world.h"

namespace {

TEST(Startup, FirstFrameLoadsGameOnceAndTheStartupNodeLivesOn) {
  GameWorld w;
  w.Load("Startup");
  SceneNode* loader = w.engine().FindNode("LoadScene");
  ASSERT_NE(loader, nullptr);
  // A Ref becomes empty when its node is destroyed, so comparing it with the raw pointer later
  // proves that this same node survived the scene change.
  Ref<SceneNode> loaderRef = loader;
  w.Step();
  EXPECT_EQ(w.engine().SceneName(), "Game");
  EXPECT_EQ(w.engine().SceneIndex(), 1);
  EXPECT_EQ(loaderRef.Get(), loader);

  // A later load of "Game" keeps the start-up node and loads nothing further.
  w.engine().LoadScene("Game");
  // Several frames, so that a start-up node that loaded again on a later frame would have the
  // chance to do so.
  w.Steps(3);
  EXPECT_EQ(w.engine().SceneName(), "Game");
  EXPECT_EQ(loaderRef.Get(), loader);
  EXPECT_EQ(w.log.CountLevel(LogLevel::Error), 0);
}

TEST(Startup, AReloadCapturesTheNewSceneCamera) {
  GameWorld w;
  w.Load("Game");
  Camera* first = CameraManager::Instance()->MainCamera();
  ASSERT_NE(first, nullptr);
  Ref<Camera> firstRef = first;
  w.engine().LoadScene("Game");
  w.Step();
  // The old camera is checked through the Ref and not by comparing addresses, since the new camera
  // could be allocated where the old one was.
  EXPECT_TRUE(firstRef.IsEmpty());
  Camera* second = CameraManager::Instance()->MainCamera();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second, Camera::Main());
}

TEST(GameManager, GoldPriceIsFiveBeforeAnyManagerAndInitTargetsSixtyFps) {
  TestWorld w;
  EXPECT_EQ(GameManager::GOLD_PRICE, 5);
  // Puts another value in place first, so the 60 must come from adding the manager. No frame is
  // stepped: its creation is enough.
  Time::SetTargetFrameRate(-1);
  w.engine().CreateNode("GM").AddComponent<GameManager>();
  EXPECT_EQ(Time::TargetFrameRate(), 60);
}

TEST(CameraManager, ASceneWithoutMainCameraLeavesItEmptyWithoutAMessage) {
  TestWorld w;
  // Has a Camera but not the "MainCamera" tag, so it does not count as the main camera.
  SceneNode& untagged = w.engine().CreateNode("Cam");
  untagged.AddComponent<Camera>();
  CameraManager& m = w.engine().CreateNode("CM").AddComponent<CameraManager>();
  EXPECT_EQ(m.MainCamera(), nullptr);
  EXPECT_EQ(w.log.Entries().size(), 0u);
}

// Managers register before any other script of the scene runs its creation hook.
class ReadsManagersAtCreation : public Script {
 public:
  bool sawCamera = false;
  // Records the answer during creation itself; a look after the load would find the camera
  // whatever the order had been.
  void OnCreate() override {
    CameraManager* m = CameraManager::Instance();
    sawCamera = m && m->MainCamera();
  }
};

TEST(CameraManager, OtherScriptsOfTheSceneFindTheCameraCaptured) {
  TestWorld w;
  // The reader is added first and the manager last, so creation hooks run in plain build order
  // would leave sawCamera false.
  w.engine().SetBuildList({{.name = "S", .file = "", .build = [](SceneBuilder& b) {
                              b.AddNode("Reader").AddComponent<ReadsManagersAtCreation>();
                              SceneNode& cam = b.AddNode("Cam");
                              cam.SetTag("MainCamera");
                              cam.AddComponent<Camera>();
                              b.AddNode("CM").AddComponent<CameraManager>();
                            }}});
  w.engine().LoadScene(0);
  auto* reader = w.engine().FindNode("Reader")->GetComponent<ReadsManagersAtCreation>();
  EXPECT_TRUE(reader->sawCamera);
}

}  // namespace
