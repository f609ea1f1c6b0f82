#pragma once
// A headless world with one node to animate, already one frame in (so the frame time reads
// 1/60 s inside facade calls), and a recorder of onComplete calls.

#include <gtest/gtest.h>

#include <cmath>

#include "library/quento.h"
#include "library/task_host.h"
#include "platform/core/quat.h"
#include "platform/core/time.h"
#include "platform/scene/scene_node.h"
#include "tests/support/near.h"
#include "tests/support/test_world.h"

namespace tween_test {

// Counts onComplete calls and remembers the frame of the first one.
struct Completion {
  int calls = 0;
  long frame = -1;
  QuentoUtilities::Callback Callback() {
    return [this] {
      if (calls++ == 0) frame = Time::FrameCount();
    };
  }
};

class TweenTest : public ::testing::Test {
 protected:
  TweenTest() : node(&w.engine().CreateNode("Target")) { w.Step(); }

  // Number of tasks running on the task host (0 when there is none).
  std::size_t HostTasks() { return TaskHost::Instance()->TaskCount(); }

  TestWorld w;
  SceneNode* node;
  Completion done;
};

constexpr float kFrame = TestWorld::kFrame;

}  // namespace tween_test
