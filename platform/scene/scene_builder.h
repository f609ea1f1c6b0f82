#pragma once
// Builds nodes away from the live scene, then adds them in one batch: the creation hooks of the
// batch run by execution order, then by hierarchy order. Scene files, templates and scenes
// written in code (tests) all go through it.

#include <memory>
#include <string>
#include <vector>

#include "platform/scene/scene_node.h"

class Engine;

class SceneBuilder {
 public:
  explicit SceneBuilder(Engine& engine);
  // Nodes never committed are destroyed without any hook.
  ~SceneBuilder();
  SceneBuilder(const SceneBuilder&) = delete;
  SceneBuilder& operator=(const SceneBuilder&) = delete;

  Engine& GetEngine() const { return engine_; }

  // A new node: a root of the batch, or a child of a node of the batch.
  SceneNode& AddNode(std::string name, SceneNode* parent = nullptr);
  const std::vector<std::unique_ptr<SceneNode>>& Roots() const { return roots_; }
  // Makes room for `count` more children of a node of the batch, so that a loader that knows how
  // many it adds leaves no spare capacity behind.
  void ReserveChildren(SceneNode& node, std::size_t count);
  // Moves a root of the batch under another node of the batch.
  void MoveUnder(SceneNode& root, SceneNode& parent);
  // Drops everything built so far.
  void Clear() { roots_.clear(); }

  // Adds the built roots to the scene, or under `parent`; returns them. Creation hooks of
  // the nodes that are active run here.
  std::vector<SceneNode*> Commit(SceneNode* parent = nullptr);

 private:
  Engine& engine_;
  std::vector<std::unique_ptr<SceneNode>> roots_;
};
