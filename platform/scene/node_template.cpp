#include "platform/scene/node_template.h"

#include <nlohmann/json.hpp>

#include "platform/core/log.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene_builder.h"
#include "platform/scene/scene_file.h"
#include "platform/scene/scene_file_detail.h"

namespace {
constexpr int kMaxNesting = 16;
}

std::shared_ptr<const NodeTemplate> NodeTemplate::LoadAsset(const std::string& path,
                                                            std::string& error) {
  Engine* engine = Engine::Current();
  if (!engine) {
    error = "no engine to load template \"" + path + "\"";
    return nullptr;
  }
  const std::string key = "template:" + path;
  if (auto cached = engine->CachedAsset(key))
    return std::static_pointer_cast<const NodeTemplate>(cached);

  const auto file = AssetFile(path);
  std::string text;
  if (!ReadTextFile(file, text)) {
    error = "template \"" + path + "\" not found (" + file.string() + ")";
    return nullptr;
  }
  nlohmann::json j;
  try {
    j = nlohmann::json::parse(text);
  } catch (const nlohmann::json::parse_error& e) {
    error = file.string() + ": /: malformed JSON at byte " + std::to_string(e.byte);
    return nullptr;
  }
  if (!j.is_object() || !j.contains("root") || j.size() != 1) {
    error = file.string() + ": /: expected an object with one \"root\" node";
    return nullptr;
  }
  auto data = std::make_shared<detail::TemplateData>();
  data->file = file.string();
  data->root = std::make_shared<nlohmann::json>(std::move(j["root"]));
  auto tpl = std::make_shared<NodeTemplate>();
  tpl->name_ = path;
  tpl->data_ = data;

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
  if (data_->building >= kMaxNesting) {
    error = data_->file + ": /root: the template contains itself";
    return nullptr;
  }
  ++data_->building;
  SceneNode* root =
      detail::ReadNodeTree(builder, *data_->root, parent, data_->file, "/root", error);
  --data_->building;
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
