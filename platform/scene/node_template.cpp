#include "platform/scene/node_template.h"

#include <nlohmann/json.hpp>

#include "platform/core/log.h"
#include "platform/scene/asset_file.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene_builder.h"
#include "platform/scene/scene_file.h"
#include "platform/scene/scene_file_internal.h"

namespace {

// The template of a file's JSON, or nullptr with `error`.
std::shared_ptr<detail::TemplateData> TemplateOf(nlohmann::json& j, const std::string& file,
                                                 std::string& error) {
  if (!j.is_object() || !j.contains("root") || j.size() != 1) {
    error = file + ": /: expected an object with one \"root\" node";
    return nullptr;
  }
  auto data = std::make_shared<detail::TemplateData>();
  data->file = file;
  data->root = std::make_shared<nlohmann::json>(std::move(j["root"]));
  return data;
}

}  // namespace

std::shared_ptr<const NodeTemplate> NodeTemplate::LoadAsset(const std::string& path,
                                                            std::string& error) {
  std::filesystem::path file;
  if (!AssetFile(path, ".json", file, error)) return nullptr;
  Engine* engine = Engine::Current();
  if (!engine) {
    error = "no engine to load template \"" + path + "\"";
    return nullptr;
  }
  const std::string key = "template:" + path;
  if (auto cached = engine->CachedAsset(key))
    return std::static_pointer_cast<const NodeTemplate>(cached);

  // The first read checks the whole template by building it once, as part of the load in
  // progress: one level deeper, its nodes counted until the check is dropped.
  detail::LoadScope check(detail::LoadScope::Kind::Check);
  const detail::LoadScope::Level level(check);
  const std::string what = "template \"" + path + "\": ";
  if (!level.Entered()) {
    error = what + "templates nest deeper than " + std::to_string(kMaxNodeDepth) + " levels";
    return nullptr;
  }
  nlohmann::json j;
  std::string why;
  auto tpl = std::make_shared<NodeTemplate>();
  tpl->name_ = path;
  if (!ReadAssetJson(file, j, why) || !(tpl->data_ = TemplateOf(j, file.string(), why))) {
    error = what + why;
    return nullptr;
  }

  // Cached before the check so that references of the template to itself resolve.
  engine->CacheAsset(key, tpl);
  SceneBuilder dryRun(*engine);
  if (!tpl->BuildInto(dryRun, nullptr, error)) {
    engine->CacheAsset(key, nullptr);
    return nullptr;
  }
  return tpl;
}

std::shared_ptr<const NodeTemplate> NodeTemplate::FromCode(std::string name, BuildFn build) {
  auto tpl = std::make_shared<NodeTemplate>();
  tpl->name_ = std::move(name);
  tpl->build_ = std::move(build);
  return tpl;
}

SceneNode* NodeTemplate::BuildInto(SceneBuilder& builder, SceneNode* parent,
                                   std::string& error) const {
  if (build_) {
    SceneNode& root = build_(builder);
    if (parent && root.Parent() != parent) builder.MoveUnder(root, *parent);
    return &root;
  }
  if (!data_) {
    error = "template \"" + name_ + "\" is empty";
    return nullptr;
  }
  // Templates are data: one that reaches itself while it is built would do so for ever.
  if (data_->building) {
    error = "template \"" + name_ + "\": the template contains itself";
    return nullptr;
  }
  detail::LoadScope load(detail::LoadScope::Kind::Build);
  // Inside another file's reader, the failure reads as the chain of templates down to the one
  // that failed, after that file's name and JSON path; on its own, as the template file's error.
  const bool inside = load.InsideReader();
  const detail::LoadScope::Building building(load, name_);
  data_->building = true;
  SceneNode* root =
      detail::ReadNodeTree(builder, *data_->root, parent, data_->file, "/root", error);
  data_->building = false;
  if (!root && inside)
    if (std::string failure = building.Failure(); !failure.empty()) error = std::move(failure);
  return root;
}

SceneNode* NodeTemplate::Instantiate(Vec3 position) const {
  Engine* engine = Engine::Current();
  if (!engine) return nullptr;
  SceneBuilder builder(*engine);
  std::string error;
  SceneNode* root = BuildInto(builder, nullptr, error);
  if (!root) {
    Log::Error("Template \"" + name_ + "\" cannot be instantiated: " + error);
    return nullptr;
  }
  root->SetLocalPosition(position);
  root->SetLocalRotation(Quat::Identity());
  builder.Commit();
  return root;
}

SceneNode* NodeTemplate::Instantiate(SceneNode& parent) const {
  Engine* engine = Engine::Current();
  if (!engine) return nullptr;
  SceneBuilder builder(*engine);
  std::string error;
  SceneNode* root = BuildInto(builder, nullptr, error);
  if (!root) {
    Log::Error("Template \"" + name_ + "\" cannot be instantiated: " + error);
    return nullptr;
  }
  builder.Commit(&parent);
  return root;
}

SceneNode* Instantiate(const TemplateRef& ref, Vec3 position, const char* where) {
  if (!ref) {
    LogEmptyReference(where);
    return nullptr;
  }
  return ref->Instantiate(position);
}

SceneNode* Instantiate(const TemplateRef& ref, SceneNode& parent, const char* where) {
  if (!ref) {
    LogEmptyReference(where);
    return nullptr;
  }
  return ref->Instantiate(parent);
}
