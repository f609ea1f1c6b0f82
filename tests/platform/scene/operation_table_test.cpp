// Bindable operations listed next to a class's fields, and the class's own check at the end of a
// load, which sees the file's references resolved and may refuse the load with the field at fault.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/scene/scene_builder.h"
#include "platform/scene/scene_file.h"
#include "tests/support/test_world.h"

namespace {

// Shared by every Door in the process and only ever appended to, so a test that compares it must
// clear it first.
std::vector<std::string> opened;

// Offers one operation without an argument and one that takes a node, so the table holds both
// kinds of OperationArgument.
struct Door : Script {
  int knocks = 0;
  void Knock() { ++knocks; }
  void OpenOnto(SceneNode& room) { opened.push_back(Node().Name() + " onto " + room.Name()); }
  static void DescribeFields(FieldTableBuilder<Door>& b) {
    b.Field("knocks", &Door::knocks)
        .Operation("Knock", &Door::Knock)
        .Operation("OpenOnto", &Door::OpenOnto);
  }
};

// Lists its own operation after those of the class it inherits.
struct LockedDoor : Door {
  bool locked = true;
  void Unlock() { locked = false; }
  static void DescribeFields(FieldTableBuilder<LockedDoor>& b) {
    // Inherit stands first because operations are listed in the order they are added: the names
    // must read "Knock, OpenOnto, Unlock".
    b.Inherit<Door>().Field("locked", &LockedDoor::locked).Operation("Unlock", &LockedDoor::Unlock);
  }
};

TEST(Operations, AreListedWithTheirArgumentAndCallTheMember) {
  TestWorld w;
  const ClassInfo& cls = ClassInfoOf<Door>();
  EXPECT_EQ(cls.operations.Names(), "Knock, OpenOnto");
  ASSERT_NE(cls.operations.Find("Knock"), nullptr);
  EXPECT_EQ(cls.operations.Find("Knock")->argument, OperationArgument::None);
  EXPECT_EQ(cls.operations.Find("OpenOnto")->argument, OperationArgument::Node);
  // Find matches whole names: "Open" is only the start of "OpenOnto" and must yield null.
  EXPECT_EQ(cls.operations.Find("Open"), nullptr);

  Door& door = w.engine().CreateNode("Front").AddComponent<Door>();
  SceneNode& hall = w.engine().CreateNode("Hall");
  opened.clear();
  // An operation runs on the pointer that cls.self makes from the component. Knock takes no
  // argument, so null is passed; OpenOnto below gets the node instead.
  cls.operations.Find("Knock")->call(cls.self(&door), nullptr);
  cls.operations.Find("OpenOnto")->call(cls.self(&door), &hall);
  EXPECT_EQ(door.knocks, 1);
  EXPECT_EQ(opened, std::vector<std::string>{"Front onto Hall"});
}

TEST(Operations, AnInheritedClassListsItsBasesFirstAndCallsThemOnItself) {
  TestWorld w;
  const ClassInfo& cls = ClassInfoOf<LockedDoor>();
  EXPECT_EQ(cls.operations.Names(), "Knock, OpenOnto, Unlock");
  LockedDoor& door = w.engine().CreateNode("Back").AddComponent<LockedDoor>();
  // Knock is a member of Door but is called through the table and the self of LockedDoor. The
  // count read from door.knocks shows that the call reached the Door part of this same object.
  cls.operations.Find("Knock")->call(cls.self(&door), nullptr);
  cls.operations.Find("Unlock")->call(cls.self(&door), nullptr);
  EXPECT_EQ(door.knocks, 1);
  EXPECT_FALSE(door.locked);
}

// Accepts a partner that is on another node, names the field otherwise, and refuses a negative
// count as a whole.
struct Pair : Script {
  Ref<Pair> partner;
  int count = 0;
  // Left out of DescribeFields, so no file can set it. It is true only if the check itself found
  // the partner resolved.
  bool partnerSeenAtCheck = false;
  static void DescribeFields(FieldTableBuilder<Pair>& b) {
    b.Field("partner", &Pair::partner).Field("count", &Pair::count);
  }
  void CheckLoadedFields(LoadCheck& check) {
    partnerSeenAtCheck = partner.Get() != nullptr;
    // Returning here ends the check at the first failure: a self-partnered pair with a negative
    // count reports only its partner.
    if (partner.Get() == this) return check.Fail("partner", "a pair needs another node");
    // No single field is named, so the error path ends at the component, as in
    // "/nodes/0/children/0/components/1", without a "/fields/" part.
    if (count < 0) check.Fail("", "the count is negative");
  }
};

struct CheckCase {
  const char* name;
  const char* scene;
  const char* error;  // empty: loads
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of its raw
// bytes.
void PrintTo(const CheckCase& c, std::ostream* os) {
  *os << c.name;
}

class ClassChecks : public testing::TestWithParam<CheckCase> {};

TEST_P(ClassChecks, RunOnceTheReferencesAreResolved) {
  // The scene texts name the class as "Pair", which the reader can only build once it is
  // registered.
  ClassRegistry::Register<Pair>();
  TestWorld w;
  SceneBuilder builder(w.engine());
  std::string error;
  const bool loaded = ReadSceneText(builder, GetParam().scene, "pairs", error);
  EXPECT_EQ(error, GetParam().error);
  // The return value and the error text must agree, so callers may rely on either.
  EXPECT_EQ(loaded, error.empty());
  if (!loaded) {
    // A refused load also drops the nodes that were read without trouble before the failing one.
    EXPECT_TRUE(builder.Roots().empty());
    return;
  }
  // The first node's partner is declared after it in the file.
  EXPECT_TRUE(builder.Roots().at(0)->GetComponent<Pair>()->partnerSeenAtCheck);
}

// The error is compared as a whole, so each row spells out its full path. In the second row node b
// names itself, which gives index 1. In the third both components of b share the partner a2 and
// only the second has the count -1, so the path ends in components/1.
INSTANTIATE_TEST_SUITE_P(
    Cases, ClassChecks,
    testing::Values(CheckCase{"Accepted", R"({"nodes": [
          {"id": "a", "components": [{"class": "Pair", "fields": {"partner": "b"}}]},
          {"id": "b", "components": [{"class": "Pair", "fields": {"partner": "a"}}]}]})",
                              ""},
                    CheckCase{
                        "RefusedNamingTheField", R"({"nodes": [
          {"id": "a", "components": [{"class": "Pair", "fields": {"partner": "b"}}]},
          {"id": "b", "components": [{"class": "Pair", "fields": {"partner": "b"}}]}]})",
                        "pairs: /nodes/1/components/0/fields/partner: a pair needs another node"},
                    CheckCase{"RefusedAsAWhole", R"({"nodes": [
          {"id": "a", "children": [{"id": "b", "components": [
            {"class": "Pair", "fields": {"partner": "a2"}},
            {"class": "Pair", "fields": {"partner": "a2", "count": -1}}]}]},
          {"id": "a2", "components": [{"class": "Pair", "fields": {"partner": "b"}}]}]})",
                              "pairs: /nodes/0/children/0/components/1: the count is negative"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
