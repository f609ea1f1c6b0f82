#pragma once
// The iron-ore portal once bought: a teleport, with its lock out of view. The purchase and the
// building manager's restoration after a restart both open it this way.

#include "platform/scene/scene_node.h"

namespace PortalIron {
// The tag that makes the portal the trip to the iron-ore level.
inline constexpr const char* kOpenTag = "PortalIronOre";

// Tags `portal` as open and hides its lock (child 1 of its child 1). A missing lock is one error;
// the portal opens all the same, since the tag is what the trip needs.
void Open(SceneNode& portal);
}  // namespace PortalIron
