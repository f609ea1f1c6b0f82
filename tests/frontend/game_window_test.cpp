// The game's executable in a window: --screenshot saves the last of its frames as a PNG of the
// window's size, --bench-frames prints what the frames cost.

#include <gtest/gtest.h>
#include <stb_image.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/test_world.h"

namespace {

class GameWindow : public ::testing::Test {
 protected:
  // Runs the game on the shipped assets with `args`; its exit code, its standard output in `out`.
  int Run(const std::string& args, std::string& out) {
    const auto outFile = world.TempDir() / "stdout";
    const std::string command = "'" BRICKLANDS_EXE "' --seed 1 --data-dir '" +
                                (world.TempDir() / "data").string() + "' --assets '" +
                                BRICKLANDS_ASSETS "' " + args + " >'" + outFile.string() + "'";
    const int status = std::system(command.c_str());
    out = ReadBytes(outFile);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  TestWorld world;
};

TEST_F(GameWindow, SavesTheLastFramesPictureAsAPngOfTheWindowsSize) {
  const auto shot = world.TempDir() / "shot.png";
  std::string out;
  ASSERT_EQ(Run("--frames 3 --screenshot '" + shot.string() + "'", out), 0) << out;
  EXPECT_NE(out.find("Ran 3 frames in scene \"Game\""), std::string::npos) << out;
  int w = 0, h = 0, channels = 0;
  ASSERT_TRUE(stbi_info(shot.string().c_str(), &w, &h, &channels)) << shot;
  EXPECT_EQ(w, 1280);
  EXPECT_EQ(h, 720);
}

TEST_F(GameWindow, ABenchmarkPrintsItsFramesCostSplitIntoSimulationAndDrawing) {
  std::string out;
  ASSERT_EQ(Run("--bench-frames 5", out), 0) << out;
  EXPECT_NE(out.find("Bench: 5 frames at 1280x720"), std::string::npos) << out;
  for (const char* part : {"simulation", "drawing", "frame"})
    EXPECT_NE(out.find(std::string("  ") + part), std::string::npos) << part;
}

}  // namespace
