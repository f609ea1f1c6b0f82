/*
 * Counts hits on a tree and replaces it once they are used up. The first frame sets the life and
 * loads both templates, so it has to run before TakeDamage.
 */
#include "game/resources/tree.h"

#include <string>

#include "library/script_extensions.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene_node.h"

namespace {

// The template at `path`, or an empty reference with one error.
TemplateRef LoadTree(const char* path) {
  std::string error;
  auto tpl = NodeTemplate::LoadAsset(path, error);
  if (!tpl) {
    Log::Error("Tree: " + error);
    return {};
  }
  return TemplateRef(std::move(tpl), path);
}

}  // namespace

void Tree::OnFirstFrame() {
  life_ = static_cast<int>(Node().ChildCount());
  templatesTreeBig_ = LoadTree(kBigTreePath);
  templatesTreeSmall_ = LoadTree(kSmallTreePath);
}

void Tree::TakeDamage() {
  // With three children, two hits bring the life to 1 and the third schedules the regrowth.
  if (life_ <= 1) {
    ScriptExtensions::Invoke(
        *this, [this] { Regrow(); }, kRegrowthDelay);
    return;
  }
  --life_;
}

void Tree::Regrow() {
  // The upper bound is exclusive, so the draw is 0 or 1.
  const bool big = Random::Range(0, 2) == 0;
  const SceneNode* grown =
      Instantiate(big ? templatesTreeBig_ : templatesTreeSmall_, Node().Position(),
                  big ? "Tree.templatesTreeBig" : "Tree.templatesTreeSmall");
  // If nothing could be spawned, the old tree stays.
  if (!grown) return;
  Node().GetEngine().Destroy(Node(), kRemovalDelay);
}
