// The sword on stones of iron ore, met by a character who walks up to each stone, stays a moment
// and walks away: every hit shakes the stone and pulses, sheds at most one piece, at most three
// between two stone breaks counted for all stones together, and the last hit breaks the stone.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/resources/ressource_to_pick.h"
#include "platform/physics/rigidbody.h"
#include "tests/game/resources/harvest_fixture.h"
#include "tests/support/near.h"

namespace {

using Names = std::vector<std::string>;

// Stones at x 0, 3, 6 and z 4: the approach of one never meets another.
Vec3 StoneAt(int slot) {
  return {3.0f * static_cast<float>(slot), 0, 4};
}

TEST_F(Harvest, AStoneShakesAndShedsEveryOtherPieceThreeTimesThenOnlyShakesThenBreaks) {
  Build(StoneJson("A", StoneAt(0), 5));
  SceneNode& stone = NodeNamed("A");
  const Vec3 spot = stone.Child(0)->Position();
  WalkTo({0, 0, 0});
  WalkTo({0, 0, 2.2f});
  for (int frame = 0; frame < 60 && Released().empty(); ++frame) Step();
  ASSERT_EQ(Released(), Names{"A.0"});
  SceneNode& piece = NodeNamed("A.0");
  EXPECT_EQ(piece.Parent(), nullptr);
  // Where it stood on the stone, which the shake has begun to turn.
  EXPECT_THAT(piece.Position(), Vec3Near(spot, 0.02f));
  ASSERT_NE(piece.GetComponent<RessourceToPick>(), nullptr);
  EXPECT_EQ(piece.GetComponent<RessourceToPick>()->ressourceType, RessourceManager::IRON_ORE);
  ASSERT_NE(piece.GetComponent<Rigidbody>(), nullptr);
  EXPECT_FLOAT_EQ(piece.GetComponent<Rigidbody>()->Mass(), 2.0f);
  EXPECT_EQ(Poofs(), 1);
  EXPECT_EQ(Heavies(), 1);
  // The shake wobbles the stone for 0.3 s and leaves it as it stood.
  RunFor(0.1f);
  EXPECT_GT(Quat::Angle(stone.Rotation(), Quat::Identity()), 0.1f);
  EXPECT_GT((piece.Position() - spot).Length(), 0.05f);  // thrown off
  RunFor(0.3f);
  EXPECT_THAT(stone.Rotation(), QuatNear(Quat::Identity()));
  WalkTo({0, 0, 0});

  ChopAt("A");
  ChopAt("A");
  EXPECT_EQ(Released(), (Names{"A.0", "A.2", "A.4"}));
  EXPECT_EQ(Poofs(), 3);
  EXPECT_EQ(Heavies(), 3);
  EXPECT_EQ(Farm("A").life, 2);

  // Three pieces shed since the last break: the hit shakes and pulses only.
  ChopAt("A");
  EXPECT_EQ(Released().size(), 3u);
  EXPECT_EQ(Poofs(), 3);
  EXPECT_EQ(Heavies(), 4);
  EXPECT_EQ(Farm("A").life, 1);
  EXPECT_EQ(stone.ChildCount(), 3u);

  // The last hit removes the stone with the pieces still on it; it neither shakes nor pulses.
  ChopAt("A");
  EXPECT_EQ(world.engine().FindNode("A"), nullptr);
  for (const char* left : {"A.1", "A.3", "A.5"}) EXPECT_EQ(world.engine().FindNode(left), nullptr);
  EXPECT_EQ(Heavies(), 4);
  EXPECT_EQ(Attacks().size(), 5u);
  EXPECT_EQ(world.log.CountLevel(LogLevel::Error), 0);
}

TEST_F(Harvest, StonesShareTheCountOfShedPiecesUntilAnyStoneBreaks) {
  Build(StoneJson("A", StoneAt(0), 5) + "," + StoneJson("B", StoneAt(1), 5));
  for (int i = 0; i < 3; ++i) ChopAt("A");
  // The count left at 3 by the first stone holds for the second.
  ChopAt("B");
  EXPECT_EQ(Released(), (Names{"A.0", "A.2", "A.4"}));
  EXPECT_EQ(Farm("B").life, 4);
  EXPECT_EQ(Heavies(), 4);
  EXPECT_EQ(Poofs(), 3);
  ChopAt("A");
  ChopAt("A");  // breaks: the count starts again
  ASSERT_EQ(world.engine().FindNode("A"), nullptr);
  ChopAt("B");
  EXPECT_EQ(Released(), (Names{"A.0", "A.2", "A.4", "B.0"}));
}

// A stone of life 1 breaks at its first hit without shedding, and the count starts again: the
// other stone then sheds its first piece left, not the one at the count it had reached.
TEST_F(Harvest, AStoneOfLifeOneBreaksAtOnceAndTheCountStartsAgain) {
  Build(StoneJson("A", StoneAt(0), 5) + "," + StoneJson("B", StoneAt(1), 1));
  ChopAt("A");
  ChopAt("A");
  ASSERT_EQ(Released(), (Names{"A.0", "A.2"}));
  const int heavies = Heavies();
  ChopAt("B");
  EXPECT_EQ(world.engine().FindNode("B"), nullptr);
  EXPECT_EQ(Released().size(), 2u);
  EXPECT_EQ(Heavies(), heavies);
  EXPECT_EQ(Poofs(), 2);
  ChopAt("A");
  EXPECT_EQ(Released(), (Names{"A.0", "A.2", "A.1"}));
}

// The count is shared while each stone's list only holds its own pieces still attached: a stone
// with fewer pieces than the count sheds nothing, spawns no effect and leaves the count as it was.
TEST_F(Harvest, AStoneWithoutAPieceAtTheSharedCountShedsNothingAndKeepsTheCount) {
  Build(StoneJson("A", StoneAt(0), 5) + "," + StoneJson("C", StoneAt(1), 5, 2));
  ChopAt("A");
  ChopAt("A");
  const int heavies = Heavies();
  ChopAt("C");
  EXPECT_EQ(Released(), (Names{"A.0", "A.2"}));
  EXPECT_EQ(NodeNamed("C").ChildCount(), 2u);
  EXPECT_EQ(Farm("C").life, 4);
  EXPECT_EQ(Heavies(), heavies + 1);
  EXPECT_EQ(Poofs(), 2);
  // Still 2: the third piece of the first stone's current list goes.
  ChopAt("A");
  EXPECT_EQ(Released(), (Names{"A.0", "A.2", "A.4"}));
  EXPECT_EQ(world.log.CountLevel(LogLevel::Error), 0);
}

}  // namespace
