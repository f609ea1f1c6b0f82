/*
 * Turns scene and template JSON into nodes held by a SceneBuilder, and reports the first failure
 * as file, JSON path and reason. A Reader handles one file: Node() creates the tree and queues its
 * components, and Fields() must follow once all nodes exist, since references are looked up by id.
 * A node that names a template goes through NodeTemplate, which comes back here via ReadNodeTree
 * with a Reader of its own. The LoadScope objects of such nested reads share the outermost one's
 * state: depth, node count, chain of templates and first failure.
 */
#include "platform/scene/scene_file.h"

#include <nlohmann/json.hpp>
#include <unordered_map>

#include "platform/scene/asset_file.h"
#include "platform/scene/class_info.h"
#include "platform/scene/engine.h"
#include "platform/scene/field_json.h"
#include "platform/scene/layers.h"
#include "platform/scene/node_template.h"
#include "platform/scene/scene_builder.h"
#include "platform/scene/scene_file_internal.h"

using nlohmann::json;

// Each node level takes two JSON levels, the node object and the "children" array around it, hence
// the factor of 2.
static_assert(2 * kMaxNodeDepth + 32 < kMaxAssetJsonDepth,
              "a file as deep as the node limit must reach the reader, which names the node");

namespace {

// The innermost load scope alive; scopes live on the stack of the load, strictly nested.
detail::LoadScope* innermostLoad = nullptr;

// Ids are known within one Reader only, so a template and the file using it may repeat each
// other's ids without clashing. An id put on a node that names a template stands for the
// template's root.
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
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  SceneNode* Node(const json& j, SceneNode* parent, const std::string& path) {
    if (!j.is_object()) return Fail(path, "expected a node object"), nullptr;
    // Held until this node's children are read, so the depth counts the nodes open above it,
    // across template files too.
    const detail::LoadScope::Level level(load_);
    if (!level.Entered())
      return Fail(path, "nodes nest deeper than " + std::to_string(kMaxNodeDepth) + " levels"),
             nullptr;
    // A template's tree is complete before the other keys apply, so they override its root's name,
    // pose or flags, while "children" are appended to those it has.
    SceneNode* node = NewNode(j, parent, path);
    if (!node) return nullptr;
    for (auto it = j.begin(); it != j.end(); ++it)
      if (!Key(it.key(), *it, *node, path)) return nullptr;
    return node;
  }

  // Second pass: every component's fields and its required references and assets, then the
  // classes' own checks of what they loaded, once everything the file refers to is read.
  bool Fields() {
    for (const auto& p : pending_) {
      const ClassInfo& cls = p.component->Class();
      void* self = cls.self(p.component);
      if (p.fields) {
        std::string why;
        if (!ReadFields(*p.fields, cls.fields, self, &scope_, p.path + "/fields", why))
          return Fail(why);
      }
      // Runs even for a component without a "fields" object, so that leaving the object out still
      // reports an empty required field.
      for (const auto& f : cls.fields.fields) {
        if (!f.Required()) continue;
        if (f.type->getRef && !f.type->getRef(f.access(self)))
          return Fail(p.path + "/fields/" + f.name,
                      "required reference " + cls.name + "." + f.name + " is empty");
        if (f.type->getAssetPath && f.type->getAssetPath(f.access(self)).empty())
          return Fail(p.path + "/fields/" + f.name,
                      "required asset " + cls.name + "." + f.name + " is empty");
      }
    }
    // A separate loop, since a check may look at other components: by now every component of this
    // file has its fields, and those of nested templates were read by their own Readers during
    // Node().
    for (const auto& p : pending_) {
      const ClassInfo& cls = p.component->Class();
      if (!cls.checkLoaded) continue;
      LoadCheck check;
      cls.checkLoaded(p.component, check);
      if (check.Failed())
        return Fail(p.path + (check.FieldPath().empty() ? "" : "/fields/" + check.FieldPath()),
                    check.What());
    }
    return true;
  }

  const std::string& Error() const { return error_; }

 private:
  // `fields` points into the JSON, or is null when the component has none, so the document must
  // stay alive and unchanged until Fields() is done. The `::` is needed because the Reader method
  // Component hides the class name.
  struct Pending {
    ::Component* component;
    const json* fields;
    std::string path;
  };

  // The node of a node object: a plain new node, or the root of the template it names.
  SceneNode* NewNode(const json& j, SceneNode* parent, const std::string& path) {
    auto t = j.find("template");
    if (t == j.end()) {
      // A template's root is not counted here, because the nested Reader counts it when it reaches
      // this same line.
      if (!load_.TakeNode())
        return Fail(path, "the load builds more than " + std::to_string(kMaxLoadNodes) + " nodes"),
               nullptr;
      return &builder_.AddNode("Node", parent);
    }
    if (!t->is_string()) return Fail(path + "/template", "expected an asset path"), nullptr;
    std::string why;
    auto tpl = NodeTemplate::LoadAsset(t->get<std::string>(), why);
    SceneNode* node = tpl ? tpl->BuildInto(builder_, parent, why) : nullptr;
    if (!node) return Fail(path + "/template", why), nullptr;
    return node;
  }

  // One key of a node object.
  bool Key(const std::string& key, const json& v, SceneNode& node, const std::string& path) {
    if (key == "template") return true;
    if (key == "id") return Id(v, node, path + "/id");
    if (key == "name" || key == "tag" || key == "layer") return Text(key, v, node, path);
    if (key == "active" || key == "surviveLoads" || key == "hidden")
      return Flag(key, v, node, path);
    if (key == "position" || key == "scale" || key == "rotation") return Pose(key, v, node, path);
    if (key == "components") return Components(v, node, path + "/components");
    if (key == "children") return Children(v, node, path + "/children");
    return Fail(path + "/" + key, "unknown key \"" + key + "\"");
  }

  bool Id(const json& v, SceneNode& node, const std::string& path) {
    if (!v.is_string()) return Fail(path, "expected a string");
    const auto& id = v.get_ref<const std::string&>();
    // emplace leaves an existing entry alone and reports false, so a repeated id fails instead of
    // redirecting references.
    if (!scope_.ids.emplace(id, &node).second) return Fail(path, "duplicate id \"" + id + "\"");
    return true;
  }

  bool Text(const std::string& key, const json& v, SceneNode& node, const std::string& path) {
    if (!v.is_string())
      return Fail(path + "/" + key, key == "layer" ? "expected a layer name" : "expected a string");
    const auto& text = v.get_ref<const std::string&>();
    if (key == "name") {
      node.SetName(text);
    } else if (key == "tag") {
      node.SetTag(text);
    } else {
      // A new name enters the engine's table at once; if the load fails, the outermost LoadScope
      // removes it again.
      const int layer = Layers::Define(text);
      if (layer < 0) return Fail(path + "/" + key, "too many layers");
      node.SetLayer(layer);
    }
    return true;
  }

  bool Flag(const std::string& key, const json& v, SceneNode& node, const std::string& path) {
    if (!v.is_boolean()) return Fail(path + "/" + key, "expected true or false");
    const bool on = v.get<bool>();
    if (key == "active")
      node.SetActive(on);
    else if (key == "surviveLoads")
      node.SetSurviveSceneLoads(on);
    else
      node.SetHideFlags(on ? HideFlags::HideInHierarchy : HideFlags::None);
    return true;
  }

  bool Pose(const std::string& key, const json& v, SceneNode& node, const std::string& path) {
    Vec3 p;
    if (!ReadVec3(v, p))
      return Fail(path + "/" + key,
                  key == "rotation" ? "expected Euler angles [x, y, z]" : "expected [x, y, z]");
    if (key == "position")
      node.SetLocalPosition(p);
    else if (key == "scale")
      node.SetLocalScale(p);
    else
      node.SetLocalRotation(Quat::Euler(p));
    return true;
  }

  bool Components(const json& v, SceneNode& node, const std::string& path) {
    if (!v.is_array()) return Fail(path, "expected an array");
    for (std::size_t i = 0; i < v.size(); ++i)
      if (!Component(v[i], node, path + "/" + std::to_string(i))) return false;
    return true;
  }

  bool Children(const json& v, SceneNode& node, const std::string& path) {
    if (!v.is_array()) return Fail(path, "expected an array");
    // The cap keeps a huge array from reserving memory for nodes that TakeNode would refuse
    // anyway.
    builder_.ReserveChildren(node, std::min(v.size(), kMaxLoadNodes));
    for (std::size_t i = 0; i < v.size(); ++i)
      if (!Node(v[i], &node, path + "/" + std::to_string(i))) return false;
    return true;
  }

  bool Component(const json& j, SceneNode& node, const std::string& path) {
    if (!j.is_object()) return Fail(path, "expected a component object");
    auto cls = j.find("class");
    if (cls == j.end() || !cls->is_string()) return Fail(path + "/class", "expected a class name");
    const ClassInfo* info = ClassRegistry::Find(cls->get<std::string>());
    if (!info) return Fail(path + "/class", "unknown class \"" + cls->get<std::string>() + "\"");
    if (!info->create) return Fail(path + "/class", "class " + info->name + " cannot be created");
    const json* fields = nullptr;
    bool enabled = true;
    // All keys are checked before the component is created, so a bad key leaves no half-configured
    // component on the node.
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
    float f[3];
    if (!v.is_array() || v.size() != 3) return false;
    for (int i = 0; i < 3; ++i)
      if (!ReadJsonFloat(v[i], f[i])) return false;
    out = {f[0], f[1], f[2]};
    return true;
  }

  bool Fail(const std::string& path, const std::string& what) {
    return Fail((path.empty() ? std::string("/") : path) + ": " + what);
  }
  // Keeps the first failure: where in this file and what (for a failure inside a template the
  // file names, what comes back from it: the chain of templates down to the one that failed).
  bool Fail(const std::string& pathAndWhat) {
    // error_ keeps this file's first failure with the file name in front. The load keeps the first
    // one across nested files, which is the innermost, because it is recorded before the files
    // around it report theirs.
    if (error_.empty()) error_ = file_ + ": " + pathAndWhat;
    load_.RecordFailure(pathAndWhat);
    return false;
  }

  // Joins the load in progress (a template read inside a scene) or starts one.
  detail::LoadScope load_{detail::LoadScope::Kind::Build};
  const detail::LoadScope::Reading reading_{load_};
  SceneBuilder& builder_;
  std::string file_;
  Scope scope_;
  std::vector<Pending> pending_;
  std::string error_;
};

// Reads the "nodes" of a scene's JSON into `builder`; on failure clears it.
bool ReadScene(SceneBuilder& builder, const json& j, const std::string& file, std::string& error) {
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
    // Empties the whole builder, including roots that were in it before this call.
    builder.Clear();
  }
  return ok;
}

}  // namespace

bool ReadSceneText(SceneBuilder& builder, const std::string& text, const std::string& file,
                   std::string& error) {
  json j;
  return ParseAssetJson(text, file, j, error) && ReadScene(builder, j, file, error);
}

bool ReadSceneFile(SceneBuilder& builder, const std::string& assetPath, std::string& error) {
  json j;
  std::filesystem::path file;
  return AssetFile(assetPath, ".json", file, error) && ReadAssetJson(file, j, error) &&
         ReadScene(builder, j, file.string(), error);
}

namespace detail {

namespace {

// Longest chain of templates an error shows whole; a longer one shows its ends.
constexpr std::size_t kChainShown = 7, kChainEnds = 3;

// `"A" > "B" > "C"` from `chain[from]` on; past kChainShown, the first and last kChainEnds
// with the count of the others between them.
std::string ChainText(const std::vector<std::string>& chain, std::size_t from) {
  const std::size_t count = chain.size() - from;
  std::string out;
  auto add = [&](const std::string& part) { out += (out.empty() ? "" : " > ") + part; };
  for (std::size_t i = from; i < chain.size(); ++i) {
    const std::size_t at = i - from;
    if (count > kChainShown && at == kChainEnds) {
      add("(" + std::to_string(count - 2 * kChainEnds) + " more)");
      // With 10 names and `from` 0, three are shown, "(4 more)" stands for the next four, and i
      // becomes 6, so the loop goes on at 7 and shows the last three.
      i = chain.size() - kChainEnds - 1;
      continue;
    }
    add("\"" + chain[i] + "\"");
  }
  return out;
}

}  // namespace

// Only the outermost scope uses its own_ state; a nested one points to that same state, so limits
// and failure hold for the whole load. The layer count is noted just once, at the outermost scope,
// as the point to return to on failure.
LoadScope::LoadScope(Kind kind)
    : state_(innermostLoad ? innermostLoad->state_ : &own_),
      outer_(innermostLoad),
      kind_(kind),
      nodesAtStart_(state_->nodes) {
  innermostLoad = this;
  if (Engine* engine = outer_ ? nullptr : Engine::Current())
    own_.layersAtStart = engine->LayerNames().Count();
}

LoadScope::~LoadScope() {
  // A check's nodes are dropped, so they must not use up the limit: if 100 nodes were counted and
  // the check built 50, the count goes from 150 back to 100.
  if (kind_ == Kind::Check) state_->nodes = nodesAtStart_;
  innermostLoad = outer_;
  // A nested scope leaves the layers to the outermost one, which knows the count from before the
  // load.
  if (Engine* engine = outer_ || !own_.failed ? nullptr : Engine::Current())
    engine->LayerNames().Truncate(own_.layersAtStart);
}

bool LoadScope::TakeNode() {
  if (state_->nodes >= kMaxLoadNodes) return false;
  ++state_->nodes;
  return true;
}

// Copies the chain of templates being built, because the Building objects pop their names as the
// failure travels outwards.
void LoadScope::RecordFailure(const std::string& pathAndWhat) {
  if (state_->failed) return;
  state_->failed = true;
  state_->failedIn = state_->templates;
  state_->failure = pathAndWhat;
}

// At the limit the depth is left as it is, and entered_ tells the destructor not to lower it.
LoadScope::Level::Level(LoadScope& scope)
    : scope_(scope), entered_(scope.state_->depth < kMaxNodeDepth) {
  if (entered_) ++scope_.state_->depth;
}

LoadScope::Level::~Level() {
  if (entered_) --scope_.state_->depth;
}

LoadScope::Reading::Reading(LoadScope& scope) : scope_(scope) {
  ++scope_.state_->readers;
}

LoadScope::Reading::~Reading() {
  --scope_.state_->readers;
}

LoadScope::Building::Building(LoadScope& scope, const std::string& assetPath)
    : scope_(scope), index_(scope.state_->templates.size()) {
  scope_.state_->templates.push_back(assetPath);
}

LoadScope::Building::~Building() {
  scope_.state_->templates.pop_back();
}

std::string LoadScope::Building::Failure() const {
  const State& s = *scope_.state_;
  // Empty unless the recorded failure happened while this template stood at this place in the
  // chain; NodeTemplate::BuildInto then keeps the error ReadNodeTree gave it.
  if (!s.failed || s.failedIn.size() <= index_ || s.failedIn[index_] != s.templates[index_])
    return {};
  // Starts at this template: with C failing inside B inside A, B reports "B" > "C" and A replaces
  // that with "A" > "B" > "C", so messages do not pile up.
  return "template " + ChainText(s.failedIn, index_) + ": " + s.failure;
}

// Unlike in ReadScene, a failure leaves the partly built nodes in `builder`, which may also hold
// nodes of an outer file; the caller discards them by not committing.
SceneNode* ReadNodeTree(SceneBuilder& builder, const json& node, SceneNode* parent,
                        const std::string& file, const std::string& path, std::string& error) {
  Reader reader(builder, file);
  SceneNode* root = reader.Node(node, parent, path);
  if (root && reader.Fields()) return root;
  error = reader.Error();
  return nullptr;
}

}  // namespace detail
