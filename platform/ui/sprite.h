#pragma once
// An image asset: assets/<path>.png, drawn by the front end.

#include <memory>
#include <string>

#include "platform/scene/field_table.h"

struct Sprite {
  std::string path;  // asset path without extension

  // The sprite at `path`; fails when assets/<path>.png does not exist.
  static std::shared_ptr<const Sprite> LoadAsset(const std::string& path, std::string& error);
};

using SpriteRef = AssetRef<Sprite>;
