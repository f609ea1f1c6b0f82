#pragma once
// The script that a tagged node must carry, looked up where a contact meets the node.

#include <string>

#include "platform/core/log.h"
#include "platform/core/type_name.h"
#include "platform/scene/scene_node.h"

// The T on `node`, which carries `tag`; nullptr with one error naming `who` when it has none.
template <class T>
T* ScriptOnTagged(SceneNode& node, const char* who, const char* tag) {
  T* script = node.GetComponent<T>();
  if (!script)
    Log::Error(std::string(who) + ": \"" + node.Name() + "\" is tagged \"" + tag +
               "\" but has no " + TypeName<T>());
  return script;
}
