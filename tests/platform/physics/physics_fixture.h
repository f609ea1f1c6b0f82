#pragma once
// Shared pieces of the physics tests: a world stepped one physics step per frame, helpers that
// place colliders and bodies, and a script that records the contacts of its node.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "tests/support/test_world.h"

// Records "begin Other", "continue Other", "end Other" for the contacts of its node, into its
// own list or, for a log that may be removed before it is read, into one the test keeps.
struct ContactLog : Script {
  std::vector<std::string> calls;
  std::vector<std::string>* out = &calls;
  void OnContactBegin(Collider& other) override { out->push_back("begin " + other.Node().Name()); }
  void OnContactContinue(Collider& other) override {
    out->push_back("continue " + other.Node().Name());
  }
  void OnContactEnd(Collider& other) override { out->push_back("end " + other.Node().Name()); }
  // The calls so far, cleared.
  std::vector<std::string> Take() {
    std::vector<std::string> out;
    out.swap(calls);
    return out;
  }
};

using Calls = std::vector<std::string>;

// The calls of a log whose node may have been removed (then none).
inline Calls Take(const Ref<ContactLog>& log) {
  return log ? log->Take() : Calls{};
}

class PhysicsTest : public testing::Test {
 protected:
  static constexpr float kStep = 0.02f;

  // One frame holding exactly one physics step.
  void Step() { world.Step(kStep); }
  void Steps(int n) {
    for (int i = 0; i < n; ++i) Step();
  }

  SceneNode& Node(const std::string& name, Vec3 at, SceneNode* parent = nullptr) {
    SceneNode& n = world.engine().CreateNode(name, parent);
    n.SetPosition(at);
    return n;
  }
  BoxCollider& Box(SceneNode& n, Vec3 size, bool trigger = false) {
    auto& c = n.AddComponent<BoxCollider>();
    c.SetSize(size);
    c.SetTrigger(trigger);
    return c;
  }
  SphereCollider& Sphere(SceneNode& n, float radius, bool trigger = false) {
    auto& c = n.AddComponent<SphereCollider>();
    c.SetRadius(radius);
    c.SetTrigger(trigger);
    return c;
  }
  Rigidbody& Body(SceneNode& n, bool kinematic) {
    auto& b = n.AddComponent<Rigidbody>();
    b.SetKinematic(kinematic);
    return b;
  }

  TestWorld world;
};
