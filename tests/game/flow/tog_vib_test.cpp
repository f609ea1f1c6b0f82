// The vibration toggle: the stored setting "Vib", the button's sprite, the haptics flag and the
// warning pulse of switching on.

#include "game/flow/tog_vib.h"

#include <gtest/gtest.h>

#include "game/flow/progress_keys.h"
#include "platform/services/haptic_feedback.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_rect.h"
#include "tests/game/support/game_world.h"
#include "tests/platform/ui/ui_press.h"

namespace {

// The path serves as the sprite's identity: Shown() reads it back to tell which of the two sprites
// the button displays.
SpriteRef MakeSprite(const char* path) {
  return SpriteRef(std::make_shared<Sprite>(Sprite{path}), path);
}

class TogVibTest : public ::testing::Test {
 protected:
  // The haptics flag and the recorded pulses are shared by the whole process, so they are reset on
  // both sides of each test.
  TogVibTest() { HapticFeedback::Reset(); }
  ~TogVibTest() override { HapticFeedback::Reset(); }

  // The toggle button with its image, bound to the toggle; its first frame runs at the next
  // step.
  TogVib& MakeToggle() {
    // Also sets image, which Shown() reads, so a test must call this first. The fields are filled
    // before any frame runs, because the toggle's first frame already uses them.
    SceneNode& button = w.engine().CreateNode("VibButton");
    button.AddComponent<UiRect>();
    image = &button.AddComponent<UiImage>();
    TogVib& tog = button.AddComponent<TogVib>();
    UiButton& press = button.AddComponent<UiButton>();
    press.target = &tog;
    press.operation = "TogVib.Vibration";
    tog.IphoneVib = MakeSprite("UI/IphoneVib");
    tog.IphoneNotVib = MakeSprite("UI/IphoneNotVib");
    tog.IphoneImg = image;
    return tog;
  }
  // Taps the button through the input and lets the frame commit.
  void Press(TogVib& tog) {
    // Only queues the input; the press takes effect in the step that follows, which also writes
    // the store file that StoredVib() reopens.
    QueuePress(tog.Node());
    w.Step();
  }
  std::string Shown() const { return image->sprite.Path(); }
  // "Vib" as a fresh reader of the store file sees it.
  int StoredVib() { return SettingsStore::Open(w.store().File())->Get(ProgressKeys::kVib, -1); }

  GameWorld w;
  UiImage* image = nullptr;
};

TEST_F(TogVibTest, WithNoSettingItStartsOnAndTogglesOffSilentlyThenOnWithAWarningPulse) {
  TogVib& tog = MakeToggle();
  // Starts from off, so that finding the haptics on afterwards proves the first frame switched
  // them on.
  HapticFeedback::SetHapticsActive(false);
  w.Step();
  EXPECT_EQ(Shown(), "UI/IphoneVib");
  EXPECT_TRUE(HapticFeedback::HapticsActive());
  // Showing the default does not store it; the key appears with the first press.
  EXPECT_FALSE(w.store().HasKey(ProgressKeys::kVib));

  Press(tog);
  // The stored number is inverted: 0 means on and 1 means off. A missing key counts as on, so the
  // first press stores 1 and the second stores 0.
  EXPECT_EQ(StoredVib(), 1);
  EXPECT_EQ(Shown(), "UI/IphoneNotVib");
  EXPECT_FALSE(HapticFeedback::HapticsActive());
  EXPECT_TRUE(HapticFeedback::Recorded().empty());

  Press(tog);
  EXPECT_EQ(StoredVib(), 0);
  EXPECT_EQ(Shown(), "UI/IphoneVib");
  EXPECT_TRUE(HapticFeedback::HapticsActive());
  // Exactly one pulse over both presses. It is recorded only if the haptics are switched on before
  // it is sent, since pulses are dropped while they are off.
  EXPECT_EQ(HapticFeedback::Recorded(), std::vector<HapticPulse>{HapticPulse::Warning});
}

struct StoredSetting {
  const char* name;
  int vib;
  bool on;
  const char* sprite;
};

class FirstFrame : public TogVibTest, public ::testing::WithParamInterface<StoredSetting> {};

TEST_P(FirstFrame, ShowsTheStoredSettingAndAppliesItToTheHaptics) {
  w.store().Set(ProgressKeys::kVib, GetParam().vib);
  // The opposite of the expected state, so the check cannot pass unless the first frame applies
  // the setting.
  HapticFeedback::SetHapticsActive(!GetParam().on);
  MakeToggle();
  w.Step();
  EXPECT_EQ(Shown(), GetParam().sprite);
  EXPECT_EQ(HapticFeedback::HapticsActive(), GetParam().on);
  EXPECT_EQ(w.store().Get(ProgressKeys::kVib), GetParam().vib) << "the first frame writes nothing";
}

// The value 7 shows that only 0 means on, and that the first frame leaves such a value in the
// store without changing it to 1.
INSTANTIATE_TEST_SUITE_P(Settings, FirstFrame,
                         ::testing::Values(StoredSetting{"On", 0, true, "UI/IphoneVib"},
                                           StoredSetting{"Off", 1, false, "UI/IphoneNotVib"},
                                           StoredSetting{"AnyOtherValueIsOff", 7, false,
                                                         "UI/IphoneNotVib"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TogVibTest, APulseWhileOffIsDropped) {
  w.store().Set(ProgressKeys::kVib, 1);
  MakeToggle();
  w.Step();
  HapticFeedback::Heavy();
  EXPECT_TRUE(HapticFeedback::Recorded().empty());
}

TEST_F(TogVibTest, WithoutItsImageAPressChangesNothingAndSaysWhy) {
  TogVib& tog = MakeToggle();
  // Emptied after the setup, so the button is still bound and the press does reach the toggle.
  tog.IphoneImg = Ref<UiImage>();
  w.Step();
  Press(tog);
  EXPECT_FALSE(w.store().HasKey(ProgressKeys::kVib));
  EXPECT_TRUE(HapticFeedback::HapticsActive());
  // The count covers the first frame and the press together.
  EXPECT_EQ(w.log.CountContaining(LogLevel::Error, "TogVib.IphoneImg"), 2);
}

}  // namespace
