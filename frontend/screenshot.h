#pragma once
// Saves the picture being drawn (the GL back buffer, before it is presented) as a PNG file.

#include <filesystem>
#include <string>

// Reads `width` x `height` pixels of the current GL context's back buffer and writes them to
// `file` as an RGB PNG, top row first, creating its folder; false with `error` when the file
// cannot be written.
bool SaveBackBufferPng(const std::filesystem::path& file, int width, int height,
                       std::string& error);

// A file name for a screenshot taken now in `folder`: bricklands-YYYYMMDD-HHMMSS.png, with -2,
// -3... when one of that name exists.
std::filesystem::path NewScreenshotPath(const std::filesystem::path& folder);
