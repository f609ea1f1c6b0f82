#pragma once
// An anchor that trails a target node's position and never its rotation: right after the physics
// phase of every frame, its node's world position becomes the target's, so that per-frame and
// after-frame hooks (a follow camera) see where the physics step left the target. A camera rig on
// the anchor keeps the world's axes while the target turns.

#include "platform/scene/component.h"
#include "platform/scene/field_table.h"

class FollowPosition final : public Component {
 public:
  // The followed node. While empty, each frame writes one error and moves nothing.
  Ref<SceneNode> target;

  static void DescribeFields(FieldTableBuilder<FollowPosition>& b);

 protected:
  void OnAttached() override;
  void OnAfterPhysics() override;
};
