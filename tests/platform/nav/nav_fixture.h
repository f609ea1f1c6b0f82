#pragma once
// A headless world with navigation and helpers that lay out walkable boxes, obstacles and agents
// (also as free functions, for engines that get their navigation module later or not at all).

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

#include "platform/nav/nav_agent.h"
#include "platform/nav/nav_markers.h"
#include "platform/nav/navigation_module.h"
#include "platform/physics/collider.h"
#include "platform/scene/script.h"
#include "tests/support/test_world.h"

// A walkable box whose top face lies at `centre.y`, centred on (x, z) of `centre`.
inline SceneNode& AddGround(Engine& engine, const std::string& name, Vec3 centre, Vec3 size,
                            SceneNode* parent = nullptr) {
  SceneNode& n = engine.CreateNode(name, parent);
  n.SetPosition({centre.x, centre.y - size.y * 0.5f, centre.z});
  n.AddComponent<BoxCollider>().SetSize(size);
  n.AddComponent<NavWalkable>();
  return n;
}
inline SceneNode& AddObstacle(Engine& engine, const std::string& name, Vec3 centre, Vec3 size,
                              SceneNode* parent = nullptr) {
  SceneNode& n = engine.CreateNode(name, parent);
  n.SetPosition(centre);
  n.AddComponent<NavObstacle>().size = size;
  return n;
}
inline NavAgent& AddAgent(Engine& engine, const std::string& name, Vec3 at) {
  SceneNode& n = engine.CreateNode(name);
  n.SetPosition(at);
  return n.AddComponent<NavAgent>();
}

class NavWorld : public ::testing::Test {
 protected:
  NavWorld() : nav(*NavigationModule::Current()) {}

  SceneNode& Ground(const std::string& name, Vec3 centre, Vec3 size, SceneNode* parent = nullptr) {
    return AddGround(world.engine(), name, centre, size, parent);
  }
  SceneNode& Obstacle(const std::string& name, Vec3 centre, Vec3 size,
                      SceneNode* parent = nullptr) {
    return AddObstacle(world.engine(), name, centre, size, parent);
  }
  NavAgent& Agent(const std::string& name, Vec3 at) { return AddAgent(world.engine(), name, at); }

  TestWorld world;
  NavigationModule& nav;
};

// Runs `onFrame` in its per-frame hook and `afterFrame` in its after-frame hook: the first before
// the navigation step of the frame, the second after it.
class FrameProbe : public Script {
 public:
  std::function<void()> onFrame, afterFrame;
  void OnFrame() override {
    if (onFrame) onFrame();
  }
  void OnAfterFrame() override {
    if (afterFrame) afterFrame();
  }
};

// Vectors in failure messages as their coordinates.
inline void PrintTo(const Vec3& v, std::ostream* os) {
  *os << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}

inline float Distance2D(Vec3 a, Vec3 b) {
  return std::hypot(a.x - b.x, a.z - b.z);
}
