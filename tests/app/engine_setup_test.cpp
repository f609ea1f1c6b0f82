// What every run sets up: the classes scene files may name, with the execution orders of the
// engine rules (GameManager -50, UIManager -45, CameraManager -40, SaveManager -30, the rest 0).

#include "app/engine_setup.h"

#include <gtest/gtest.h>

#include <ostream>

#include "platform/scene/class_info.h"

namespace {

struct Order {
  const char* name;
  int executionOrder;
};
void PrintTo(const Order& o, std::ostream* os) {
  *os << o.name << " " << o.executionOrder;
}

class ManagerOrders : public testing::TestWithParam<Order> {};

TEST_P(ManagerOrders, AreTheEngineRulesOnes) {
  RegisterAllClasses();
  const ClassInfo* cls = ClassRegistry::Find(GetParam().name);
  ASSERT_NE(cls, nullptr) << GetParam().name << " is not registered";
  EXPECT_EQ(cls->executionOrder, GetParam().executionOrder);
}

INSTANTIATE_TEST_SUITE_P(Classes, ManagerOrders,
                         testing::Values(Order{"GameManager", -50}, Order{"UIManager", -45},
                                         Order{"CameraManager", -40}, Order{"SaveManager", -30},
                                         Order{"RessourceManager", 0}, Order{"PlayerData", 0},
                                         Order{"TogVib", 0}, Order{"LoadScene", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
