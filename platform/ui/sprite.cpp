/*
 * Turns an asset path into a shared Sprite that holds only the path: the image file is checked for
 * existence but never opened, and a cache hit skips even that check.
 */
#include "platform/ui/sprite.h"

#include <filesystem>

#include "platform/scene/asset_file.h"
#include "platform/scene/engine.h"

std::shared_ptr<const Sprite> Sprite::LoadAsset(const std::string& path, std::string& error) {
  std::filesystem::path file;
  if (!AssetFile(path, ".png", file, error)) return nullptr;
  Engine* e = Engine::Current();
  const std::string key = "sprite:" + path;
  if (e)
    if (auto cached = e->CachedAsset(key)) return std::static_pointer_cast<const Sprite>(cached);
  // With an error code, a failing file query returns false instead of throwing, and so ends as
  // "not found".
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) {
    error = "sprite \"" + path + "\" not found (" + file.string() + ")";
    return nullptr;
  }
  auto sprite = std::make_shared<Sprite>(Sprite{path});
  if (e) e->CacheAsset(key, sprite);
  return sprite;
}
