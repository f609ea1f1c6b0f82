#pragma once
// A material: a shader with its properties (main colour, named colour arrays, float arrays and
// integers). Shared materials are assets (assets/<path>.material.json); renderers that change
// a material for themselves work on their own copy.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/color.h"
#include "platform/scene/field_table.h"
#include "platform/ui/shader.h"

class RenderMaterial {
 public:
  // A material of `shader` (which may be empty) with a white main colour.
  explicit RenderMaterial(ShaderRef shader = {}) : shader_(shader) {}

  // The shader the material was made from (may be empty).
  const ShaderRef& GetShader() const { return shader_; }

  // Main colour ("_Color").
  Color color = Color::White();

  // Named properties of the shader.
  void SetColorArray(const std::string& name, std::vector<Color> values);
  void SetFloatArray(const std::string& name, std::vector<float> values);
  void SetInt(const std::string& name, int value);
  // The property, or nullptr when it was never set.
  const std::vector<Color>* GetColorArray(const std::string& name) const;
  const std::vector<float>* GetFloatArray(const std::string& name) const;
  const int* GetInt(const std::string& name) const;
  // Names of the properties in the order they were first set.
  const std::vector<std::string>& PropertyOrder() const { return order_; }

  // The shared material at `path` (assets/<path>.material.json: {"shader": name, "color":
  // [r, g, b, a]}); fails with an error naming the file on a file that cannot be read, bad JSON,
  // an unknown shader or a colour that is not four floats.
  static std::shared_ptr<const RenderMaterial> LoadAsset(const std::string& path,
                                                         std::string& error);

 private:
  void Touch(const std::string& name);

  ShaderRef shader_;
  std::map<std::string, std::vector<Color>> colorArrays_;
  std::map<std::string, std::vector<float>> floatArrays_;
  std::map<std::string, int> ints_;
  std::vector<std::string> order_;
};

// A material asset referenced from a scene field.
using MaterialRef = AssetRef<RenderMaterial>;
