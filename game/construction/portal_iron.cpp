/*
 * Sets the tag before looking for the lock, so a missing lock cannot prevent it.
 */
#include "game/construction/portal_iron.h"

#include "library/transform_extensions.h"

void PortalIron::Open(SceneNode& portal) {
  portal.SetTag(kOpenTag);
  constexpr int kLock[] = {1, 1};
  if (SceneNode* lock = TransformExtensions::GetChild(portal, kLock)) lock->SetActive(false);
}
