// Fields read from a file (a scene's field, a save): rotations are unit quaternions, whatever
// numbers within a float's range the file holds; enumerations hold declared values.

#include "platform/scene/field_json.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "platform/scene/field_table.h"
#include "tests/support/near.h"

namespace {

struct Turning {
  // Deliberately not the identity, so that the Zero case shows the reader storing the identity
  // rather than leaving the field alone.
  Quat turn{0, 0, 1, 0};
  // The key given here is the name looked up in the JSON object; RecordTableOf builds the table
  // that ReadFields follows from this function.
  static void DescribeFields(FieldTableBuilder<Turning>& b) { b.Field("turn", &Turning::turn); }
};

struct RotationCase {
  const char* name;
  const char* json;
  Quat expected;
};

void PrintTo(const RotationCase& c, std::ostream* os) {
  *os << c.name;
}

class ReadRotation : public testing::TestWithParam<RotationCase> {};

TEST_P(ReadRotation, GivesAUnitQuaternion) {
  Turning t;
  std::string error;
  ASSERT_TRUE(ReadFields(nlohmann::json::parse(GetParam().json), RecordTableOf<Turning>(), &t,
                         nullptr, "", error))
      << error;
  // The dot product of a quaternion with itself is its squared length, so this checks the length
  // apart from the direction checked below.
  EXPECT_NEAR(Quat::Dot(t.turn, t.turn), 1.0f, 1e-6f);
  EXPECT_THAT(t.turn, QuatNear(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(
    Files, ReadRotation,
    testing::Values(
        RotationCase{
            "ComponentOf1e20", R"({"turn": {"x": 1e20, "y": 0, "z": 0, "w": 1}})", {1, 0, 0, 0}},
        RotationCase{"LargestFloats",
                     R"({"turn": {"x": 3.4e38, "y": 3.4e38, "z": 3.4e38, "w": 3.4e38}})",
                     {0.5f, 0.5f, 0.5f, 0.5f}},
        RotationCase{"ComponentsOf1e30", R"({"turn": {"x": 0, "y": 1e-30, "z": 0, "w": 1e-30}})",
                     Quat::Euler(0, 90, 0)},
        RotationCase{"Zero", R"({"turn": {"x": 0, "y": 0, "z": 0, "w": 0}})", Quat::Identity()},
        RotationCase{"HugeEulerAngles", R"({"turn": [3e38, -3e38, 1e30]})",
                     Quat::Euler(3e38f, -3e38f, 1e30f)}),
    [](const auto& info) { return std::string(info.param.name); });

// Enumerations read from a file (a scene's field, a save) hold one of their declared values,
// unless the enumeration is open to every number.
enum class Shape { Round = 0, Square = 4 };
// The overload is picked by the pointer's type alone; the pointer is never used. The static table
// outlives the call, so returning a reference is sound.
const EnumNames& EnumNamesOf(Shape*) {
  static const EnumNames names{{{"Round", 0}, {"Square", 4}}};
  return names;
}
enum class Axes { All = 0, OnlyX = 1 };
const EnumNames& EnumNamesOf(Axes*) {
  // Open frees numbers only: 7 and -1 read, while an unknown name such as "OnlyY" is still
  // refused.
  static const EnumNames names{.values = {{"All", 0}, {"OnlyX", 1}}, .open = true};
  return names;
}
// No names table: any number reads.
enum class Level { Low = 0 };

struct Shaped {
  Shape shape = Shape::Round;
  Axes axes = Axes::All;
  Level level = Level::Low;
  // Shows that the check reaches each element of a list, with the element's index in the error
  // path.
  std::vector<Shape> more;
  static void DescribeFields(FieldTableBuilder<Shaped>& b) {
    b.Field("shape", &Shaped::shape)
        .Field("axes", &Shaped::axes)
        .Field("level", &Shaped::level)
        .Field("more", &Shaped::more);
  }
};

struct EnumCase {
  const char* name;
  const char* json;
  const char* error;  // empty: the read succeeds
};

void PrintTo(const EnumCase& c, std::ostream* os) {
  *os << c.name;
}

class ReadEnum : public testing::TestWithParam<EnumCase> {};

TEST_P(ReadEnum, TakesDeclaredValuesOnly) {
  Shaped s;
  std::string error;
  const bool read = ReadFields(nlohmann::json::parse(GetParam().json), RecordTableOf<Shaped>(), &s,
                               nullptr, "", error);
  // The string starts empty, so a successful read must also leave it unwritten.
  EXPECT_EQ(error, GetParam().error);
  EXPECT_EQ(read, error.empty());
}

// Being within the range of declared values is not enough: 2 lies between Round (0) and Square (4)
// and is refused. List indices in the error path count from 0, so the 5 in [0, 4, 5] is reported
// at /more/2.
INSTANTIATE_TEST_SUITE_P(
    Files, ReadEnum,
    testing::Values(
        EnumCase{"DeclaredNumber", R"({"shape": 4})", ""},
        EnumCase{"DeclaredName", R"({"shape": "Square"})", ""},
        EnumCase{"NumberBetweenDeclaredOnes", R"({"shape": 2})",
                 "/shape: 2 is not a value of Shape"},
        EnumCase{"NegativeNumber", R"({"shape": -4})", "/shape: -4 is not a value of Shape"},
        EnumCase{"LargestInt", R"({"shape": 2147483647})",
                 "/shape: 2147483647 is not a value of Shape"},
        EnumCase{"UndeclaredNumberInAList", R"({"more": [0, 4, 5]})",
                 "/more/2: 5 is not a value of Shape"},
        EnumCase{"UnknownName", R"({"shape": "Oval"})", "/shape: unknown Shape value \"Oval\""},
        EnumCase{"OpenEnumTakesAnyNumber", R"({"axes": 7})", ""},
        EnumCase{"OpenEnumTakesANegativeNumber", R"({"axes": -1})", ""},
        EnumCase{"OpenEnumRefusesAnUnknownName", R"({"axes": "OnlyY"})",
                 "/axes: unknown Axes value \"OnlyY\""},
        EnumCase{"EnumWithoutNamesTakesAnyNumber", R"({"level": 9})", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The cases above check only the result and the message; this one checks what is stored. They run
// under the name Files/ReadEnum, so this plain test can share the suite name.
TEST(ReadEnum, KeepsTheNumberItRead) {
  Shaped s;
  std::string error;
  ASSERT_TRUE(ReadFields(nlohmann::json::parse(R"({"shape": 4, "axes": 7, "level": -3})"),
                         RecordTableOf<Shaped>(), &s, nullptr, "", error))
      << error;
  EXPECT_EQ(s.shape, Shape::Square);
  // No enumerator stands for 7, so the comparison goes through int. An enum class has int as its
  // underlying type by default and can hold such a value.
  EXPECT_EQ(static_cast<int>(s.axes), 7);
  EXPECT_EQ(static_cast<int>(s.level), -3);
}

}  // namespace
