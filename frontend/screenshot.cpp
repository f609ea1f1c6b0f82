/*
 * Copies the back buffer into memory, turns its rows over and writes them as a PNG; a second
 * function finds a free, time-stamped name for it. The two are independent: the caller passes the
 * name on. Saving must come before the buffers are swapped, while the picture is still in the back
 * buffer.
 */
#include "frontend/screenshot.h"

#include <epoxy/gl.h>
#include <stb_image_write.h>

#include <algorithm>
#include <ctime>
#include <system_error>
#include <vector>

bool SaveBackBufferPng(const std::filesystem::path& file, int width, int height,
                       std::string& error) {
  if (width < 1 || height < 1) {
    error =
        "nothing to save: the picture is " + std::to_string(width) + "x" + std::to_string(height);
    return false;
  }
  const auto w = static_cast<std::size_t>(width), h = static_cast<std::size_t>(height);
  std::vector<unsigned char> pixels(w * h * 3);
  // The default alignment of 4 pads rows: at width 5, 15 bytes would become 16 and the read would
  // run past the vector.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
  // GL's rows run bottom to top; a PNG's top to bottom.
  std::vector<unsigned char> flipped(pixels.size());
  for (std::size_t row = 0; row < h; ++row)
    std::copy_n(&pixels[(h - 1 - row) * w * 3], w * 3, &flipped[row * w * 3]);
  std::error_code ec;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  // A folder that already exists leaves ec clear.
  if (ec) {
    error = "cannot create " + file.parent_path().string() + ": " + ec.message();
    return false;
  }
  if (!stbi_write_png(file.string().c_str(), width, height, 3, flipped.data(), width * 3)) {
    error = "cannot write " + file.string();
    return false;
  }
  return true;
}

std::filesystem::path NewScreenshotPath(const std::filesystem::path& folder) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  std::filesystem::path file = folder / (std::string("bricklands-") + stamp + ".png");
  std::error_code ec;
  // The stamp counts whole seconds, so a second picture within one gets -2. A failed check returns
  // false and ends the search.
  for (int n = 2; std::filesystem::exists(file, ec); ++n)
    file = folder / (std::string("bricklands-") + stamp + "-" + std::to_string(n) + ".png");
  return file;
}
