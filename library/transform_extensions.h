#pragma once
// Single-axis setters of a node's position, rotation (Euler angles in degrees) and scale, a reset,
// and child lookup by an index path. Each setter reads the vector, replaces one component and
// writes it back.

#include <span>

class SceneNode;

class TransformExtensions {
 public:
  TransformExtensions() = delete;

  // World position.
  static void setPosX(SceneNode& trans, float x);
  static void setPosY(SceneNode& trans, float y);
  static void setPosZ(SceneNode& trans, float z);
  // Local position.
  static void setPosLocX(SceneNode& trans, float x);
  static void setPosLocY(SceneNode& trans, float y);
  static void setPosLocZ(SceneNode& trans, float z);
  // World rotation as Euler angles; the kept angles are derived from the current rotation.
  static void setRotX(SceneNode& trans, float x);
  static void setRotY(SceneNode& trans, float y);
  static void setRotZ(SceneNode& trans, float z);
  // Local rotation as Euler angles.
  static void setRotLocX(SceneNode& trans, float x);
  static void setRotLocY(SceneNode& trans, float y);
  static void setRotLocZ(SceneNode& trans, float z);
  // Local scale.
  static void setScaleX(SceneNode& trans, float x);
  static void setScaleY(SceneNode& trans, float y);
  static void setScaleZ(SceneNode& trans, float z);

  // World position (0, 0, 0), local rotation identity, local scale (1, 1, 1), in this order.
  static void ResetTransformation(SceneNode& trans);

  // The node reached by stepping to the child at each index in turn; `trans` for an empty path.
  // An index that does not exist at its level logs an error and gives nullptr.
  static SceneNode* GetChild(SceneNode& trans, std::span<const int> childrenIndex);
};
