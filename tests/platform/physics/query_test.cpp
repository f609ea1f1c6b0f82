#include <functional>
#include <limits>
#include <ostream>
#include <string>

#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_classes.h"
#include "platform/scene/class_info.h"
#include "platform/scene/layers.h"
#include "platform/ui/camera.h"
#include "tests/platform/physics/physics_fixture.h"
#include "tests/support/near.h"

namespace {

class Queries : public PhysicsTest {};

std::vector<std::string> Names(const std::vector<Collider*>& cs) {
  std::vector<std::string> out;
  for (Collider* c : cs) out.push_back(c->Node().Name());
  return out;
}

TEST_F(Queries, OverlapSphereListsLiveCollidersInCreationOrder) {
  SceneNode& solid = Node("Solid", {1, 0, 0});
  Box(solid, {1, 1, 1});
  SceneNode& trigger = Node("Trigger", {-1, 0, 0});
  Sphere(trigger, 0.5f, true);
  SceneNode& disabled = Node("Disabled", {0, 1, 0});
  Sphere(disabled, 0.5f).SetEnabled(false);
  SceneNode& inactive = Node("Inactive", {0, -1, 0});
  Sphere(inactive, 0.5f);
  inactive.SetActive(false);
  SceneNode& removed = Node("Removed", {0, 0, 1});
  Sphere(removed, 0.5f);
  world.engine().Destroy(removed);
  SceneNode& far = Node("Far", {0, 0, 5});
  Sphere(far, 0.5f);
  SceneNode& ground = Node("Floor", {0, -1.2f, 0});
  ground.SetLayer(Layers::NameToLayer("Ground"));
  Box(ground, {10, 1, 10});
  SceneNode& body = Node("Body", {0, 0, -1});
  Sphere(body, 0.5f);
  Body(body, false);

  // Before any step and at once: queries read the nodes as they are.
  EXPECT_EQ(Names(Physics::OverlapSphere({0, 0, 0}, 1.0f)),
            (std::vector<std::string>{"Solid", "Trigger", "Floor", "Body"}));
  EXPECT_EQ(Names(Physics::OverlapSphere({0, 0, 0}, 1.0f, Physics::LayerMask("Ground"))),
            (std::vector<std::string>{"Floor"}));
  EXPECT_EQ(Names(Physics::OverlapSphere({0, 0, 0}, 1.0f, ~Physics::LayerMask("Ground"))),
            (std::vector<std::string>{"Solid", "Trigger", "Body"}));
  solid.SetPosition({3, 0, 0});
  EXPECT_EQ(Names(Physics::OverlapSphere({0, 0, 0}, 1.0f, ~Physics::LayerMask("Ground"))),
            (std::vector<std::string>{"Trigger", "Body"}));
}

// The physics world reads a collider again only when something about it changed; every kind of
// change is seen by the next query and by the next step.
TEST_F(Queries, CollidersFollowEveryChangeOfTheirNodes) {
  SceneNode& holder = Node("Holder", {0, 0, 0});
  SceneNode& zone = Node("Zone", {0, 0, 0}, &holder);
  BoxCollider& box = Box(zone, {1, 1, 1}, true);
  const auto foundAt = [&](Vec3 at) { return Names(Physics::OverlapSphere(at, 0.1f)); };
  const std::vector<std::string> hit{"Zone"}, none;
  struct Case {
    const char* name;
    std::function<void()> change;
    Vec3 inside, outside;
  };
  const std::vector<Case> cases = {
      {"unchanged", [] {}, {0, 0, 0}, {2, 0, 0}},
      {"ancestor moved",
       [&] {
         holder.SetPosition({10, 0, 0});
       },
       {10, 0, 0},
       {0, 0, 0}},
      {"ancestor turned",
       [&] {
         holder.SetEulerAngles({0, 90, 0});
       },
       {10, 0, 0},
       {0, 0, 0}},
      {"reparented", [&] { zone.SetParent(nullptr, false); }, {0, 0, 0}, {10, 0, 0}},
      {"scaled",
       [&] {
         zone.SetLocalScale({10, 1, 1});
       },
       {4, 0, 0},
       {6, 0, 0}},
      {"resized",
       [&] {
         box.SetSize({0.1f, 1, 1});
       },
       {0.4f, 0, 0},
       {4, 0, 0}},
      {"moved back under", [&] { zone.SetParent(&holder, true); }, {0.4f, 0, 0}, {4, 0, 0}},
      {"ancestor scaled",
       [&] {
         holder.SetLocalScale({2, 1, 1});
       },
       {0.9f, 0, 0},
       {1.2f, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.change();
    EXPECT_EQ(foundAt(c.inside), hit);
    EXPECT_EQ(foundAt(c.outside), none);
    Step();
    EXPECT_EQ(foundAt(c.inside), hit);
    EXPECT_EQ(foundAt(c.outside), none);
  }
  const Vec3 at = zone.Position();
  box.SetEnabled(false);
  EXPECT_EQ(foundAt(at), none);
  box.SetEnabled(true);
  EXPECT_EQ(foundAt(at), hit);
  holder.SetActive(false);
  EXPECT_EQ(foundAt(at), none);
  holder.SetActive(true);
  EXPECT_EQ(foundAt(at), hit);
}

// Each shape's dimensions, scaled by its node and offset by its centre: a point just inside
// and one just outside, as the queries and the contacts see them.
struct ShapeCase {
  const char* name;
  std::function<void(SceneNode&)> add;  // adds the collider to a node at the origin
  Vec3 scale;
  Vec3 inside, outside;
};

void PrintTo(const ShapeCase& c, std::ostream* os) {
  *os << c.name;
}

class Shapes : public PhysicsTest, public testing::WithParamInterface<ShapeCase> {};

TEST_P(Shapes, QueriesAndContactsFollowTheShapesDimensions) {
  const ShapeCase& c = GetParam();
  SceneNode& shape = Node("Shape", {0, 0, 0});
  shape.SetLocalScale(c.scale);
  c.add(shape);
  const std::vector<std::string> hit{"Shape"}, none;
  EXPECT_EQ(Names(Physics::OverlapSphere(c.inside, 0.0f)), hit);
  EXPECT_EQ(Names(Physics::OverlapSphere(c.outside, 0.0f)), none);
  SceneNode& probe = Node("Probe", c.inside);
  Sphere(probe, 0.001f, /*trigger=*/true);
  Body(probe, true);
  auto& log = probe.AddComponent<ContactLog>();
  Step();
  EXPECT_EQ(log.Take(), (Calls{"begin Shape", "continue Shape"}));
  probe.SetPosition(c.outside);
  Step();
  EXPECT_EQ(log.Take(), Calls{"end Shape"});
}

void AddBox(SceneNode& n, Vec3 size, Vec3 center = {}) {
  auto& box = n.AddComponent<BoxCollider>();
  box.SetSize(size);
  box.SetCenter(center);
}
void AddSphere(SceneNode& n, float radius) {
  n.AddComponent<SphereCollider>().SetRadius(radius);
}
void AddCapsule(SceneNode& n, float radius, float height) {
  auto& capsule = n.AddComponent<CapsuleCollider>();
  capsule.SetRadius(radius);
  capsule.SetHeight(height);
}

INSTANTIATE_TEST_SUITE_P(Physics, Shapes,
                         testing::Values(ShapeCase{"BoxAlongX",
                                                   [](SceneNode& n) {
                                                     AddBox(n, {2, 4, 6});
                                                   },
                                                   {1, 1, 1},
                                                   {0.95f, 0, 0},
                                                   {1.05f, 0, 0}},
                                         ShapeCase{"BoxAlongY",
                                                   [](SceneNode& n) {
                                                     AddBox(n, {2, 4, 6});
                                                   },
                                                   {1, 1, 1},
                                                   {0, 1.95f, 0},
                                                   {0, 2.05f, 0}},
                                         ShapeCase{"BoxAlongZ",
                                                   [](SceneNode& n) {
                                                     AddBox(n, {2, 4, 6});
                                                   },
                                                   {1, 1, 1},
                                                   {0, 0, 2.95f},
                                                   {0, 0, 3.05f}},
                                         ShapeCase{"BoxScaled",
                                                   [](SceneNode& n) {
                                                     AddBox(n, {1, 1, 1});
                                                   },
                                                   {4, 1, 1},
                                                   {1.95f, 0, 0},
                                                   {2.05f, 0, 0}},
                                         ShapeCase{"BoxOffCentre",
                                                   [](SceneNode& n) {
                                                     AddBox(n, {1, 1, 1}, {3, 0, 0});
                                                   },
                                                   {1, 1, 1},
                                                   {3.45f, 0, 0},
                                                   {0, 0, 0}},
                                         ShapeCase{"SphereRadius",
                                                   [](SceneNode& n) { AddSphere(n, 1.5f); },
                                                   {1, 1, 1},
                                                   {0, 0, 1.45f},
                                                   {1.1f, 1.1f, 0}},
                                         ShapeCase{"SphereTakesTheLargestScale",
                                                   [](SceneNode& n) { AddSphere(n, 0.5f); },
                                                   {1, 3, 1},
                                                   {1.45f, 0, 0},
                                                   {1.55f, 0, 0}},
                                         ShapeCase{"CapsuleRadius",
                                                   [](SceneNode& n) { AddCapsule(n, 0.5f, 3); },
                                                   {1, 1, 1},
                                                   {0, 0, 0.45f},
                                                   {0.55f, 0, 0}},
                                         ShapeCase{"CapsuleHeight",
                                                   [](SceneNode& n) { AddCapsule(n, 0.5f, 3); },
                                                   {1, 1, 1},
                                                   {0, 1.45f, 0},
                                                   {0, 1.55f, 0}},
                                         ShapeCase{"CapsuleRoundedEnd",
                                                   [](SceneNode& n) { AddCapsule(n, 0.5f, 3); },
                                                   {1, 1, 1},
                                                   {0.3f, 1.3f, 0},
                                                   {0.45f, 1.45f, 0}},
                                         ShapeCase{"CapsuleScaled",
                                                   [](SceneNode& n) { AddCapsule(n, 0.5f, 2); },
                                                   {2, 2, 2},
                                                   {0, 1.95f, 0},
                                                   {0, 2.05f, 0}}),
                         [](const testing::TestParamInfo<ShapeCase>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(Queries, RaycastReturnsTheNearestHitWithinLengthAndMask) {
  SceneNode& nearBox = Node("Near", {3, 0, 0});
  Box(nearBox, {1, 1, 1});
  SceneNode& farBox = Node("Far", {6, 0, 0});
  farBox.SetLayer(Layers::NameToLayer("Ground"));
  Box(farBox, {1, 1, 1});

  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({{0, 0, 0}, {2, 0, 0}}, hit, 100.0f));
  EXPECT_EQ(hit.collider->Node().Name(), "Near");
  EXPECT_NEAR(hit.distance, 2.5f, 1e-4f);
  EXPECT_NEAR(hit.point.x, 2.5f, 1e-4f);
  EXPECT_NEAR(hit.normal.x, -1.0f, 1e-4f);

  EXPECT_FALSE(Physics::Raycast({{0, 0, 0}, {1, 0, 0}}, hit, 2.4f));
  EXPECT_EQ(hit.collider, nullptr);

  ASSERT_TRUE(Physics::Raycast({{0, 0, 0}, {1, 0, 0}}, hit, 100.0f, Physics::LayerMask("Ground")));
  EXPECT_EQ(hit.collider->Node().Name(), "Far");
  EXPECT_NEAR(hit.distance, 5.5f, 1e-4f);
  EXPECT_FALSE(Physics::Raycast({{0, 0, 0}, {1, 0, 0}}, hit, 5.4f, Physics::LayerMask("Ground")));

  nearBox.GetComponent<BoxCollider>()->SetTrigger(true);
  ASSERT_TRUE(Physics::Raycast({{0, 0, 0}, {1, 0, 0}}, hit, 100.0f));
  EXPECT_EQ(hit.collider->Node().Name(), "Near");
  ASSERT_TRUE(Physics::Raycast({{0, 0, 0}, {1, 0, 0}}, hit, 100.0f, Physics::kAllLayers, false));
  EXPECT_EQ(hit.collider->Node().Name(), "Far");

  EXPECT_FALSE(Physics::Raycast({{0, 0, 0}, {0, 0, 0}}, hit, 100.0f));
}

// A wide field of small static boxes, a ground far larger than them and moving colliders: the
// queries find the same colliders wherever they lie, in creation order, and rays long or short,
// straight down or across, hit the nearest.
TEST_F(Queries, QueriesOverAWideFieldFindEveryColliderInReach) {
  SceneNode& ground = Node("Ground", {0, -1, 0});
  Box(ground, {400, 1, 400});
  for (int i = 0; i < 20; ++i)
    for (int j = 0; j < 20; ++j) {
      SceneNode& n = Node("Box" + std::to_string(i) + "_" + std::to_string(j),
                          {-95.0f + 10.0f * i, 0, -95.0f + 10.0f * j});
      Box(n, {1, 1, 1}, (i + j) % 2 == 0);
    }
  SceneNode& mover = Node("Mover", {0, 0, 0});
  Sphere(mover, 0.5f, true);
  Body(mover, true);
  Step();
  mover.SetPosition({-85.0f, 0, -90.0f});

  EXPECT_EQ(Names(Physics::OverlapSphere({-85.0f, 0, -90.0f}, 5.2f)),
            (std::vector<std::string>{"Ground", "Box1_0", "Box1_1", "Mover"}));
  EXPECT_EQ(Physics::OverlapSphere({0, 0, 0}, 1000.0f).size(), 402u);

  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({{-85.0f, 10, -95.0f}, {0, -1, 0}}, hit, 100.0f));
  EXPECT_EQ(hit.collider->Node().Name(), "Box1_0");
  EXPECT_NEAR(hit.distance, 9.5f, 1e-4f);
  ASSERT_TRUE(Physics::Raycast({{-200.0f, 0, -95.0f}, {1, 0, 0}}, hit, 1.0e9f));
  EXPECT_EQ(hit.collider->Node().Name(), "Box0_0");
  EXPECT_NEAR(hit.distance, 104.5f, 1e-2f);  // a ray of 1e6 units: float fractions
  ASSERT_TRUE(Physics::Raycast({{-200.0f, 0, -90.0f}, {1, 0, 0}}, hit, 1.0e9f));
  EXPECT_EQ(hit.collider->Node().Name(), "Mover");
  ASSERT_TRUE(Physics::Raycast({{0, 50.0f, 0}, {0, -1, 0}}, hit, 1.0e9f));
  EXPECT_EQ(hit.collider->Node().Name(), "Ground");
  EXPECT_NEAR(hit.distance, 50.5f, 1e-2f);
  EXPECT_FALSE(Physics::Raycast({{-95.0f, 10, -95.0f}, {0, 1, 0}}, hit, 1.0e9f));
}

// A camera's screen ray picks the collider under a screen point, nearest first.
TEST_F(Queries, ACameraScreenRayHitsTheColliderUnderThePoint) {
  SceneNode& eye = Node("Camera", {0, 10, 0});
  eye.SetRotation(Quat::Euler(90, 0, 0));  // looks straight down, +X to the screen's right
  Camera& cam = eye.AddComponent<Camera>();
  cam.fieldOfView = 90.0f;
  Box(Node("Centre", {0, 0, 0}), {2, 1, 2});
  Box(Node("Aside", {6, 0, 3}), {2, 1, 2});
  Box(Node("Floor", {0, -2, 0}), {40, 1, 40});
  const Vec3 ball{-6, 0, -3};
  Sphere(Node("Ball", ball), 1.0f, /*trigger=*/true);
  struct Case {
    const char* name;
    Vec3 target;  // the point of what the ray should hit that faces the camera
    const char* hit;
  };
  const Case cases[] = {
      {"centre of the screen", {0, 0.5f, 0}, "Centre"},
      {"right and up", {6, 0.5f, 3}, "Aside"},
      {"a trigger", ball + (eye.Position() - ball).Normalized(), "Ball"},
      {"between the boxes", {3, -1.5f, -4}, "Floor"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Vec3 screen = cam.WorldToScreenPoint(c.target);
    ASSERT_GT(screen.z, 0.0f);
    const Ray ray = cam.ScreenPointToRay({screen.x, screen.y});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(ray, hit, 100.0f));
    EXPECT_EQ(hit.collider->Node().Name(), c.hit);
    EXPECT_THAT(hit.point, Vec3Near(c.target, 1e-3f));
    EXPECT_NEAR(hit.distance, (c.target - eye.Position()).Length(), 1e-3f);
  }
  // Past the floor's edge: nothing, and nothing within a length that ends above the boxes.
  RaycastHit hit;
  EXPECT_FALSE(Physics::Raycast(cam.ScreenPointToRay({0, 0}), hit, 100.0f));
  EXPECT_FALSE(Physics::Raycast(cam.ScreenPointToRay({640, 360}), hit, 9.0f));
}

TEST_F(Queries, LayerMaskOfANamedLayer) {
  EXPECT_EQ(Physics::LayerMask("Default"), 1u);
  EXPECT_EQ(Physics::LayerMask("Ground"), 1u << Layers::NameToLayer("Ground"));
  EXPECT_EQ(Physics::LayerMask("NoSuchLayer"), 0u);
}

TEST_F(Queries, ComponentsAreRegisteredWithTheirFields) {
  RegisterPhysicsClasses();
  const ClassInfo* box = ClassRegistry::Find("BoxCollider");
  ASSERT_NE(box, nullptr);
  EXPECT_NE(box->fields.Find("size"), nullptr);
  EXPECT_NE(box->fields.Find("center"), nullptr);
  EXPECT_NE(box->fields.Find("isTrigger"), nullptr);
  const ClassInfo* capsule = ClassRegistry::Find("CapsuleCollider");
  ASSERT_NE(capsule, nullptr);
  EXPECT_NE(capsule->fields.Find("height"), nullptr);
  const ClassInfo* body = ClassRegistry::Find("Rigidbody");
  ASSERT_NE(body, nullptr);
  EXPECT_NE(body->fields.Find("pushOutOfSolids"), nullptr);
  EXPECT_NE(body->fields.Find("isKinematic"), nullptr);
}

}  // namespace

namespace {

TEST_F(Queries, BadInputGivesAnErrorAndNoResult) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  SceneNode& box = Node("Box", {0, 0, 0});
  Box(box, {1, 1, 1});
  RaycastHit hit;
  EXPECT_TRUE(Physics::OverlapSphere({0, 0, 0}, nan).empty());
  EXPECT_TRUE(Physics::OverlapSphere({nan, 0, 0}, 1.0f).empty());
  EXPECT_FALSE(Physics::Raycast({{0, 5, 0}, {0, nan, 0}}, hit, 10.0f));
  EXPECT_FALSE(Physics::Raycast({{0, 5, 0}, {0, -1, 0}}, hit, nan));
  EXPECT_EQ(world.log.CountContaining(LogLevel::Error, "Physics."), 4);
  EXPECT_TRUE(Physics::OverlapSphere({0, 0, 0}, -1.0f).empty());
  EXPECT_FALSE(Physics::Raycast({{0, 5, 0}, {0, -1, 0}}, hit, -1.0f));  // nothing within
}

TEST_F(Queries, AColliderWithANonFinitePoseIsLeftOutWithOneError) {
  SceneNode& lost = Node("Lost", {0, 0, 0});
  Sphere(lost, 0.5f, true);
  Body(lost, false);
  SceneNode& zone = Node("Zone", {0, 0, 0});
  Box(zone, {2, 2, 2}, true);
  auto& log = zone.AddComponent<ContactLog>();
  Step();
  EXPECT_EQ(log.Take(), (Calls{"begin Lost", "continue Lost"}));
  lost.SetPosition({std::numeric_limits<float>::infinity(), 0, 0});
  Steps(3);
  EXPECT_EQ(log.Take(), (Calls{"end Lost"}));
  EXPECT_EQ(world.log.CountContaining(LogLevel::Error, "non-finite pose"), 1);
  EXPECT_EQ(Names(Physics::OverlapSphere({0, 0, 0}, 5.0f)), (std::vector<std::string>{"Zone"}));
  lost.SetPosition({0, 0, 0});
  Step();
  EXPECT_EQ(log.Take(), (Calls{"begin Lost", "continue Lost"}));
}

TEST_F(Queries, AShapeWrittenWhileThePoseIsBadHoldsWhenThePoseComesBackUnchanged) {
  SceneNode& mover = Node("Mover", {3, 0, 0});
  auto& sphere = Sphere(mover, 0.5f, true);
  Body(mover, true);
  SceneNode& zone = Node("Zone", {0, 0, 0});
  Box(zone, {2, 2, 2}, true);
  auto& log = zone.AddComponent<ContactLog>();
  Step();
  mover.SetPosition({std::numeric_limits<float>::infinity(), 0, 0});
  Step();
  sphere.SetRadius(2.5f);  // reaches into the zone from where it was
  Step();
  mover.SetPosition({3, 0, 0});
  Step();
  EXPECT_EQ(log.Take(), (Calls{"begin Mover", "continue Mover"}));
  EXPECT_EQ(Names(Physics::OverlapSphere({0.8f, 0, 0}, 0.1f)),
            (std::vector<std::string>{"Mover", "Zone"}));
}

}  // namespace
