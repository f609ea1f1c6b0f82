/*
 * Keeps local transforms as the stored truth and derives every world value by climbing the parent
 * chain on demand. Each transform write ends in PoseChanged, which walks down the subtree so that
 * cached readers notice. Moving or toggling a node in a scene also bumps the engine's hierarchy
 * version, recomputes the activity flags and only then tells the engine which nodes flipped, the
 * deactivated ones first. Nodes outside a scene skip those activity steps.
 */
#include "platform/scene/scene_node.h"

#include <algorithm>

#include "platform/core/log.h"
#include "platform/scene/engine.h"

namespace {
// Zero maps to zero instead of infinity, so an axis flattened by a zero scale gives coordinate 0
// when a world value is converted back to local.
float SafeInverse(float v) {
  return v == 0.0f ? 0.0f : 1.0f / v;
}
}  // namespace

SceneNode::SceneNode(Engine& engine, std::string name) : engine_(&engine), name_(std::move(name)) {}

SceneNode::~SceneNode() {
  // Components first (scripts stop their tasks), then the subtree.
  components_.clear();
  children_.clear();
}

SceneNode* SceneNode::Child(std::size_t index) const {
  return index < children_.size() ? children_[index].get() : nullptr;
}

SceneNode* SceneNode::FindChild(std::string_view name) const {
  for (const auto& c : children_)
    if (c->name_ == name) return c.get();
  return nullptr;
}

SceneNode& SceneNode::Root() {
  SceneNode* n = this;
  while (n->parent_) n = n->parent_;
  return *n;
}

std::size_t SceneNode::SiblingIndex() const {
  const auto& list = parent_ ? parent_->children_ : engine_->roots_;
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i].get() == this) return i;
  // A parentless node that is not among the engine's roots also gets 0, the same answer as a first
  // sibling.
  return 0;
}

bool SceneNode::IsChildOf(const SceneNode& ancestor) const {
  for (const SceneNode* n = parent_; n; n = n->parent_)
    if (n == &ancestor) return true;
  return false;
}

void SceneNode::SetParent(SceneNode* parent, bool keepWorld) {
  if (parent == parent_) return;
  // A cycle would make every loop that climbs parent_ run forever.
  if (parent == this || (parent && parent->IsChildOf(*this))) {
    Log::Error("SceneNode \"" + name_ + "\" cannot become a child of its own subtree");
    return;
  }
  // Read before the move, because these values depend on the old parent chain.
  const Vec3 worldPos = Position();
  const Quat worldRot = Rotation();
  const Vec3 worldScale = LossyScale();

  // The node is owned by this local until it is pushed into its new list, always as the last
  // sibling.
  std::unique_ptr<SceneNode> self = engine_->TakeFromParent(*this);
  if (parent) {
    parent_ = parent;
    parent->children_.push_back(std::move(self));
  } else {
    parent_ = nullptr;
    engine_->roots_.push_back(std::move(self));
  }
  if (keepWorld) {
    // With an unrotated parent at x 4 and scale 2, world x 10 becomes local (10 - 4) / 2 = 3, and
    // world scale 6 becomes local scale 3.
    localPosition_ = parent ? parent->InverseTransformPoint(worldPos) : worldPos;
    localRotation_ = parent ? (parent->Rotation().Inverse() * worldRot).Normalized() : worldRot;
    const Vec3 ps = parent ? parent->LossyScale() : Vec3::One();
    localScale_ = {worldScale.x * SafeInverse(ps.x), worldScale.y * SafeInverse(ps.y),
                   worldScale.z * SafeInverse(ps.z)};
  }
  PoseChanged();
  if (!inScene_) return;
  HierarchyChanged();
  std::vector<SceneNode*> on, off;
  RefreshActiveInHierarchy(&on, &off);
  engine_->OnBecameInactive(off);
  engine_->OnBecameActive(on);
}

void SceneNode::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  if (!inScene_) return;
  HierarchyChanged();
  std::vector<SceneNode*> on, off;
  RefreshActiveInHierarchy(&on, &off);
  engine_->OnBecameInactive(off);
  engine_->OnBecameActive(on);
}

void SceneNode::RefreshActiveInHierarchy(std::vector<SceneNode*>* on,
                                         std::vector<SceneNode*>* off) {
  const bool now = activeSelf_ && inScene_ && (!parent_ || parent_->activeInHierarchy_);
  // Descendants depend on this flag, so an unchanged result ends the walk here. A child whose own
  // flag is off stays off under a reactivated parent and enters neither list.
  if (now == activeInHierarchy_) return;
  activeInHierarchy_ = now;
  (now ? on : off)->push_back(this);
  for (const auto& c : children_) c->RefreshActiveInHierarchy(on, off);
}

// The flag is spread by a separate recursion so that the version bump and the pose walk happen
// once, not again at each level. Activity flags are not refreshed here.
void SceneNode::SetInScene(bool inScene) {
  HierarchyChanged();
  // Joining the scene places the node under its new parent: its world pose is new.
  PoseChanged();
  SetInSceneOnly(inScene);
}

void SceneNode::SetInSceneOnly(bool inScene) {
  inScene_ = inScene;
  for (const auto& c : children_) c->SetInSceneOnly(inScene);
}

void SceneNode::HierarchyChanged() {
  ++engine_->hierarchyVersion_;
}

void SceneNode::PoseChanged() {
  ++poseVersion_;
  if (hasPoseListeners_)
    for (const auto& c : components_)
      if (c->listensToPose_ && !c->removed_) c->OnPoseChanged();
  for (const auto& child : children_) child->PoseChanged();
}

bool SceneNode::MarkedForRemoval() const {
  for (const SceneNode* n = this; n; n = n->parent_)
    if (n->removed_) return true;
  return false;
}

// Only the root's flag counts; one set on a child has no effect while it has a parent.
bool SceneNode::SurvivesSceneLoads() const {
  const SceneNode* n = this;
  while (n->parent_) n = n->parent_;
  return n->surviveLoads_;
}

void SceneNode::SetLocalPosition(Vec3 p) {
  if (!hasPositionFilters_) {
    localPosition_ = p;
    PoseChanged();
    return;
  }
  // Filters work on world positions, so the local value goes to world space and is converted back
  // after filtering.
  WriteWorldPosition(parent_ ? parent_->TransformPoint(p) : p, true);
}

// Each ancestor applies its scale, then its rotation, then its offset. Local x 3 under an
// unrotated parent at x 4 with scale 2 gives 3 * 2 + 4 = 10.
Vec3 SceneNode::Position() const {
  Vec3 p = localPosition_;
  for (const SceneNode* n = parent_; n; n = n->parent_)
    p = n->localRotation_ * Vec3::Scale(n->localScale_, p) + n->localPosition_;
  return p;
}

void SceneNode::SetPosition(Vec3 p) {
  WriteWorldPosition(p, true);
}

void SceneNode::SetPositionUnfiltered(Vec3 p) {
  WriteWorldPosition(p, false);
}

void SceneNode::WriteWorldPosition(Vec3 p, bool filtered) {
  if (filtered && hasPositionFilters_) {
    const Vec3 from = Position();
    for (const auto& c : components_)
      if (c->filtersPosition_ && !c->removed_) c->FilterPositionWrite(from, p);
  }
  localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p;
  PoseChanged();
}

void SceneNode::SetLocalRotation(Quat q) {
  localRotation_ = q.Normalized();
  PoseChanged();
}

void SceneNode::SetLocalScale(Vec3 s) {
  localScale_ = s;
  PoseChanged();
}

Quat SceneNode::Rotation() const {
  Quat q = localRotation_;
  for (const SceneNode* n = parent_; n; n = n->parent_) q = n->localRotation_ * q;
  return q;
}

void SceneNode::SetRotation(Quat q) {
  localRotation_ = parent_ ? (parent_->Rotation().Inverse() * q).Normalized() : q.Normalized();
  PoseChanged();
}

// Multiplies axis by axis and ignores rotations between levels, so it is an approximation below an
// unevenly scaled ancestor with a rotated child.
Vec3 SceneNode::LossyScale() const {
  Vec3 s = localScale_;
  for (const SceneNode* n = parent_; n; n = n->parent_) s = Vec3::Scale(n->localScale_, s);
  return s;
}

Vec3 SceneNode::TransformPoint(Vec3 local) const {
  Vec3 p = local;
  for (const SceneNode* n = this; n; n = n->parent_)
    p = n->localRotation_ * Vec3::Scale(n->localScale_, p) + n->localPosition_;
  return p;
}

// Undoes the steps of TransformPoint in reverse: offset, rotation, then scale.
Vec3 SceneNode::InverseTransformPoint(Vec3 world) const {
  const Vec3 s = LossyScale();
  const Vec3 d = Rotation().Inverse() * (world - Position());
  return {d.x * SafeInverse(s.x), d.y * SafeInverse(s.y), d.z * SafeInverse(s.z)};
}

Component* SceneNode::AddComponentOfClass(const ClassInfo& cls) {
  if (!cls.create) {
    Log::Error("Class " + cls.name + " cannot be created by name");
    return nullptr;
  }
  auto c = cls.create();
  Component* raw = c.get();
  Attach(std::move(c), cls);
  return raw;
}

// The node and class are set before OnAttached so that the hook can use them. Only the address of
// `cls` is kept, so it must outlive the component.
void SceneNode::Attach(std::unique_ptr<Component> c, const ClassInfo& cls) {
  Component* raw = c.get();
  raw->node_ = this;
  raw->class_ = &cls;
  components_.push_back(std::move(c));
  if (inScene_) HierarchyChanged();
  auto* script = dynamic_cast<Script*>(raw);
  raw->OnAttached();
  // Activity is tested after OnAttached, so a change made by that hook counts.
  if (script && inScene_ && activeInHierarchy_) engine_->RunCreation({script});
}

void SceneNode::RemoveComponent(Component& component) {
  if (&component.Node() != this || component.removed_) return;
  // The component stays in components_ for now; the flag hides it from lookups and makes a second
  // removal do nothing.
  component.removed_ = true;
  HierarchyChanged();
  engine_->componentRemovals_.push_back(Ref<Component>(&component));
}
