#pragma once
// Shaders known by name. The renderer of the front end draws them; the engine only names them.
// The built-in shaders and the three gradient shaders are registered from the start.

#include <string>
#include <string_view>

// One named shader.
struct Shader {
  std::string name;
};

// A shader looked up by name; empty when no shader has that name.
class ShaderRef {
 public:
  ShaderRef() = default;

  // The shader registered under `name`, or an empty reference.
  static ShaderRef Find(std::string_view name);
  // Makes a shader known under `name` (no effect when it is known already).
  static void Register(std::string_view name);

  // The shader, or nullptr for an empty reference.
  const Shader* Get() const { return shader_; }
  bool IsEmpty() const { return shader_ == nullptr; }
  explicit operator bool() const { return shader_ != nullptr; }
  // The shader's name, empty for an empty reference.
  const std::string& Name() const;
  // Two references are equal when they name the same shader (or are both empty).
  friend bool operator==(const ShaderRef&, const ShaderRef&) = default;

 private:
  explicit ShaderRef(const Shader* shader) : shader_(shader) {}
  const Shader* shader_ = nullptr;
};
