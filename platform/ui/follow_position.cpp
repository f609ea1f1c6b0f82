#include "platform/ui/follow_position.h"

#include "platform/scene/scene_node.h"

void FollowPosition::OnAttached() {
  WantAfterPhysics();
}

void FollowPosition::OnAfterPhysics() {
  const SceneNode* followed = Use(target, "FollowPosition.target");
  if (!followed) return;
  const Vec3 position = followed->Position();
  // A write that changes nothing would still count as a pose change for the anchor's subtree.
  if (Node().Position() != position) Node().SetPosition(position);
}

void FollowPosition::DescribeFields(FieldTableBuilder<FollowPosition>& b) {
  b.Field("target", &FollowPosition::target);
}
