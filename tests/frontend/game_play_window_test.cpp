// The shipped game in a real window: what the picture of the scene "Game" shows (the ground, the
// character and the HUD in the content's colours), a drag on the lower screen walking the
// character the drag's way on the screen, and a press on a market button that buys and moves
// nobody.

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "frontend/front_end.h"
#include "game/flow/progress_keys.h"
#include "game/resources/player_inventory.h"
#include "platform/input/input_module.h"
#include "platform/scene/engine.h"
#include "platform/ui/camera.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_layout.h"
#include "platform/ui/ui_rect.h"
#include "tests/frontend/window_fixture.h"
#include "tests/game/support/game_world.h"

namespace {

// The content's colours (sRGB).
Color Hex(unsigned rgb) {
  return {static_cast<float>((rgb >> 16) & 0xFF) / 255.0f,
          static_cast<float>((rgb >> 8) & 0xFF) / 255.0f, static_cast<float>(rgb & 0xFF) / 255.0f,
          1.0f};
}
const Color kGrass = Hex(0x6FA84A);
const Color kCharacter = Hex(0xF2C230);
const Color kBrokenBrick = Hex(0xB5523B);
const Color kBrick = Hex(0xD2693C);
const Color kIronOre = Hex(0x6B7B8C);
const Color kIron = Hex(0xB8C2CC);

// The scene "Game" of the shipped assets on a store that `prepare` fills, in a 1280 x 720
// window at a fixed 1/60 s a frame.
class ShippedWindow : public ::testing::Test {
 protected:
  void Open(void (*prepare)(SettingsStore&) = nullptr) {
    if (prepare) prepare(w.store());
    w.Load("Game");
    frontEnd = std::make_unique<FrontEnd>(w.engine());
    FrontEndSettings settings;
    settings.fixedFrameTime = 1.0f / 60.0f;
    settings.vsync = false;
    settings.screenshotFolder = w.TempDir() / "screenshots";
    std::string error;
    ASSERT_TRUE(frontEnd->Open(settings, error)) << error;
    ASSERT_EQ(frontEnd->ScreenSize(), Vec2(1280, 720));
  }
  void TearDown() override { frontEnd.reset(); }

  SceneNode& Node(const char* name) {
    SceneNode* n = w.engine().FindNode(name);
    if (!n) throw std::runtime_error(std::string("no node ") + name);
    return *n;
  }
  Picture Shoot(int frames) {
    return ShootFrames(*frontEnd, w.TempDir() / ("shot" + std::to_string(++shots) + ".png"),
                       frames);
  }
  void Frames(int n) { RunFrames(*frontEnd, n); }
  Vec2 ScreenOf(Vec3 world) const {
    const Vec3 s = Camera::Main()->WorldToScreenPoint(world);
    return {s.x, s.y};
  }
  // The rectangle the platform's layout gives the UI node `name` in the window.
  ScreenRect RectOf(const char* name) {
    const UiRect* rect = Node(name).GetComponent<UiRect>();
    if (!rect) throw std::runtime_error(std::string("no UiRect on ") + name);
    return ScreenRectOf(*rect, frontEnd->ScreenSize());
  }

  GameWorld w;
  std::unique_ptr<FrontEnd> frontEnd;
  int shots = 0;
};

TEST_F(ShippedWindow, TheGamesPictureShowsTheGroundTheCharacterAndTheHud) {
  Open();
  const Picture p = Shoot(30);
  ASSERT_EQ(p.width, 1280);
  ASSERT_EQ(p.height, 720);
  const Vec3 player = Node("Player").Position();
  EXPECT_TRUE(Near(p.At(ScreenOf(player + Vec3{2, 0, 3})), kGrass, 0.03f)) << "the home ground";
  EXPECT_TRUE(SameHue(p.At(ScreenOf(player + Vec3{0, 0.9f, 0})), kCharacter)) << "the character";
  struct Icon {
    const char* count;
    Color color;
  };
  for (const Icon& icon : {Icon{"Count0", kBrokenBrick}, Icon{"Count1", kBrick},
                           Icon{"Count3", kIronOre}, Icon{"Count4", kIron}}) {
    const SceneNode* node = Node(icon.count).FindChild("Icon");
    ASSERT_NE(node, nullptr) << icon.count;
    const ScreenRect r = ScreenRectOf(*node->GetComponent<UiRect>(), frontEnd->ScreenSize());
    EXPECT_LT(r.max.y, 100.0f) << icon.count << ": in the row at the top";
    EXPECT_TRUE(Near(p.At(r.Center()), icon.color, 0.03f)) << icon.count << "'s icon";
  }
  const ScreenRect life = RectOf("LifeBar");
  EXPECT_NEAR(life.Center().x, 640.0f, 1.0f) << "the life bar at the top centre";
  EXPECT_TRUE(Near(p.At(life.Center()), Node("LifeBar").GetComponent<UiImage>()->color, 0.03f));
}

struct Drag {
  const char* name;
  Vec2 by;  // window pixels, y downwards
};

void PrintTo(const Drag& d, std::ostream* os) {
  *os << d.name;
}

class ShippedDrag : public ShippedWindow, public ::testing::WithParamInterface<Drag> {};

TEST_P(ShippedDrag, ADragOnTheLowerScreenWalksTheCharacterTheDragsWayOnTheScreen) {
  Open();
  Frames(2);
  SceneNode& player = Node("Player");
  const Vec3 start = player.Position();
  const Vec2 press{640, 560};
  PushPress(press);
  Frames(1);
  PushMove(press + GetParam().by);
  Frames(30);
  EXPECT_TRUE(InputModule::Current()->JoystickDragActive());
  PushRelease(press + GetParam().by);
  Frames(2);
  // Both ends seen by the camera where it is now: it follows the character without turning.
  const Vec2 moved = ScreenOf(player.Position()) - ScreenOf(start);
  const Vec2 way = GetParam().by / GetParam().by.Length();
  ASSERT_GT(moved.Length(), 20.0f);
  EXPECT_GT((moved.x * way.x + moved.y * way.y) / moved.Length(), 0.95f)
      << "moved on the screen by (" << moved.x << ", " << moved.y << ")";
  const Vec3 still = player.Position();
  Frames(5);
  EXPECT_LT((player.Position() - still).Length(), 0.05f) << "released: the character stops";
}

INSTANTIATE_TEST_SUITE_P(Directions, ShippedDrag,
                         ::testing::Values(Drag{"Right", {90, 0}}, Drag{"Left", {-90, 0}},
                                           Drag{"Up", {0, -90}}, Drag{"DownLeft", {-60, 60}}),
                         [](const auto& info) { return std::string(info.param.name); });

// A store whose castle is built and that holds 50 iron, the price of the castle market's bonus.
void CastleBuiltWithIron(SettingsStore& store) {
  store.Set(ProgressKeys::Building(0), 1);
  store.Set(ProgressKeys::Item(RessourceManager::IRON), 50);
}

TEST_F(ShippedWindow, AMousePressOnAMarketButtonBuysAndMovesNobody) {
  Open(CastleBuiltWithIron);
  Frames(2);
  // Into the castle's zone, the castle's market opens.
  SceneNode& player = Node("Player");
  const SceneNode& zone = *Node("Castle").FindChild("Zone");
  player.SetPosition(zone.Position() + Vec3{4, 0, 0});
  Frames(5);
  ASSERT_TRUE(Node("MarketCastle").ActiveSelf());
  std::vector<RessourceItem>& stock = PlayerInventory::Instance()->ressourceItems;
  ASSERT_EQ(stock.at(3).quantity, 50);
  // With the joystick taking presses anywhere, only the UI's hit test keeps this one from it;
  // the press wanders off the button and comes back before it is let go.
  InputModule& input = *InputModule::Current();
  input.SetJoystickZoneTop(0.0f);
  const Vec3 at = player.Position();
  const Vec2 button = RectOf("BuyBonus").Center();
  PushPress(button);
  Frames(1);
  PushMove(button + Vec2{150, 120});
  Frames(10);
  EXPECT_TRUE(input.Pointer().overUi);
  EXPECT_FALSE(input.JoystickDragActive());
  EXPECT_EQ(player.Position(), at);
  PushMove(button);
  PushRelease(button);
  Frames(2);
  EXPECT_EQ(stock.at(3).quantity, 0) << "the bonus bought";
  EXPECT_EQ(w.store().Get(ProgressKeys::kAdditioner, 0), 1);
  EXPECT_FALSE(Node("MarketCastle").ActiveSelf());
  EXPECT_EQ(player.Position(), at);
}

}  // namespace
