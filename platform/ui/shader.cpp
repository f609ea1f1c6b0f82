/*
 * Keeps one table of shaders for the whole process, filled with the built-in names on first use.
 * Find and Register work on that table, and a ShaderRef is just a pointer into it.
 */
#include "platform/ui/shader.h"

#include <map>
#include <memory>

namespace {
// The transparent comparator lets a string_view be looked up without building a string.
std::map<std::string, std::unique_ptr<Shader>, std::less<>>& Shaders() {
  // Leaked on purpose: references stay valid for the whole process.
  static auto* shaders = [] {
    auto* m = new std::map<std::string, std::unique_ptr<Shader>, std::less<>>();
    for (const char* name : {"Standard", "Unlit/Color", "Sprites/Default", "UI/Default",
                             "Velmo/Sprites/LinearAlphaGradient", "Velmo/Sprites/LinearGradient",
                             "Velmo/Sprites/RadialAlphaGradient"})
      m->emplace(name, std::make_unique<Shader>(Shader{name}));
    return m;
  }();
  return *shaders;
}
}  // namespace

ShaderRef ShaderRef::Find(std::string_view name) {
  auto& shaders = Shaders();
  auto it = shaders.find(name);
  return it == shaders.end() ? ShaderRef() : ShaderRef(it->second.get());
}

void ShaderRef::Register(std::string_view name) {
  auto& shaders = Shaders();
  // An existing entry is left alone, so references handed out earlier still equal those found
  // later, as equality compares pointers.
  if (shaders.find(name) == shaders.end())
    shaders.emplace(std::string(name), std::make_unique<Shader>(Shader{std::string(name)}));
}

const std::string& ShaderRef::Name() const {
  // Static because the function returns a reference, which must outlive the call.
  static const std::string empty;
  return shader_ ? shader_->name : empty;
}
