/*
 * Decides whether a template is fit for its role by building it off the scene and inspecting the
 * resulting nodes. Both public checks go through OnBuiltTemplate, which owns the temporary nodes
 * and runs the check as a callback. A flight piece is examined over its whole tree, a farmable
 * source at its root only. The first broken rule fills `error` and ends the check.
 */
#include "game/resources/template_checks.h"

#include <vector>

#include "game/resources/ressource_to_farm.h"
#include "game/resources/ressource_to_pick.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/engine.h"
#include "platform/scene/node_template.h"
#include "platform/scene/scene_builder.h"

namespace {

constexpr const char* kPickTag = "RessourceToPick";

// Builds the template away from the scene and hands its root to `check`; the nodes go with the
// builder, without a hook.
template <class Check>
bool OnBuiltTemplate(const NodeTemplate& tpl, std::string& error, Check&& check) {
  Engine* engine = Engine::Current();
  if (!engine) {
    error = "no engine to build template \"" + tpl.Name() + "\"";
    return false;
  }
  // The builder is local, so the nodes exist only while `check` runs; a callback must not keep
  // pointers to them.
  SceneBuilder builder(*engine);
  SceneNode* root = tpl.BuildInto(builder, nullptr, error);
  return root && check(*root);
}

// Adds the node itself before its descendants, so the root is examined first and nested children
// are covered too.
void CollectTree(SceneNode& node, std::vector<SceneNode*>& out) {
  out.push_back(&node);
  for (const auto& child : node.Children()) CollectTree(*child, out);
}

}  // namespace

bool CheckFlightPiece(const NodeTemplate& piece, std::string& error) {
  return OnBuiltTemplate(piece, error, [&](SceneNode& root) {
    const std::string what = "flight piece \"" + piece.Name() + "\" ";
    std::vector<SceneNode*> nodes;
    CollectTree(root, nodes);
    // Colliders are summed over the whole tree: one on the root and one on a child make 2 and are
    // refused, as is a piece with none.
    std::size_t colliders = 0;
    for (SceneNode* n : nodes) {
      if (n->CompareTag(kPickTag)) {
        error = what + "is pickable: node \"" + n->Name() + "\" is tagged \"" + kPickTag +
                "\", so it would be picked up as it leaves the character";
        return false;
      }
      if (n->GetComponent<RessourceToPick>()) {
        error = what + "is pickable: node \"" + n->Name() +
                "\" carries RessourceToPick, so it would be picked up as it leaves the character";
        return false;
      }
      if (n->GetComponent<Rigidbody>()) {
        error = what + "must fly, not fall: node \"" + n->Name() + "\" carries a Rigidbody";
        return false;
      }
      colliders += n->GetComponents<Collider>().size();
    }
    if (colliders != 1) {
      error = what + "must hold exactly one collider, not " + std::to_string(colliders);
      return false;
    }
    return true;
  });
}

bool CheckSource(const NodeTemplate& source, std::string& error) {
  return OnBuiltTemplate(source, error, [&](SceneNode& root) {
    const std::string what = "farmable source \"" + source.Name() + "\" ";
    // The tag and the script must sit on the root itself; having them on a child does not satisfy
    // the check.
    if (!root.CompareTag("Ressource")) {
      error = what + "must be tagged \"Ressource\", not \"" + root.Tag() + "\"";
      return false;
    }
    if (!root.GetComponent<RessourceToFarm>()) {
      error = what + "must carry RessourceToFarm on its root";
      return false;
    }
    return true;
  });
}
