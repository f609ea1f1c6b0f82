#include "platform/scene/scene_file.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <unordered_map>

#include "platform/scene/class_info.h"
#include "platform/scene/engine.h"
#include "platform/scene/field_json.h"
#include "platform/scene/layers.h"
#include "platform/scene/node_template.h"
#include "platform/scene/scene_builder.h"
#include "platform/scene/scene_file_detail.h"

using nlohmann::json;

namespace {

struct Scope final : RefResolver {
  std::unordered_map<std::string, SceneNode*> ids;
  SceneNode* FindNode(const std::string& id) const override {
    auto it = ids.find(id);
    return it == ids.end() ? nullptr : it->second;
  }
};

// Reads the nodes of one file (or of one template) in two passes: nodes and components first,
// then fields, so that references may point forward.
class Reader {
 public:
  Reader(SceneBuilder& b, std::string file) : builder_(b), file_(std::move(file)) {}

  SceneNode* Node(const json& j, SceneNode* parent, const std::string& path) {
    SceneNode* node = nullptr;
    if (!j.is_object()) return Fail(path, "expected a node object"), nullptr;
    if (auto t = j.find("template"); t != j.end()) {
      if (!t->is_string()) return Fail(path + "/template", "expected an asset path"), nullptr;
      std::string why;
      auto tpl = NodeTemplate::LoadAsset(t->get<std::string>(), why);
      if (!tpl) return Fail(path + "/template", why), nullptr;
      node = tpl->BuildInto(builder_, parent, why);
      if (!node) return Fail(path + "/template", why), nullptr;
    } else {
      node = &builder_.AddNode("Node", parent);
    }
    for (auto it = j.begin(); it != j.end(); ++it) {
      const std::string& key = it.key();
      const std::string sub = path + "/" + key;
      const json& v = *it;
      if (key == "template") continue;
      if (key == "id") {
        if (!v.is_string()) return Fail(sub, "expected a string"), nullptr;
        if (!scope_.ids.emplace(v.get<std::string>(), node).second)
          return Fail(sub, "duplicate id \"" + v.get<std::string>() + "\""), nullptr;
      } else if (key == "name") {
        if (!v.is_string()) return Fail(sub, "expected a string"), nullptr;
        node->SetName(v.get<std::string>());
      } else if (key == "tag") {
        if (!v.is_string()) return Fail(sub, "expected a string"), nullptr;
        node->SetTag(v.get<std::string>());
      } else if (key == "layer") {
        if (!v.is_string()) return Fail(sub, "expected a layer name"), nullptr;
        const int layer = Layers::Define(v.get<std::string>());
        if (layer < 0) return Fail(sub, "too many layers"), nullptr;
        node->SetLayer(layer);
      } else if (key == "active" || key == "surviveLoads") {
        if (!v.is_boolean()) return Fail(sub, "expected true or false"), nullptr;
        if (key == "active")
          node->SetActive(v.get<bool>());
        else
          node->SetSurviveSceneLoads(v.get<bool>());
      } else if (key == "hidden") {
        if (!v.is_boolean()) return Fail(sub, "expected true or false"), nullptr;
        node->SetHideFlags(v.get<bool>() ? HideFlags::HideInHierarchy : HideFlags::None);
      } else if (key == "position" || key == "scale") {
        Vec3 p;
        if (!ReadVec3(v, p)) return Fail(sub, "expected [x, y, z]"), nullptr;
        if (key == "position")
          node->SetLocalPosition(p);
        else
          node->SetLocalScale(p);
      } else if (key == "rotation") {
        Vec3 e;
        if (!ReadVec3(v, e)) return Fail(sub, "expected Euler angles [x, y, z]"), nullptr;
        node->SetLocalRotation(Quat::Euler(e));
      } else if (key == "components") {
        if (!v.is_array()) return Fail(sub, "expected an array"), nullptr;
        for (std::size_t i = 0; i < v.size(); ++i)
          if (!Component(v[i], *node, sub + "/" + std::to_string(i))) return nullptr;
      } else if (key == "children") {
        if (!v.is_array()) return Fail(sub, "expected an array"), nullptr;
        for (std::size_t i = 0; i < v.size(); ++i)
          if (!Node(v[i], node, sub + "/" + std::to_string(i))) return nullptr;
      } else {
        return Fail(sub, "unknown key \"" + key + "\""), nullptr;
      }
    }
    return node;
  }

  // Second pass: every component's fields, then the required-reference checks.
  bool Fields() {
    for (const auto& p : pending_) {
      const ClassInfo& cls = p.component->Class();
      void* self = cls.self(p.component);
      if (p.fields) {
        std::string why;
        if (!ReadFields(*p.fields, cls.fields, self, &scope_, p.path + "/fields", why))
          return Fail(why);
      }
      for (const auto& f : cls.fields.fields) {
        if (!f.Required() || !f.type->getRef) continue;
        if (!f.type->getRef(f.access(self)))
          return Fail(p.path + "/fields/" + f.name,
                      "required reference " + cls.name + "." + f.name + " is empty");
      }
    }
    return true;
  }

  const std::string& Error() const { return error_; }

 private:
  struct Pending {
    ::Component* component;
    const json* fields;
    std::string path;
  };

  bool Component(const json& j, SceneNode& node, const std::string& path) {
    if (!j.is_object()) return Fail(path, "expected a component object");
    auto cls = j.find("class");
    if (cls == j.end() || !cls->is_string()) return Fail(path + "/class", "expected a class name");
    const ClassInfo* info = ClassRegistry::Find(cls->get<std::string>());
    if (!info) return Fail(path + "/class", "unknown class \"" + cls->get<std::string>() + "\"");
    if (!info->create) return Fail(path + "/class", "class " + info->name + " cannot be created");
    const json* fields = nullptr;
    bool enabled = true;
    for (auto it = j.begin(); it != j.end(); ++it) {
      if (it.key() == "class") continue;
      if (it.key() == "fields") {
        if (!it->is_object()) return Fail(path + "/fields", "expected an object");
        fields = &*it;
      } else if (it.key() == "enabled") {
        if (!it->is_boolean()) return Fail(path + "/enabled", "expected true or false");
        enabled = it->get<bool>();
      } else {
        return Fail(path + "/" + it.key(), "unknown key \"" + it.key() + "\"");
      }
    }
    ::Component* c = node.AddComponentOfClass(*info);
    if (!c) return Fail(path + "/class", "class " + info->name + " cannot be created");
    c->SetEnabled(enabled);
    pending_.push_back({c, fields, path});
    return true;
  }

  static bool ReadVec3(const json& v, Vec3& out) {
    if (!v.is_array() || v.size() != 3) return false;
    float f[3];
    for (int i = 0; i < 3; ++i) {
      if (!v[i].is_number()) return false;
      const double d = v[i].get<double>();
      if (!std::isfinite(d)) return false;
      f[i] = static_cast<float>(d);
    }
    out = {f[0], f[1], f[2]};
    return true;
  }

  bool Fail(const std::string& path, const std::string& what) {
    return Fail((path.empty() ? std::string("/") : path) + ": " + what);
  }
  bool Fail(const std::string& pathAndWhat) {
    if (error_.empty()) error_ = file_ + ": " + pathAndWhat;
    return false;
  }

  SceneBuilder& builder_;
  std::string file_;
  Scope scope_;
  std::vector<Pending> pending_;
  std::string error_;
};

bool Parse(const std::string& text, const std::string& file, json& out, std::string& error) {
  try {
    out = json::parse(text);
    return true;
  } catch (const json::parse_error& e) {
    error = file + ": /: malformed JSON at byte " + std::to_string(e.byte);
    return false;
  }
}

}  // namespace

std::filesystem::path AssetFile(const std::string& assetPath) {
  Engine* e = Engine::Current();
  const std::filesystem::path root = e ? e->AssetsDir() : std::filesystem::path("assets");
  return root / (assetPath + ".json");
}

bool ReadTextFile(const std::filesystem::path& file, std::string& out) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  std::ostringstream ss;
  ss << in.rdbuf();
  if (in.bad()) return false;
  out = ss.str();
  return true;
}

bool ReadSceneText(SceneBuilder& builder, const std::string& text, const std::string& file,
                   std::string& error) {
  json j;
  if (!Parse(text, file, j, error)) return false;
  if (!j.is_object()) {
    error = file + ": /: expected an object with \"nodes\"";
    return false;
  }
  for (auto it = j.begin(); it != j.end(); ++it)
    if (it.key() != "nodes") {
      error = file + ": /" + it.key() + ": unknown key \"" + it.key() + "\"";
      return false;
    }
  auto nodes = j.find("nodes");
  if (nodes == j.end() || !nodes->is_array()) {
    error = file + ": /nodes: expected an array of nodes";
    return false;
  }
  Reader reader(builder, file);
  bool ok = true;
  for (std::size_t i = 0; ok && i < nodes->size(); ++i)
    ok = reader.Node((*nodes)[i], nullptr, "/nodes/" + std::to_string(i)) != nullptr;
  if (ok) ok = reader.Fields();
  if (!ok) {
    error = reader.Error();
    builder.Clear();
  }
  return ok;
}

bool ReadSceneFile(SceneBuilder& builder, const std::string& assetPath, std::string& error) {
  const auto file = AssetFile(assetPath);
  std::string text;
  if (!ReadTextFile(file, text)) {
    error = file.string() + ": cannot be read";
    return false;
  }
  return ReadSceneText(builder, text, file.string(), error);
}

namespace detail {

SceneNode* ReadNodeTree(SceneBuilder& builder, const json& node, SceneNode* parent,
                        const std::string& file, const std::string& path, std::string& error) {
  Reader reader(builder, file);
  SceneNode* root = reader.Node(node, parent, path);
  if (root && reader.Fields()) return root;
  error = reader.Error();
  return nullptr;
}

}  // namespace detail
