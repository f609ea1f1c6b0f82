/*
 * Stores shader properties by name in one map per type and builds shared materials from JSON
 * files. The setters go through Touch, which keeps a single list of names across the three maps.
 * LoadAsset asks the current engine's cache first, then reads and checks the file, and caches the
 * material only once it is complete.
 */
#include "platform/ui/render_material.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/scene/asset_file.h"
#include "platform/scene/engine.h"
#include "platform/scene/field_json.h"

void RenderMaterial::Touch(const std::string& name) {
  // A name is added once, so setting it again keeps its first place. A name set both as an integer
  // and as a float array has a value in each map but one entry here.
  if (std::find(order_.begin(), order_.end(), name) == order_.end()) order_.push_back(name);
}

void RenderMaterial::SetColorArray(const std::string& name, std::vector<Color> values) {
  Touch(name);
  colorArrays_[name] = std::move(values);
}

void RenderMaterial::SetFloatArray(const std::string& name, std::vector<float> values) {
  Touch(name);
  floatArrays_[name] = std::move(values);
}

void RenderMaterial::SetInt(const std::string& name, int value) {
  Touch(name);
  ints_[name] = value;
}

const std::vector<Color>* RenderMaterial::GetColorArray(const std::string& name) const {
  auto it = colorArrays_.find(name);
  return it == colorArrays_.end() ? nullptr : &it->second;
}

const std::vector<float>* RenderMaterial::GetFloatArray(const std::string& name) const {
  auto it = floatArrays_.find(name);
  return it == floatArrays_.end() ? nullptr : &it->second;
}

const int* RenderMaterial::GetInt(const std::string& name) const {
  auto it = ints_.find(name);
  return it == ints_.end() ? nullptr : &it->second;
}

std::shared_ptr<const RenderMaterial> RenderMaterial::LoadAsset(const std::string& path,
                                                                std::string& error) {
  std::filesystem::path file;
  if (!AssetFile(path, ".material.json", file, error)) return nullptr;
  Engine* e = Engine::Current();
  // The prefix keeps a material apart from a sprite with the same path, which matters because a
  // cached entry is cast without a type check.
  const std::string key = "material:" + path;
  // A hit returns before the file is read, so later edits to the file don't show while the entry
  // is cached. With no current engine, each call reads the file and builds a new material.
  if (e)
    if (auto cached = e->CachedAsset(key))
      return std::static_pointer_cast<const RenderMaterial>(cached);
  nlohmann::json json;
  std::string why;
  if (!ReadAssetJson(file, json, why)) {
    error = "material \"" + path + "\": " + why;
    return nullptr;
  }
  const std::string where = file.string() + ": ";
  if (!json.is_object()) {
    error = where + "/: expected an object";
    return nullptr;
  }
  auto material = std::make_shared<RenderMaterial>();
  if (auto it = json.find("shader"); it != json.end()) {
    // The assignment inside the condition stores the shader and tests it at once: a name that
    // isn't registered gives an empty reference and fails the load. Leaving the key out is allowed
    // and keeps the shader empty.
    if (!it->is_string() || !(material->shader_ = ShaderRef::Find(it->get<std::string>()))) {
      error = where + "/shader: unknown shader";
      return nullptr;
    }
  }
  if (auto it = json.find("color"); it != json.end()) {
    float c[4];
    bool ok = it->is_array() && it->size() == 4;
    // The loop stops at the first bad element, so c is read further down only when all four
    // numbers were filled in.
    for (std::size_t i = 0; ok && i < 4; ++i) ok = ReadJsonFloat((*it)[i], c[i]);
    if (!ok) {
      error = where + "/color: expected [r, g, b, a], numbers a float holds";
      return nullptr;
    }
    material->color = Color(c[0], c[1], c[2], c[3]);
  }
  // Failed loads return before this point, so they are never cached and the next call tries the
  // file again.
  if (e) e->CacheAsset(key, material);
  return material;
}
