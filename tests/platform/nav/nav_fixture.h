#pragma once
// A headless world with navigation and helpers that lay out walkable boxes, obstacles and agents.

#include <gtest/gtest.h>

#include "platform/nav/nav_agent.h"
#include "platform/nav/nav_markers.h"
#include "platform/nav/navigation_module.h"
#include "platform/physics/collider.h"
#include "tests/support/test_world.h"

class NavWorld : public ::testing::Test {
 protected:
  NavWorld() : nav(*NavigationModule::Current()) {}

  // A walkable box whose top face lies at `top`, centred on (x, z) of `centre`.
  SceneNode& Ground(const std::string& name, Vec3 centre, Vec3 size, SceneNode* parent = nullptr) {
    SceneNode& n = world.engine().CreateNode(name, parent);
    n.SetPosition({centre.x, centre.y - size.y * 0.5f, centre.z});
    n.AddComponent<BoxCollider>().SetSize(size);
    n.AddComponent<NavWalkable>();
    return n;
  }
  SceneNode& Obstacle(const std::string& name, Vec3 centre, Vec3 size,
                      SceneNode* parent = nullptr) {
    SceneNode& n = world.engine().CreateNode(name, parent);
    n.SetPosition(centre);
    n.AddComponent<NavObstacle>().size = size;
    return n;
  }
  NavAgent& Agent(const std::string& name, Vec3 at) {
    SceneNode& n = world.engine().CreateNode(name);
    n.SetPosition(at);
    return n.AddComponent<NavAgent>();
  }

  TestWorld world;
  NavigationModule& nav;
};

inline float Distance2D(Vec3 a, Vec3 b) {
  return std::hypot(a.x - b.x, a.z - b.z);
}
