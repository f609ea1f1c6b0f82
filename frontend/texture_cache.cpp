/*
 * Turns a sprite's asset path into a GL texture, once for each path. A lookup that misses reads
 * the file, checks its size, decodes it to RGBA and uploads it; the result goes into the map
 * whether or not this worked. The destructor deletes the textures, so the GL context must still be
 * current when the cache is destroyed.
 */
#include "frontend/texture_cache.h"

#include <epoxy/gl.h>
#include <stb_image.h>

#include <filesystem>

#include "platform/core/file_read.h"
#include "platform/core/log.h"
#include "platform/scene/asset_file.h"
#include "platform/ui/sprite.h"

namespace {

// Leaves the new texture bound to GL_TEXTURE_2D on the active unit, so callers bind their own
// texture after a lookup that may load.
unsigned Upload(const unsigned char* rgba, int width, int height) {
  GLuint id = 0;
  glGenTextures(1, &id);
  glBindTexture(GL_TEXTURE_2D, id);
  // The default minifying filter needs mipmaps; with just level 0 uploaded, the texture would be
  // incomplete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  return id;
}

// Reads the image of `assetPath`; false with `error` on a file that is missing, too large or no
// image.
bool Load(const std::string& assetPath, TextureCache::Texture& out, std::string& error) {
  std::filesystem::path file;
  if (!AssetFile(assetPath, ".png", file, error)) return false;
  std::string bytes;
  if (!ReadRegularFile(file, TextureCache::kMaxImageBytes, bytes, error)) return false;
  const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
  const int length = static_cast<int>(bytes.size());
  int w = 0, h = 0, channels = 0;
  // Reads the header alone, so that an oversized picture is refused before memory for its pixels
  // is allocated.
  if (!stbi_info_from_memory(data, length, &w, &h, &channels)) {
    error = file.string() + ": not an image (" + stbi_failure_reason() + ")";
    return false;
  }
  if (w > TextureCache::kMaxImageSide || h > TextureCache::kMaxImageSide) {
    error = file.string() + ": " + std::to_string(w) + "x" + std::to_string(h) +
            " pixels, more than " + std::to_string(TextureCache::kMaxImageSide) + " a side";
    return false;
  }
  // The last argument forces four channels, matching GL_RGBA in Upload; channels still receives
  // the file's own count.
  stbi_uc* rgba = stbi_load_from_memory(data, length, &w, &h, &channels, 4);
  if (!rgba) {
    error = file.string() + ": cannot be decoded (" + stbi_failure_reason() + ")";
    return false;
  }
  // glTexImage2D has copied the pixels by the time it returns, so they can be freed next.
  out = {Upload(rgba, w, h), w, h};
  stbi_image_free(rgba);
  return true;
}

}  // namespace

TextureCache::~TextureCache() {
  for (const auto& [path, texture] : textures_)
    if (texture.id) glDeleteTextures(1, &texture.id);
  if (white_) glDeleteTextures(1, &white_);
}

const TextureCache::Texture& TextureCache::Of(const Sprite* sprite) {
  static const Texture kNone;
  if (!sprite) return kNone;
  auto it = textures_.find(sprite->path);
  if (it != textures_.end()) return it->second;
  Texture texture;
  std::string error;
  if (!Load(sprite->path, texture, error))
    Log::Error("sprite \"" + sprite->path + "\" drawn without its image: " + error);
  // A failed load is stored too, with id 0, so it is neither retried nor logged again. Map
  // references survive later insertions.
  return textures_.emplace(sprite->path, texture).first->second;
}

unsigned TextureCache::White() {
  if (!white_) {
    const unsigned char pixel[4] = {255, 255, 255, 255};
    white_ = Upload(pixel, 1, 1);
  }
  return white_;
}
