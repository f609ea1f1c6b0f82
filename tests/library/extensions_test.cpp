// Collection, transform, node and vector extensions.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <numeric>
#include <stdexcept>
#include <string>
#include <vector>

#include "library/node_extensions.h"
#include "library/shuffle_list_extensions.h"
#include "library/transform_extensions.h"
#include "library/vector_extensions.h"
#include "platform/scene/class_info.h"
#include "tests/support/case_names.h"
#include "tests/support/near.h"
#include "tests/support/test_world.h"

namespace {

// Element i holds the value i, so in the tests below a value taken out of the list also tells the
// index it came from.
std::vector<int> Iota(int n) {
  std::vector<int> v(static_cast<std::size_t>(n));
  std::iota(v.begin(), v.end(), 0);
  return v;
}

// With zero or one element the only permutation is the input itself, so the result can be checked
// exactly. Both overloads are covered, the one for vectors and the one for spans.
TEST(ShuffleListExtensions, ShortListsAndArraysStayAsTheyAre) {
  std::vector<int> empty, one{7};
  ShuffleListExtensions::Shuffle(empty);
  ShuffleListExtensions::Shuffle(one);
  std::array<int, 1> arr{7};
  ShuffleListExtensions::Shuffle(std::span<int>(arr));
  // A default span has a null data pointer and size 0, so Shuffle must look at the size before it
  // touches an element.
  ShuffleListExtensions::Shuffle(std::span<int>());
  EXPECT_TRUE(empty.empty());
  EXPECT_EQ(one, std::vector<int>{7});
  EXPECT_EQ(arr[0], 7);
}

// Two shuffles of equal input give the same order when both run on the same value of TickCount.
// The counter can move on between them, so the test tries up to 1000 times for a pair that falls
// within one tick, first with vectors and then with spans.
TEST(ShuffleListExtensions, ShufflesArePermutationsRepeatedWithinOneMillisecond) {
  for (bool arrays : {false, true}) {
    bool sameTick = false;
    for (int attempt = 0; attempt < 1000 && !sameTick; ++attempt) {
      std::vector<int> a = Iota(20), b = Iota(20);
      const std::uint32_t before = ShuffleListExtensions::TickCount();
      if (arrays) {
        ShuffleListExtensions::Shuffle(std::span<int>(a));
        ShuffleListExtensions::Shuffle(std::span<int>(b));
      } else {
        ShuffleListExtensions::Shuffle(a);
        ShuffleListExtensions::Shuffle(b);
      }
      // An attempt during which the counter moved proves nothing either way and is dropped. When
      // the count is the same before and after, both shuffles ran on that one value and may be
      // compared.
      if (ShuffleListExtensions::TickCount() != before) continue;
      sameTick = true;
      EXPECT_EQ(a, b) << (arrays ? "arrays" : "lists");
      // Equal results alone would also come from a Shuffle that lost or doubled elements. Sorting
      // back to 0..19 shows that each value is still there once.
      std::vector<int> sorted = a;
      std::sort(sorted.begin(), sorted.end());
      EXPECT_EQ(sorted, Iota(20));
    }
    // If no attempt stayed within one tick, nothing was compared. This makes that a failure
    // instead of an empty pass.
    EXPECT_TRUE(sameTick);
  }
}

// Index 0 is the only valid draw here. Twenty repeats give an upper bound that is one too high
// many chances to show.
TEST(ShuffleListExtensions, OneElementPicksAlwaysGiveThatElement) {
  TestWorld w;
  const std::vector<std::string> list{"only"};
  const std::array<int, 1> arr{42};
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(ShuffleListExtensions::RandomItem(list), "only");
    EXPECT_EQ(ShuffleListExtensions::RandomItem(std::span<const int>(arr)), 42);
  }
}

TEST(ShuffleListExtensions, EmptyCollectionsFailWithTheirMessagesAndChangeNothing) {
  std::vector<int> list;
  const std::vector<int> arr;
  // Turns the outcome of a call into text that can be compared. A call that returns normally gives
  // "no error", which matches neither message, and an exception of another type leaves the lambda
  // and fails the test.
  const auto message = [](auto&& call) {
    try {
      call();
    } catch (const std::out_of_range& e) {
      return std::string(e.what());
    }
    return std::string("no error");
  };
  const std::string pick = "Cannot select a random item from an empty list";
  const std::string remove = "Cannot remove a random item from an empty list";
  EXPECT_EQ(message([&] { ShuffleListExtensions::RandomItem(list); }), pick);
  EXPECT_EQ(message([&] { ShuffleListExtensions::RandomItem(std::span<const int>(arr)); }), pick);
  EXPECT_EQ(message([&] { ShuffleListExtensions::RemoveRandom(list); }), remove);
  EXPECT_EQ(message([&] { ShuffleListExtensions::RemoveRandom(std::span<const int>(arr)); }),
            remove);
  EXPECT_TRUE(list.empty());
}

TEST(ShuffleListExtensions, RemoveRandomFromAListKeepsTheOthersInOrder) {
  TestWorld w;
  std::vector<int> list = Iota(6);
  const int removed = ShuffleListExtensions::RemoveRandom(list);
  // Which element goes is random, so the expected list is built from the returned value: if 2 was
  // removed, both lists must read 0, 1, 3, 4, 5.
  std::vector<int> expected = Iota(6);
  expected.erase(std::find(expected.begin(), expected.end(), removed));
  EXPECT_EQ(list, expected);
}

TEST(ShuffleListExtensions, RemoveRandomFromAnArrayLeavesTheInputWhole) {
  TestWorld w;
  const std::array<int, 1> one{9};
  // The span overload can't shrink its input, so it returns the remaining elements as a new
  // collection together with the item picked. One element is the edge case where that collection
  // is empty.
  auto [rest, item] = ShuffleListExtensions::RemoveRandom(std::span<const int>(one));
  EXPECT_TRUE(rest.empty());
  EXPECT_EQ(item, 9);
  EXPECT_EQ(one[0], 9);

  const std::vector<int> five = Iota(5);
  auto [others, picked] = ShuffleListExtensions::RemoveRandom(std::span<const int>(five));
  std::vector<int> expected = Iota(5);
  // The picked value serves as the offset because Iota makes the two equal: picking 3 must leave
  // 0, 1, 2, 4.
  expected.erase(expected.begin() + picked);
  EXPECT_EQ(others, expected);
  EXPECT_EQ(five, Iota(5));
}

struct RemoveAtCase {
  int index;
  std::vector<int> expected;
};

class RemoveAt : public ::testing::TestWithParam<RemoveAtCase> {};

// RemoveAt returns a new sequence and leaves the source at its four elements. The cases take the
// first, the last and an inner index, so the part before or after the gap is empty in two of them.
TEST_P(RemoveAt, DropsOneElementAndKeepsTheOrder) {
  const std::vector<int> source{10, 11, 12, 13};
  EXPECT_EQ(ShuffleListExtensions::RemoveAt(std::span<const int>(source), GetParam().index),
            GetParam().expected);
  EXPECT_EQ(source.size(), 4u);
}

INSTANTIATE_TEST_SUITE_P(Indices, RemoveAt,
                         ::testing::Values(RemoveAtCase{0, {11, 12, 13}},
                                           RemoveAtCase{3, {10, 11, 12}},
                                           RemoveAtCase{1, {10, 12, 13}}),
                         [](const auto& info) { return "Index" + NameWord(info.param.index); });

// The indices tried are the nearest wrong ones: 2 equals the size, -1 is just below the start, and
// 0 is already outside an empty span.
TEST(ShuffleListExtensions, RemoveAtOutsideTheArrayIsAClearError) {
  const std::vector<int> source{1, 2};
  EXPECT_THROW(ShuffleListExtensions::RemoveAt(std::span<const int>(source), 2), std::out_of_range);
  EXPECT_THROW(ShuffleListExtensions::RemoveAt(std::span<const int>(source), -1),
               std::out_of_range);
  EXPECT_THROW(ShuffleListExtensions::RemoveAt(std::span<const int>(), 0), std::out_of_range);
}

TEST(VectorExtensions, RangesPerAxisIgnoreTheVectorCalledOn) {
  TestWorld w;
  for (int i = 0; i < 50; ++i) {
    // Three numbers are half-widths around zero: x and z are pinned to 0 and y lies in -5..5. Were
    // the vector of hundreds added in, x would come out as 100.
    const Vec3 v = VectorExtensions::RandomVector3(Vec3(100, 100, 100), 0, 5, 0);
    EXPECT_EQ(v.x, 0.0f);
    EXPECT_EQ(v.z, 0.0f);
    EXPECT_GE(v.y, -5.0f);
    EXPECT_LE(v.y, 5.0f);
    // Six numbers are a minimum and maximum for each axis in turn: x in 1..2, y pinned to 3 by
    // equal bounds, z in -4..-2.
    const Vec3 r = VectorExtensions::RandomVector3(Vec3(), 1, 2, 3, 3, -4, -2);
    EXPECT_TRUE(r.x >= 1 && r.x <= 2 && r.y == 3 && r.z >= -4 && r.z <= -2);
  }
}

// Seeding again with 7 replays the same random sequence, so the three draws can be repeated by
// hand. The ranges differ in width, so a changed draw order gives another vector.
TEST(VectorExtensions, DrawsInTheOrderXYZ) {
  TestWorld w;
  Random::Seed(7);
  const Vec3 v = VectorExtensions::RandomVector3(Vec3(), 1, 2, 3);
  Random::Seed(7);
  // The draws are named variables because declarators are evaluated from left to right. Written as
  // arguments of Vec3(...) their order would be unspecified.
  const float x = Random::Range(-1.0f, 1.0f), y = Random::Range(-2.0f, 2.0f),
              z = Random::Range(-3.0f, 3.0f);
  EXPECT_EQ(v, Vec3(x, y, z));
}

// The parent has no rotation or scale, so the child at local (1, 2, 3) is at (11, 22, 33) in the
// world. That difference shows whether a setter worked in local or world space.
class TransformTest : public ::testing::Test {
 protected:
  TransformTest()
      : parent(w.engine().CreateNode("Parent")), child(w.engine().CreateNode("Child", &parent)) {
    parent.SetPosition(Vec3(10, 20, 30));
    child.SetLocalPosition(Vec3(1, 2, 3));
    child.SetLocalScale(Vec3(3, 1, 3));
  }
  // The world must stay declared before the two references, since members are initialised in
  // declaration order and both nodes come from its engine.
  TestWorld w;
  SceneNode& parent;
  SceneNode& child;
};

struct SetterCase {
  const char* name;
  // The setter under test is paired with the getter of the same space, so a world setter is read
  // back in world coordinates.
  void (*set)(SceneNode&, float);
  Vec3 (SceneNode::*read)() const;
  Vec3 expected;
};

class Setter : public TransformTest, public ::testing::WithParamInterface<SetterCase> {};

TEST_P(Setter, ReplacesOneAxisAndKeepsTheOthers) {
  GetParam().set(child, 5);
  // The parentheses around child.*read are needed, since a call binds tighter than the member
  // pointer operator.
  const Vec3 v = (child.*GetParam().read)();
  EXPECT_THAT(v, Vec3Near(GetParam().expected, 1e-3f));
}

// Each expected vector is the fixture's value with one axis set to 5. PosX gives world (5, 22,
// 33); had it written the local x, the world x would be 15.
INSTANTIATE_TEST_SUITE_P(
    Axes, Setter,
    ::testing::Values(
        SetterCase{"PosX", TransformExtensions::setPosX, &SceneNode::Position, Vec3(5, 22, 33)},
        SetterCase{"PosLocY", TransformExtensions::setPosLocY, &SceneNode::LocalPosition,
                   Vec3(1, 5, 3)},
        SetterCase{"PosZ", TransformExtensions::setPosZ, &SceneNode::Position, Vec3(11, 22, 5)},
        SetterCase{"RotLocY", TransformExtensions::setRotLocY, &SceneNode::LocalEulerAngles,
                   Vec3(0, 5, 0)},
        SetterCase{"RotZ", TransformExtensions::setRotZ, &SceneNode::EulerAngles, Vec3(0, 0, 5)},
        SetterCase{"ScaleY", TransformExtensions::setScaleY, &SceneNode::LocalScale, Vec3(3, 5, 3)},
        SetterCase{"ScaleZ", TransformExtensions::setScaleZ, &SceneNode::LocalScale,
                   Vec3(3, 1, 5)}),
    [](const auto& info) { return std::string(info.param.name); });

// Starting from three non-zero angles shows that the setter reads the other two back from the
// rotation: (10, 20, 30) with x set to 40 becomes (40, 20, 30), within a rounding tolerance.
TEST_F(TransformTest, RotationSettersKeepTheAnglesDerivedFromTheRotation) {
  child.SetLocalEulerAngles(Vec3(10, 20, 30));
  TransformExtensions::setRotLocX(child, 40);
  const Vec3 e = child.LocalEulerAngles();
  EXPECT_THAT(e, Vec3Near({40, 20, 30}, 1e-3f));
}

// The position is reset in world space, while rotation and scale are reset locally. To stand at
// the world origin under a parent at (10, 20, 30), the child needs the local position (-10, -20,
// -30).
TEST_F(TransformTest, ResetPutsAChildAtTheWorldOrigin) {
  child.SetLocalEulerAngles(Vec3(0, 45, 0));
  TransformExtensions::ResetTransformation(child);
  EXPECT_EQ(child.Position(), Vec3::Zero());
  EXPECT_EQ(child.LocalPosition(), Vec3(-10, -20, -30));
  EXPECT_EQ(child.LocalRotation(), Quat::Identity());
  EXPECT_EQ(child.LocalScale(), Vec3::One());
}

// Each index in the path goes one level down. The fixture's Child is index 0, so Second is 1 and
// the path {1, 0} leads to GrandChild; an empty path gives the node itself.
TEST_F(TransformTest, GetChildWalksAnIndexPath) {
  SceneNode& second = w.engine().CreateNode("Second", &parent);
  SceneNode& grandChild = w.engine().CreateNode("GrandChild", &second);
  EXPECT_EQ(TransformExtensions::GetChild(parent, {}), &parent);
  const int path[] = {1, 0};
  EXPECT_EQ(TransformExtensions::GetChild(parent, path), &grandChild);
  EXPECT_EQ(NodeExtensions::GetChild(parent, path), &grandChild);
  EXPECT_EQ(NodeExtensions::GetChild(parent, 1), &second);
  // The first step succeeds and the second fails, because Second has one child. The result is
  // null, and the single error names the node where the walk stopped, not the one it began at.
  const int missing[] = {1, 3};
  EXPECT_EQ(TransformExtensions::GetChild(parent, missing), nullptr);
  EXPECT_EQ(w.log.Count(LogLevel::Error, "GetChild: \"Second\" has no child 3"), 1);
}

// Copy classes: a base with a table of its own, a derived class with marked, unmarked and
// untabled fields.
class CopyBase : public Script {
 public:
  // Declared and listed in the base class, so its copy depends on the derived table taking in this
  // one.
  int baseMarked = 0;
  static void DescribeFields(FieldTableBuilder<CopyBase>& b) {
    b.Field("baseMarked", &CopyBase::baseMarked);
  }
};

class CopyDerived : public CopyBase {
 public:
  float marked = 0;
  // Listed in the table but with kNotSerialised, so the copy keeps "default".
  std::string listedOnly = "default";
  Ref<SceneNode> target;
  std::vector<int> values;
  // Absent from the table, so CopyComponent has no entry for it and the copy keeps 0.
  int untabled = 0;
  static void DescribeFields(FieldTableBuilder<CopyDerived>& b) {
    b.Inherit<CopyBase>()
        .Field("marked", &CopyDerived::marked)
        .Field("listedOnly", &CopyDerived::listedOnly, kNotSerialised)
        .Field("target", &CopyDerived::target)
        .Field("values", &CopyDerived::values);
  }
};

TEST(NodeExtensions, CopyComponentCopiesOnlyMarkedFieldsIntoTheExactClass) {
  TestWorld w;
  SceneNode& source = w.engine().CreateNode("Source");
  SceneNode& destination = w.engine().CreateNode("Destination");
  SceneNode& shared = w.engine().CreateNode("Shared");
  CopyDerived& original = source.AddComponent<CopyDerived>();
  // Each field gets a value other than its default, so a field that was not copied can be told
  // from one that was.
  original.baseMarked = 3;
  original.marked = 2.5f;
  original.listedOnly = "changed";
  original.target = &shared;
  original.values = {1, 2, 3};
  original.untabled = 9;

  // The source is passed as its base type, so the class to create has to be found at run time from
  // the object itself.
  const CopyBase& asBase = original;
  Component* copy = NodeExtensions::CopyComponent(destination, asBase);
  // The cast gives null if a plain CopyBase was added, and the assertion then stops the test
  // before the pointer is used.
  auto* derived = dynamic_cast<CopyDerived*>(copy);
  ASSERT_NE(derived, nullptr);
  EXPECT_EQ(&derived->Node(), &destination);
  EXPECT_EQ(derived->baseMarked, 3);
  EXPECT_EQ(derived->marked, 2.5f);
  // A node reference is copied as a reference: the copy points at the same Shared node, not at a
  // duplicate.
  EXPECT_EQ(derived->target.Get(), &shared);
  EXPECT_EQ(derived->values, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(derived->listedOnly, "default");
  EXPECT_EQ(derived->untabled, 0);
  EXPECT_TRUE(derived->Created());  // attached to an active node: its creation hook ran
}

}  // namespace
