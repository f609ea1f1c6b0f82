/*
 * Loads one scene file holding a camera, a joystick, an AnimParams and a particle effect, and
 * checks that the fields written in the JSON arrive in the components. The classes are registered
 * first, then the scene is written to a temporary assets directory, listed in the engine's build
 * list and loaded by name. The directory is removed after the world that reads from it is gone.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/input/input_classes.h"
#include "platform/input/virtual_joystick.h"
#include "platform/ui/anim_params.h"
#include "platform/ui/camera.h"
#include "platform/ui/particle_effect.h"
#include "platform/ui/ui_classes.h"
#include "tests/support/test_world.h"

namespace {

constexpr const char* kScene = R"({"nodes": [
  {"id": "cam", "name": "Main Camera", "tag": "MainCamera", "components": [
    {"class": "Camera", "fields": {"fieldOfView": 45}}]},
  {"id": "stick", "name": "Joystick", "components": [
    {"class": "VirtualJoystick", "fields": {"handleRange": 80, "deadZone": 0.1, "axes": "Horizontal"}}]},
  {"id": "p", "name": "Player", "children": [{"id": "model", "name": "Model", "components": [
    {"class": "AnimParams", "fields": {"controller": "Knight"}}]}]},
  {"id": "fx", "name": "Poof", "components": [
    {"class": "ParticleEffect", "fields": {"effect": "poof", "duration": 0.8}}]}
]})";

std::filesystem::path WriteAssets() {
  // The process id and the test's name keep runs that happen side by side out of each other's
  // files.
  const auto dir = std::filesystem::temp_directory_path() /
                   ("bricklands-ui-" + std::to_string(::getpid()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
  std::filesystem::create_directories(dir / "Scenes");
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before the engine opens it.
  std::ofstream(dir / "Scenes" / "Ui.json") << kScene;
  return dir;
}

TEST(UiSceneFields, CameraJoystickAnimParamsAndEffectLoadFromAScene) {
  RegisterUiClasses();
  RegisterInputClasses();
  const auto dir = WriteAssets();
  {
    // The inner block ends the world's life before the directory is deleted.
    TestWorld world(EngineSettings{.assetsDir = dir, .fixedStep = 0.02f});
    Engine& e = world.engine();
    // The file is named relative to the assets directory and without its ".json" ending.
    e.SetBuildList({{.name = "Ui", .file = "Scenes/Ui", .build = {}}});
    ASSERT_TRUE(e.LoadScene("Ui"));
    ASSERT_EQ(e.LastLoadError(), "");

    ASSERT_NE(Camera::Main(), nullptr);
    EXPECT_EQ(Camera::Main()->fieldOfView, 45.0f);
    auto* stick = e.FindNode("Joystick")->GetComponent<VirtualJoystick>();
    ASSERT_NE(stick, nullptr);
    EXPECT_EQ(stick->handleRange, 80.0f);
    EXPECT_EQ(stick->deadZone, 0.1f);
    // The JSON holds the word "Horizontal", which the loader turns into the enum value.
    EXPECT_EQ(stick->axes, JoystickAxes::Horizontal);
    auto* anim = e.FindNode("Player")->Child(0)->GetComponent<AnimParams>();
    ASSERT_NE(anim, nullptr);
    EXPECT_EQ(anim->controller, "Knight");
    auto* fx = ParticleEffect::Of(*e.FindNode("Poof"));
    ASSERT_NE(fx, nullptr);
    EXPECT_EQ(fx->effect, "poof");
    EXPECT_EQ(fx->duration, 0.8f);
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
