// Light cycling: blends through each channel's list with wrap-around, the light's own value as
// the first entry, and the setup messages that switch a channel off.

#include "library/light_parameter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/library_classes.h"
#include "platform/scene/scene_builder.h"
#include "platform/scene/scene_file.h"
#include "platform/ui/ui_classes.h"
#include "tests/support/test_world.h"

namespace {

// Runs a LightParameter on a real Light in a headless world and compares the light's colour,
// intensity and range with the tuned lists, frame by frame. Load builds the node from scene text,
// so the tuning passes through the same field table that Colors reads back. The cycling tests
// record values after each step and search them for the frames where a list entry shows exactly.
// The setup tests give a channel too few entries and check both the logged message and that the
// light keeps its own value.
const Color kRed(1, 0, 0, 1), kGreen(0, 1, 0, 1), kBlue(0, 0, 1, 1), kWhite(1, 1, 1, 1);

class LightTest : public ::testing::Test {
 protected:
  // The classes must be registered before Load, because the scene text refers to them by name.
  LightTest() {
    RegisterUiClasses();
    RegisterLibraryClasses();
  }

  // Loads a node "Lamp" with a white light of intensity 1 and range 10 and a LightParameter
  // tuned with `fields` (JSON object members).
  Light& Load(const std::string& fields) {
    // The fields are pasted between braces as they are, so they must be comma-separated members
    // without a trailing comma.
    const std::string text = R"({ "nodes": [ { "name": "Lamp", "components": [
        { "class": "Light", "fields": { "color": [1, 1, 1, 1], "intensity": 1, "range": 10 } },
        { "class": "LightParameter", "fields": { )" +
                             fields + R"( } } ] } ] })";
    SceneBuilder b(w.engine());
    std::string error;
    EXPECT_TRUE(ReadSceneText(b, text, "lamp", error)) << error;
    SceneNode& n = *b.Commit().at(0);
    parameter = n.GetComponent<LightParameter>();
    // The light belongs to the node in the fixture's world, so the reference holds as long as that
    // node lives.
    return *n.GetComponent<Light>();
  }

  // The tuned colour list, read through the class's field table.
  const std::vector<Color>& Colors() {
    // Gives a reference into the live component, so entries added during setup are seen. Load must
    // have set the parameter first.
    const FieldInfo* f = ClassInfoOf<LightParameter>().fields.Find("colors");
    return *static_cast<const std::vector<Color>*>(f->access(parameter));
  }

  TestWorld w;
  LightParameter* parameter = nullptr;
};

// First frame (index 0 = the first frame's per-frame hook) at which the colour equals `c`.
int FirstFrameAt(const std::vector<Color>& frames, Color c, int from = 0) {
  // Compares exactly, so a blend that only comes close to the colour is not a hit.
  for (int i = from; i < static_cast<int>(frames.size()); ++i)
    if (frames[static_cast<std::size_t>(i)] == c) return i;
  // A miss gives -1. Callers that search on from a result add 2, so even then the search starts at
  // 1 and never at a negative index.
  return -1;
}

TEST_F(LightTest, ThreeColoursBlendInOrderAndWrapAround) {
  Light& light = Load(R"("modifyColor": true, "timeColor": 1,
      "colors": [[1, 0, 0, 1], [0, 1, 0, 1], [0, 0, 1, 1]])");
  std::vector<Color> frames;
  // Three blends of about 61 frames each bring red back near frame 182, so 200 frames hold the
  // whole cycle.
  for (int i = 0; i < 200; ++i) {
    w.Step();
    frames.push_back(light.color);
  }
  EXPECT_EQ(frames[0], kRed);
  const int green = FirstFrameAt(frames, kGreen);
  const int blue = FirstFrameAt(frames, kBlue);
  // Starts at 2 because frame 0 is already red; the search is for its return after blue.
  const int red = FirstFrameAt(frames, kRed, 2);
  EXPECT_GE(green, 59);
  EXPECT_LE(green, 61);
  EXPECT_GE(blue - green, 60);
  EXPECT_LE(blue - green, 62);
  EXPECT_GE(red - blue, 60);
  EXPECT_LE(red - blue, 62);
  // Half-way between red and green.
  EXPECT_NEAR(frames[30].r, 0.5f, 0.02f);
  EXPECT_NEAR(frames[30].g, 0.5f, 0.02f);
}

TEST_F(LightTest, OwnColourIsTheFirstEntryAndTwoEntriesSwingBackAndForth) {
  Light& light = Load(R"("selectedIsFirst": true, "modifyColor": true, "timeColor": 0.5,
      "colors": [[1, 0, 0, 1]])");
  // This frame is not recorded, so index 0 below is the second frame. That is why red is expected
  // near 29 and not 30, while the later swings take about 31 frames.
  w.Step();
  EXPECT_EQ(Colors(), (std::vector<Color>{kWhite, kRed}));
  EXPECT_EQ(light.color, kWhite);
  std::vector<Color> frames;
  for (int i = 0; i < 130; ++i) {
    w.Step();
    frames.push_back(light.color);
  }
  const int red = FirstFrameAt(frames, kRed);
  const int white = FirstFrameAt(frames, kWhite, red + 2);
  const int redAgain = FirstFrameAt(frames, kRed, white + 2);
  EXPECT_NEAR(red, 29, 2);
  EXPECT_NEAR(white - red, 31, 2);
  EXPECT_NEAR(redAgain - white, 31, 2);
}

TEST_F(LightTest, IntensityAndRangeCycleIndependently) {
  Light& light = Load(R"("modifyIntensity": true, "timeIntensity": 0.5, "intensities": [2, 4],
      "modifyRange": true, "timeRange": 1, "ranges": [5, 15, 25])");
  w.Step();
  EXPECT_FLOAT_EQ(light.intensity, 2.0f);
  EXPECT_FLOAT_EQ(light.range, 5.0f);
  // A quarter second is half of the intensity blend, from 2 to 4, giving 3, but only a quarter of
  // the range blend, from 5 to 15, giving 7.5.
  w.RunFor(0.25f);
  EXPECT_NEAR(light.intensity, 3.0f, 0.1f);
  EXPECT_NEAR(light.range, 7.5f, 0.3f);
  EXPECT_EQ(light.color, kWhite);  // colour channel off
}

// A blend of 0.25 s lasts about 15 frames, so 20 steps pass its end. The value may not overshoot
// the list, and 3 must be hit exactly, not just approached.
TEST_F(LightTest, TheFrameAtOrBelowZeroShowsTheEndExactly) {
  Light& light = Load(R"("modifyIntensity": true, "timeIntensity": 0.25, "intensities": [1, 3])");
  bool sawEnd = false;
  for (int i = 0; i < 20; ++i) {
    w.Step();
    EXPECT_GE(light.intensity, 1.0f);
    EXPECT_LE(light.intensity, 3.0f);
    sawEnd = sawEnd || light.intensity == 3.0f;
  }
  EXPECT_TRUE(sawEnd);
}

// With no time to blend, each frame finishes one blend and shows its end. The first frame
// therefore shows 15, not the starting 5, and the wrap gives 5 next. A NaN would fail the
// comparison, as it equals nothing.
TEST_F(LightTest, ZeroTimeShowsEachEndValueWithoutNaN) {
  Light& light = Load(R"("modifyRange": true, "timeRange": 0, "ranges": [5, 15])");
  std::vector<float> seen;
  for (int i = 0; i < 4; ++i) {
    w.Step();
    seen.push_back(light.range);
  }
  EXPECT_EQ(seen, (std::vector<float>{15, 5, 15, 5}));
}

struct SetupCase {
  const char* name;
  const char* fields;
  const char* message;  // after "Lampe (Lamp"
};

class Setup : public LightTest, public ::testing::WithParamInterface<SetupCase> {};

TEST_P(Setup, TooFewEntriesLogOneErrorAndSwitchOnlyThatChannelOff) {
  // The colour channel is added to every case with a valid list, to show that the refused channel
  // does not stop it.
  Light& light =
      Load(std::string(GetParam().fields) +
           R"(, "modifyColor": true, "timeColor": 1, "colors": [[1, 0, 0, 1], [0, 0, 1, 1]])");
  w.Step();
  EXPECT_EQ(w.log.Count(LogLevel::Error, std::string("Lampe (Lamp") + GetParam().message), 1);
  // Counts errors of any text, so a second message from another channel would fail here.
  EXPECT_EQ(w.log.CountLevel(LogLevel::Error), 1);
  // A single entry is not applied either: with intensities [3] the light stays at 1, and with
  // ranges [2] it stays at 10.
  EXPECT_EQ(light.intensity, 1.0f);
  EXPECT_EQ(light.range, 10.0f);
  w.RunFor(0.5f);
  // Half-way through the one-second blend from red to blue, blue stands at 0.5.
  EXPECT_NEAR(light.color.b, 0.5f, 0.05f);  // the colour channel keeps cycling
  EXPECT_EQ(light.intensity, 1.0f);
  EXPECT_EQ(light.range, 10.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Messages, Setup,
    ::testing::Values(SetupCase{"NoIntensity", R"("modifyIntensity": true, "intensities": [])",
                                ") : Aucune intensité sélectionnée"},
                      SetupCase{"OneIntensity", R"("modifyIntensity": true, "intensities": [3])",
                                ") : Une seule intensité est sélectionnée"},
                      SetupCase{"NoRange", R"("modifyRange": true, "ranges": [])",
                                ") : Aucune range sélectionnée"},
                      SetupCase{"OneRange", R"("modifyRange": true, "ranges": [2])",
                                ") : Une seule range est sélectionnée"}),
    [](const auto& info) { return std::string(info.param.name); });

struct ColourSetupCase {
  bool selectedIsFirst;
  const char* colors;
  const char* message;
};

class ColourSetup : public LightTest, public ::testing::WithParamInterface<ColourSetupCase> {};

TEST_P(ColourSetup, SwitchesTheColourChannelOff) {
  const ColourSetupCase c = GetParam();
  Light& light = Load(std::string(R"("modifyColor": true, "selectedIsFirst": )") +
                      (c.selectedIsFirst ? "true" : "false") + R"(, "colors": )" + c.colors);
  w.Steps(3);
  EXPECT_EQ(w.log.Count(LogLevel::Error, std::string("Lampe (Lamp") + c.message), 1);
  EXPECT_EQ(light.color, kWhite);
}

// In the last case the light's own colour is put in front of the empty list. That makes one entry,
// so the message is the one for a single colour.
INSTANTIATE_TEST_SUITE_P(
    Messages, ColourSetup,
    ::testing::Values(ColourSetupCase{false, "[]", ") : Aucune couleur sélectionnée"},
                      ColourSetupCase{false, "[[1, 0, 0, 1]]",
                                      ") : Une seule couleur est sélectionnée"},
                      ColourSetupCase{true, "[]", ") : Une seule couleur est sélectionnée"}),
    [](const auto& info) {
      // Compares text, not pointers. Two cases have the list "[]", and the suffix keeps their test
      // names different, as GoogleTest requires.
      return std::string(std::string(info.param.colors) == "[]" ? "NoColours" : "OneColour") +
             (info.param.selectedIsFirst ? "SelectedIsFirst" : "");
    });

// The node is built by hand, since Load would give it a Light. Three frames must still log only
// one error.
TEST_F(LightTest, WithoutALightNothingCyclesAndOneErrorIsLogged) {
  ClassRegistry::Register<LightParameter>();
  SceneNode& n = w.engine().CreateNode("Bare");
  n.AddComponent<LightParameter>();
  w.Steps(3);
  EXPECT_EQ(w.log.Count(LogLevel::Error, "LightParameter on \"Bare\" needs a Light on its node"),
            1);
}

}  // namespace
