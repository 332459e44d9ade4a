#include "host/png_out.h"

#include <png.h>

#include <cstring>

namespace host {

bool write_png(const std::string& path, const mach::Frame& frame, std::string& error) {
  size_t need = static_cast<size_t>(frame.width) * static_cast<size_t>(frame.height) * 3;
  if (frame.width <= 0 || frame.height <= 0 || frame.rgb.size() < need) {
    error = "no picture to write";
    return false;
  }
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(frame.width);
  image.height = static_cast<png_uint_32>(frame.height);
  image.format = PNG_FORMAT_RGB;
  if (!png_image_write_to_file(&image, path.c_str(), 0, frame.rgb.data(), frame.width * 3, nullptr)) {
    error = image.message;
    png_image_free(&image);
    return false;
  }
  return true;
}

}  // namespace host
