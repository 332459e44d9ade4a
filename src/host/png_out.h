// Screenshots: the visible screen as an 8-bit RGB PNG.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "machine/video.h"

namespace host {

// Writes `frame` (row-major RGB) to `path`; false, with `error` set, when the
// frame is empty or the file cannot be written.
bool write_png(const std::string& path, const mach::Frame& frame, std::string& error);

// A picture kept for an archive: one byte a pixel indexing `palette` (RGB
// entries, at most 256), or, with the palette empty, three bytes a pixel RGB.
struct PictureImage {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;
  std::vector<uint8_t> palette;
};

// Writes an indexed PNG of the fewest bits a pixel the palette needs (1, 2,
// 4 or 8), or an RGB PNG; false, with `error` set, as write_png.
bool write_picture_png(const std::string& path, const PictureImage& picture, std::string& error);

}  // namespace host
