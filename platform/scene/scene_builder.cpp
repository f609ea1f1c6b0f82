/*
 * Owns new nodes in a list of roots until Commit hands them to the engine's scene or to a parent
 * node; a child is owned by its parent node throughout.
 */
#include "platform/scene/scene_builder.h"

#include "platform/scene/engine.h"

SceneBuilder::SceneBuilder(Engine& engine) : engine_(engine) {}

SceneBuilder::~SceneBuilder() {
  while (!roots_.empty()) {
    // Taken out of the list before it is destroyed, so roots_ never holds a node that is being
    // destroyed.
    std::unique_ptr<SceneNode> last = std::move(roots_.back());
    roots_.pop_back();
  }
}

SceneNode& SceneBuilder::AddNode(std::string name, SceneNode* parent) {
  std::unique_ptr<SceneNode> node(engine_.NewNode(std::move(name)));
  SceneNode& ref = *node;
  if (parent) {
    node->parent_ = parent;
    parent->children_.push_back(std::move(node));
  } else {
    roots_.push_back(std::move(node));
  }
  return ref;
}

void SceneBuilder::ReserveChildren(SceneNode& node, std::size_t count) {
  node.children_.reserve(node.children_.size() + count);
}

void SceneBuilder::MoveUnder(SceneNode& root, SceneNode& parent) {
  for (auto it = roots_.begin(); it != roots_.end(); ++it)
    if (it->get() == &root) {
      root.parent_ = &parent;
      parent.children_.push_back(std::move(*it));
      roots_.erase(it);
      return;
    }
}

std::vector<SceneNode*> SceneBuilder::Commit(SceneNode* parent) {
  std::vector<SceneNode*> out;
  std::vector<SceneNode*> on, off;
  // Under a parent that is outside the scene, the new nodes stay outside too.
  const bool inScene = parent ? parent->inScene_ : true;
  for (auto& r : roots_) {
    SceneNode* node = r.get();
    out.push_back(node);
    node->parent_ = parent;
    if (parent)
      parent->children_.push_back(std::move(r));
    else
      engine_.roots_.push_back(std::move(r));
    node->SetInScene(inScene);
  }
  roots_.clear();
  // Waits until all roots are attached, so that the engine gets the nodes in `on` as one batch.
  for (SceneNode* n : out) n->RefreshActiveInHierarchy(&on, &off);
  engine_.OnBecameActive(on);
  return out;
}
