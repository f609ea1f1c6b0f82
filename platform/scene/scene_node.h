#pragma once
// One object of the scene hierarchy: transform, parent and ordered children, name, tag, layer,
// active flag and attached components.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/quat.h"
#include "platform/core/vec3.h"
#include "platform/scene/class_info.h"
#include "platform/scene/component.h"

class Engine;

// Flags that scene listings and debugging tools honour.
enum class HideFlags : std::uint32_t {
  None = 0,
  HideInHierarchy = 1,  // left out of scene listings
  DontSave = 2,         // never written to a scene file
};

class SceneNode final : public Object {
 public:
  ~SceneNode() override;

  Engine& GetEngine() const { return *engine_; }

  // Identity.
  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  const std::string& Tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }
  int Layer() const { return layer_; }
  void SetLayer(int layer) { layer_ = layer; }
  HideFlags GetHideFlags() const { return hideFlags_; }
  void SetHideFlags(HideFlags flags) { hideFlags_ = flags; }

  // Hierarchy.
  SceneNode* Parent() const { return parent_; }
  std::size_t ChildCount() const { return children_.size(); }
  // Child by index, nullptr when out of range.
  SceneNode* Child(std::size_t index) const;
  // Direct child with this name, nullptr when none.
  SceneNode* FindChild(std::string_view name) const;
  // Topmost ancestor (this node when it has no parent).
  SceneNode& Root();
  // Index among its parent's children (or among the scene's roots).
  std::size_t SiblingIndex() const;
  // Moves this node under `parent` (nullptr: a root of the current scene), keeping the world
  // position, rotation and scale when `keepWorld` is true, else the local values.
  void SetParent(SceneNode* parent, bool keepWorld = true);
  // Makes this node a root of the scene, keeping its world pose.
  void Detach() { SetParent(nullptr, true); }
  bool IsChildOf(const SceneNode& ancestor) const;

  // Activity.
  bool ActiveSelf() const { return activeSelf_; }
  bool ActiveInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);
  // Marked to be removed at the end of the frame (this node or an ancestor).
  bool MarkedForRemoval() const;
  // Keeps this root node alive when another scene is loaded.
  void SetSurviveSceneLoads(bool survive) { surviveLoads_ = survive; }
  bool SurvivesSceneLoads() const;

  // Local transform.
  Vec3 LocalPosition() const { return localPosition_; }
  void SetLocalPosition(Vec3 p);
  Quat LocalRotation() const { return localRotation_; }
  void SetLocalRotation(Quat q);
  Vec3 LocalScale() const { return localScale_; }
  void SetLocalScale(Vec3 s);
  Vec3 LocalEulerAngles() const { return localRotation_.EulerAngles(); }
  void SetLocalEulerAngles(Vec3 e) { SetLocalRotation(Quat::Euler(e)); }

  // World transform.
  Vec3 Position() const;
  void SetPosition(Vec3 p);
  Quat Rotation() const;
  void SetRotation(Quat q);
  // World scale as the product of the local scales up the chain.
  Vec3 LossyScale() const;
  Vec3 EulerAngles() const { return Rotation().EulerAngles(); }
  void SetEulerAngles(Vec3 e) { SetRotation(Quat::Euler(e)); }
  Vec3 Right() const { return Rotation() * Vec3::Right(); }
  Vec3 Up() const { return Rotation() * Vec3::Up(); }
  Vec3 Forward() const { return Rotation() * Vec3::Forward(); }
  // Local point to world and back.
  Vec3 TransformPoint(Vec3 local) const;
  Vec3 InverseTransformPoint(Vec3 world) const;
  Vec3 TransformDirection(Vec3 local) const { return Rotation() * local; }
  // Writes the position without passing it through the position filters (the navigation agent
  // that moves the node itself uses it).
  void SetPositionUnfiltered(Vec3 p);

  // Pose changes. Every write of this node's or an ancestor's position, rotation or scale (local
  // or world, even of the value it already has), every reparent of this node or an ancestor and
  // joining the scene change this node's world pose: the node gets a new PoseVersion() and its
  // components that asked with Component::WantPoseChanges() get OnPoseChanged(), inside the
  // write. Readers keep the version they last saw and compare (polling), or listen (pushing).
  // A write costs O(1) on a leaf and O(subtree) at worst.
  std::uint64_t PoseVersion() const { return poseVersion_; }

  // Components.
  template <class T, class... Args>
  T& AddComponent(Args&&... args) {
    auto c = std::unique_ptr<T>(new T(std::forward<Args>(args)...));
    T& ref = *c;
    Attach(std::move(c), ClassInfoOf<T>());
    return ref;
  }
  // Creates and attaches a component of a class known by description (scene files).
  Component* AddComponentOfClass(const ClassInfo& cls);
  // First component that is a T (derived classes included), or nullptr.
  template <class T>
  T* GetComponent() const {
    for (const auto& c : components_)
      if (!c->removed_)
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_)
      if (!c->removed_)
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
  }
  // On this node, else on the nearest ancestor that has one.
  template <class T>
  T* GetComponentInParent() const {
    for (const SceneNode* n = this; n; n = n->parent_)
      if (T* t = n->GetComponent<T>()) return t;
    return nullptr;
  }
  // On this node, else on the first descendant (depth first) that has one.
  template <class T>
  T* GetComponentInChildren() const {
    if (T* t = GetComponent<T>()) return t;
    for (const auto& child : children_)
      if (T* t = child->GetComponentInChildren<T>()) return t;
    return nullptr;
  }
  // Marks a component for removal at the end of the frame; its hooks stop at once.
  void RemoveComponent(Component& component);
  template <class T>
  bool RemoveComponent() {
    if (T* t = GetComponent<T>()) {
      RemoveComponent(*t);
      return true;
    }
    return false;
  }
  const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }
  const std::vector<std::unique_ptr<SceneNode>>& Children() const { return children_; }

 private:
  friend class Engine;
  friend class Component;
  friend class SceneBuilder;
  SceneNode(Engine& engine, std::string name);

  void Attach(std::unique_ptr<Component> c, const ClassInfo& cls);
  void SetInScene(bool inScene);
  void SetInSceneOnly(bool inScene);
  void WriteWorldPosition(Vec3 p, bool filtered);
  // Gives this node and its subtree a new pose version and tells their pose listeners.
  void PoseChanged();
  void HierarchyChanged();
  void RefreshActiveInHierarchy(std::vector<SceneNode*>* becameActive,
                                std::vector<SceneNode*>* becameInactive);

  // The pose and what every pose read or activity test needs, together on one cache line:
  // engine systems read them for many nodes per frame.
  SceneNode* parent_ = nullptr;
  Vec3 localPosition_;
  Quat localRotation_;
  Vec3 localScale_ = Vec3::One();
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;  // set when the node joins a scene
  bool removed_ = false;
  bool surviveLoads_ = false;
  bool inScene_ = false;             // under a scene root (false while a loader builds it)
  bool hasPoseListeners_ = false;    // a component on the node asked for pose changes
  bool hasPositionFilters_ = false;  // a component on the node filters position writes
  std::uint64_t poseVersion_ = 0;
  Engine* engine_;
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  HideFlags hideFlags_ = HideFlags::None;
  std::vector<std::unique_ptr<SceneNode>> children_;
  std::vector<std::unique_ptr<Component>> components_;
};

// Writes one error naming `where` when the reference is empty; returns the object or nullptr.
// Scripts use it for every checked reference field: `if (auto* b = Use(bag, "Tree.bag")) ...`.
template <class T>
T* Use(const Ref<T>& ref, const char* where);

void LogEmptyReference(const char* where);

template <class T>
T* Use(const Ref<T>& ref, const char* where) {
  T* p = ref.Get();
  if (!p) LogEmptyReference(where);
  return p;
}
