// Rotations read from a file (a scene's field, a save) are unit quaternions, whatever numbers
// within a float's range the file holds.

#include "platform/scene/field_json.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/scene/field_table.h"
#include "tests/support/near.h"

namespace {

struct Turning {
  Quat turn{0, 0, 1, 0};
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

}  // namespace
