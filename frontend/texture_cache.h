#pragma once
// GL textures of the sprite images (assets/<path>.png), loaded on first use and kept by asset
// path while the cache lives. An image that cannot be read (missing, not a PNG, over
// kMaxImageBytes or kMaxImageSide) logs one error and draws as a plain quad. Needs a current GL
// context.

#include <map>
#include <string>

struct Sprite;

class TextureCache {
 public:
  static constexpr std::size_t kMaxImageBytes = 8u << 20;
  static constexpr int kMaxImageSide = 4096;

  struct Texture {
    unsigned id = 0;  // 0: none (the image failed to load)
    int width = 0;
    int height = 0;
  };

  TextureCache() = default;
  ~TextureCache();
  TextureCache(const TextureCache&) = delete;
  TextureCache& operator=(const TextureCache&) = delete;

  // The texture of `sprite` (nullptr: none).
  const Texture& Of(const Sprite* sprite);
  // A 1x1 white texture, for quads without an image.
  unsigned White();

 private:
  std::map<std::string, Texture> textures_;
  unsigned white_ = 0;
};
