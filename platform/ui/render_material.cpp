#include "platform/ui/render_material.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/scene/engine.h"
#include "platform/scene/scene_file.h"

void RenderMaterial::Touch(const std::string& name) {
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
  Engine* e = Engine::Current();
  const std::string key = "material:" + path;
  if (e)
    if (auto cached = e->CachedAsset(key))
      return std::static_pointer_cast<const RenderMaterial>(cached);
  const auto file = AssetFile(path + ".material.json");
  std::string text;
  if (!ReadTextFile(file, text)) {
    error = "material \"" + path + "\" not found (" + file.string() + ")";
    return nullptr;
  }
  const auto json = nlohmann::json::parse(text, nullptr, false);
  if (json.is_discarded() || !json.is_object()) {
    error = file.string() + ": not a JSON object";
    return nullptr;
  }
  auto material = std::make_shared<RenderMaterial>();
  if (auto it = json.find("shader"); it != json.end()) {
    if (!it->is_string() || !(material->shader_ = ShaderRef::Find(it->get<std::string>()))) {
      error = file.string() + ": shader: unknown shader";
      return nullptr;
    }
  }
  if (auto it = json.find("color"); it != json.end()) {
    if (!it->is_array() || it->size() != 4) {
      error = file.string() + ": color: expected [r, g, b, a]";
      return nullptr;
    }
    for (const auto& c : *it)
      if (!c.is_number()) {
        error = file.string() + ": color: expected numbers";
        return nullptr;
      }
    material->color = Color((*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>(),
                            (*it)[3].get<float>());
  }
  if (e) e->CacheAsset(key, material);
  return material;
}
