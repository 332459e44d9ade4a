// The web page is built without libpng: the page reads its screen with
// pixels() instead of screenshots, and a PNG asked for is refused.
#include "host/png_out.h"

namespace host {

bool write_png(const std::string&, const mach::Frame&, std::string& error) {
  error = "the web page writes no PNG files";
  return false;
}

bool write_picture_png(const std::string&, const PictureImage&, std::string& error) {
  error = "the web page writes no PNG files";
  return false;
}

}  // namespace host
