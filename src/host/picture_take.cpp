// The picture just shown, taken for --picture-png at its own size and with
// its own colours: from the screen, or from the rows its reader delivered.
#include "host/picture_take.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "machine/adapters.h"
#include "machine/frame.h"

namespace host {

// The picture just drawn, taken from the screen at its own size.
// In a 256 or 16-colour mode: an indexed picture of its pixel values, with
// as many of the 8-bit colours the program noted for them as the highest
// value used needs. (The DAC keeps only 6 bits of each colour, and without
// a DAC the palette registers hold the nearest EGA colours; the noted ones
// are the file's. A file's 6-bit values are widened as the screen widens
// them; a grey picture's pixel values are its grey levels.)
// In a 24 or 32-bit mode: its samples as they are.
// Colours that would not be the file's own (true colour reduced to a
// palette, a 15 or 16-bit mode) are refused, saying why. Pixels of a local
// colour map shown by the nearest colour of the screen are written as
// shown, and `note` says so.
bool screen_picture(const std::string& picture, const std::string& colours, PictureImage& out, std::string& why,
                    std::string& note) {
  long width = 0, height = 0, shown_width = 0, shown_height = 0;
  int margin_x = 0, margin_y = 0, reduced = 0, palette_kind = 0, used = 0;
  if (std::sscanf(picture.c_str(), "%ld %ld %ld %ld", &width, &height, &shown_width, &shown_height) != 4 ||
      std::sscanf(colours.c_str(), "%d %d %d %d %n", &margin_x, &margin_y, &reduced, &palette_kind, &used) != 4 ||
      shown_width <= 0 || shown_height <= 0 || margin_x < 0 || margin_y < 0) {
    why = "no picture was shown";
    return false;
  }
  out.width = int(shown_width);
  out.height = int(shown_height);
  mach::IndexFrame screen;
  if (mach::video_index_scanout(screen)) {
    if (reduced == 1) {
      why = "true colour larger than the largest 24-bit mode, reduced to a palette";
      return false;
    }
    if (reduced == 2)
      note = "some pixels of the local colour maps have the nearest of the screen's colours, not their own";
    if (margin_x + out.width > screen.width || margin_y + out.height > screen.height) {
      why = "the picture lies beyond the screen";
      return false;
    }
    out.pixels.resize(size_t(out.width) * out.height);
    uint8_t highest = 0;
    for (int y = 0; y < out.height; ++y) {
      const uint8_t* row = &screen.index[size_t(margin_y + y) * screen.width + margin_x];
      std::copy(row, row + out.width, &out.pixels[size_t(y) * out.width]);
      for (int x = 0; x < out.width; ++x) highest = std::max(highest, row[x]);
    }
    out.palette.resize(3 * (size_t(highest) + 1));
    const char* hex = colours.c_str() + used;
    if (std::strlen(hex) < 768 * 2) {
      why = "no colours were noted for the picture";
      return false;
    }
    for (size_t i = 0; i < out.palette.size(); ++i) {
      auto digit = [](char c) { return c <= '9' ? c - '0' : c - 'A' + 10; };
      const uint8_t v = uint8_t(digit(hex[2 * i]) << 4 | digit(hex[2 * i + 1]));
      // A 6-bit value over the whole 8-bit range, as the screen shows it;
      // a grey level as itself.
      out.palette[i] = palette_kind == 1 ? uint8_t(v | v >> 6) : palette_kind == 2 ? uint8_t(i / 3) : v;
    }
    return true;
  }
  if (!mach::video_true_colour()) {
    why = "the screen's mode does not hold the picture's own colours";
    return false;
  }
  static mach::Frame frame;
  mach::video_scanout(frame);
  if (margin_x + out.width > frame.width || margin_y + out.height > frame.height) {
    why = "the picture lies beyond the screen";
    return false;
  }
  out.pixels.resize(size_t(out.width) * out.height * 3);
  for (int y = 0; y < out.height; ++y) {
    const uint8_t* row = &frame.rgb[(size_t(margin_y + y) * frame.width + margin_x) * 3];
    std::copy(row, row + size_t(out.width) * 3, &out.pixels[size_t(y) * out.width * 3]);
  }
  return true;
}

// One decoded row of a true-colour picture, kept at its place in a picture
// of the decoder's size, whatever the screen made of it.
void keep_picture_row(PictureImage& k, int width, int height, int x, int y, const uint8_t* rgb, int count) {
  if (width <= 0 || height <= 0) return;
  if (k.width != width || k.height != height) {
    k.width = width;
    k.height = height;
    k.pixels.assign(size_t(width) * size_t(height) * 3, 0);
  }
  if (y < 0 || y >= height || x < 0 || x >= width || count <= 0) return;
  count = std::min(count, width - x);
  std::memcpy(&k.pixels[(size_t(y) * size_t(width) + size_t(x)) * 3], rgb, size_t(count) * 3);
}

// The kept rows of the picture just shown, at the size the picture note
// says was shown (taken: they are not kept twice); false when no rows of
// this picture were kept.
bool kept_picture(PictureImage& k, const std::string& picture, PictureImage& out) {
  long width = 0, height = 0, shown_width = 0, shown_height = 0;
  if (std::sscanf(picture.c_str(), "%ld %ld %ld %ld", &width, &height, &shown_width, &shown_height) != 4 ||
      k.pixels.empty() || k.width != width || k.height != height || shown_width <= 0 || shown_height <= 0 ||
      shown_width > width || shown_height > height)
    return false;
  out.width = int(shown_width);
  out.height = int(shown_height);
  out.palette.clear();
  if (out.width == k.width && out.height == k.height) {
    out.pixels.swap(k.pixels);
    return true;
  }
  out.pixels.resize(size_t(out.width) * size_t(out.height) * 3);
  for (int y = 0; y < out.height; ++y)
    std::memcpy(&out.pixels[size_t(y) * size_t(out.width) * 3], &k.pixels[size_t(y) * size_t(k.width) * 3],
                size_t(out.width) * 3);
  return true;
}

}  // namespace host
