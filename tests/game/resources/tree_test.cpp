// The tree that counts hits and regrows as a new big or small tree from the shipped templates.

#include "game/resources/tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "platform/core/random.h"
#include "platform/core/time.h"
#include "tests/game/support/game_world.h"
#include "tests/support/near.h"

namespace {

constexpr Vec3 kAt{4, 0, 2};

// A tree "Old" at kAt, turned a quarter, with `children` children; its first frame has run.
Tree& PlantTree(GameWorld& w, int children) {
  SceneNode& node = w.engine().CreateNode("Old");
  node.SetPosition(kAt);
  node.SetEulerAngles({0, 90, 0});
  for (int i = 0; i < children; ++i) w.engine().CreateNode("Branch", &node);
  Tree& tree = node.AddComponent<Tree>();
  w.Step();
  return tree;
}

// The regrown trees: roots named as the shipped templates.
std::vector<SceneNode*> NewTrees(GameWorld& w) {
  std::vector<SceneNode*> out;
  for (const auto& root : w.engine().Roots())
    if (root->Name() == "Tree" || root->Name() == "SmallTree") out.push_back(root.get());
  return out;
}

TEST(Tree, TheShippedTemplatesAreTreesOfAtLeastTwoChildren) {
  GameWorld w;
  for (const char* path : {Tree::kBigTreePath, Tree::kSmallTreePath}) {
    std::string error;
    auto tpl = NodeTemplate::LoadAsset(path, error);
    ASSERT_NE(tpl, nullptr) << error;
    SceneNode* tree = tpl->Instantiate(Vec3{});
    ASSERT_NE(tree, nullptr) << path;
    EXPECT_NE(tree->GetComponent<Tree>(), nullptr) << path;
    EXPECT_GE(tree->ChildCount(), 2u) << path;
  }
  w.Step();
  EXPECT_EQ(w.log.CountLevel(LogLevel::Error), 0);
}

struct DamageCase {
  const char* name;
  int children;
  std::vector<float> calls;  // seconds after the first frame at which TakeDamage is called
  int regrown;               // new trees
};

void PrintTo(const DamageCase& c, std::ostream* os) {
  *os << c.name;
}

class TreeDamage : public ::testing::TestWithParam<DamageCase> {};

// The life is the child count: each call takes one, and a call at the end of the life schedules a
// regrowth 15 s later. The first regrowth removes the old tree 2 s later, and with it the
// regrowths still pending.
TEST_P(TreeDamage, EachCallAtTheEndOfTheLifeRegrowsUnlessTheOldTreeIsGone) {
  const DamageCase& c = GetParam();
  GameWorld w;
  Tree& tree = PlantTree(w, c.children);
  const Ref<SceneNode> old(&tree.Node());
  const double start = Time::GameTime();
  double firstRegrowth = -1;
  for (std::size_t next = 0; Time::GameTime() < start + 25.0; w.Step()) {
    if (next < c.calls.size() && Time::GameTime() >= start + c.calls[next] - 1e-6) {
      ASSERT_TRUE(old) << "call " << next;
      old->GetComponent<Tree>()->TakeDamage();
      ++next;
    }
    if (firstRegrowth < 0 && !NewTrees(w).empty()) firstRegrowth = Time::GameTime() - start;
    if (firstRegrowth >= 0 && old && !old->MarkedForRemoval()) {
      EXPECT_LT(Time::GameTime() - start, firstRegrowth + 2.0 + 1e-6);
    }
  }
  const std::vector<SceneNode*> trees = NewTrees(w);
  EXPECT_EQ(trees.size(), static_cast<std::size_t>(c.regrown));
  for (SceneNode* t : trees) {
    EXPECT_THAT(t->Position(), Vec3Near(kAt));
    EXPECT_THAT(t->Rotation(), QuatNear(Quat::Identity()));
  }
  if (c.regrown > 0) {
    EXPECT_FALSE(old);
    // Scheduled by the first call that found the life at its end.
    const float scheduling = c.calls[static_cast<std::size_t>(std::max(0, c.children - 1))];
    EXPECT_NEAR(firstRegrowth, scheduling + 15.0, 0.02);
  } else {
    EXPECT_TRUE(old);
  }
  EXPECT_EQ(w.log.CountLevel(LogLevel::Error), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Trees, TreeDamage,
    ::testing::Values(DamageCase{"NoChildOneCall", 0, {0}, 1},
                      DamageCase{"OneChildOneCall", 1, {0}, 1},
                      DamageCase{"OneChildSecondCallWithinTwoSeconds", 1, {0, 1.5f}, 2},
                      DamageCase{"OneChildSecondCallTooLate", 1, {0, 2.5f}, 1},
                      DamageCase{"ThreeChildrenTwoCalls", 3, {0, 0.5f}, 0},
                      DamageCase{"ThreeChildrenThreeCalls", 3, {0, 0.5f, 1}, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// The draw in [0, 2) made at the regrowth: 0 grows the big tree, 1 the small one.
TEST(Tree, OneDrawInTwoPicksTheBigOrTheSmallTree) {
  for (int want = 0; want < 2; ++want) {
    std::uint64_t seed = 1;
    for (;; ++seed) {
      Random::Seed(seed);
      if (Random::Range(0, 2) == want) break;
    }
    GameWorld w;
    PlantTree(w, 0).TakeDamage();
    w.RunFor(14.9f);
    Random::Seed(seed);
    w.RunFor(0.2f);
    const std::vector<SceneNode*> trees = NewTrees(w);
    ASSERT_EQ(trees.size(), 1u) << want;
    EXPECT_EQ(trees[0]->Name(), want == 0 ? "Tree" : "SmallTree");
  }
}

TEST(Tree, WithoutItsTemplatesOneErrorEachAndTheTreeStays) {
  const auto empty =
      std::filesystem::temp_directory_path() /
      ("bricklands-no-trees-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
  GameWorld w(empty);
  Tree& tree = PlantTree(w, 0);
  EXPECT_EQ(w.log.CountLevel(LogLevel::Error), 2);
  w.log.Clear();
  tree.TakeDamage();
  w.RunFor(20.0f);
  EXPECT_EQ(w.log.CountLevel(LogLevel::Error), 1);
  EXPECT_EQ(w.engine().FindNode("Old"), &tree.Node());
}

}  // namespace
