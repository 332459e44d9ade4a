// The picture just shown, taken for --picture-png at its own size and with
// its own colours: from the screen, or from the rows its reader delivered.
#include "host/picture_take.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "machine/adapters.h"
#include "machine/frame.h"

namespace host {

namespace {

// The colours note: the picture's margins on the screen, the reduced flag,
// the palette's kind, then 256 entries of six hex digits.
struct ColoursNote {
  int margin_x = 0, margin_y = 0, reduced = 0, palette_kind = 0;
  const char* hex = nullptr;
};

bool read_colours_note(const std::string& colours, ColoursNote& n) {
  int used = 0;
  if (std::sscanf(colours.c_str(), "%d %d %d %d %n", &n.margin_x, &n.margin_y, &n.reduced, &n.palette_kind,
                  &used) != 4)
    return false;
  n.hex = colours.c_str() + used;
  return true;
}

// The first `count` palette entries of the note (bytes of red, green, blue)
// as the screen shows them; false when the note holds no palette.
bool noted_palette(const ColoursNote& n, size_t bytes, uint8_t* out) {
  if (std::strlen(n.hex) < 768 * 2) return false;
  for (size_t i = 0; i < bytes; ++i) {
    auto digit = [](char c) { return c <= '9' ? c - '0' : c - 'A' + 10; };
    const uint8_t v = uint8_t(digit(n.hex[2 * i]) << 4 | digit(n.hex[2 * i + 1]));
    // A 6-bit value over the whole 8-bit range, as the screen shows it;
    // a grey level as itself.
    out[i] = n.palette_kind == 1 ? uint8_t(v | v >> 6) : n.palette_kind == 2 ? uint8_t(i / 3) : v;
  }
  return true;
}

}  // namespace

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
  ColoursNote note_read;
  if (std::sscanf(picture.c_str(), "%ld %ld %ld %ld", &width, &height, &shown_width, &shown_height) != 4 ||
      !read_colours_note(colours, note_read) || shown_width <= 0 || shown_height <= 0 || note_read.margin_x < 0 ||
      note_read.margin_y < 0) {
    why = "no picture was shown";
    return false;
  }
  out.width = int(shown_width);
  out.height = int(shown_height);
  const int margin_x = note_read.margin_x, margin_y = note_read.margin_y, reduced = note_read.reduced;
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
    if (!noted_palette(note_read, out.palette.size(), out.palette.data())) {
      why = "no colours were noted for the picture";
      return false;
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
namespace {

// The kept picture at the reader's size: a new one, black, when it was of
// another size.
void size_kept(KeptPicture& kept, int width, int height) {
  PictureImage& k = kept.image;
  if (k.width == width && k.height == height && !k.pixels.empty()) return;
  k.width = width;
  k.height = height;
  k.pixels.assign(size_t(width) * size_t(height) * 3, 0);
  kept.palette_picture = false;
  kept.saved = PictureImage{};
}

// The picture's pixels from the screen: its pixel values at the margins the
// colours note gives, in the colours it gives.
void take_from_screen(KeptPicture& kept, const std::string& colours) {
  PictureImage& k = kept.image;
  ColoursNote n;
  uint8_t palette[768];
  mach::IndexFrame screen;
  if (!read_colours_note(colours, n) || !noted_palette(n, sizeof palette, palette) || n.margin_x < 0 ||
      n.margin_y < 0 || !mach::video_index_scanout(screen))
    return;
  const int columns = std::min(k.width, screen.width - n.margin_x);
  const int rows = std::min(k.height, screen.height - n.margin_y);
  for (int y = 0; y < rows; ++y) {
    const uint8_t* from = &screen.index[size_t(n.margin_y + y) * screen.width + n.margin_x];
    uint8_t* to = &k.pixels[size_t(y) * size_t(k.width) * 3];
    for (int x = 0; x < columns; ++x) std::memcpy(to + 3 * x, palette + 3 * from[x], 3);
  }
}

// Copies the part inside `to` of the w x h rectangle at (x, y) of `from`
// to (tx, ty) of `to`, both RGB.
void copy_rect(const PictureImage& from, int x, int y, int w, int h, PictureImage& to, int tx, int ty) {
  // The columns and rows that lie inside both pictures.
  const int c0 = std::max({0, -x, -tx}), c1 = std::min({w, from.width - x, to.width - tx});
  const int r0 = std::max({0, -y, -ty}), r1 = std::min({h, from.height - y, to.height - ty});
  if (c1 <= c0) return;
  for (int r = r0; r < r1; ++r)
    std::memcpy(&to.pixels[(size_t(ty + r) * size_t(to.width) + size_t(tx + c0)) * 3],
                &from.pixels[(size_t(y + r) * size_t(from.width) + size_t(x + c0)) * 3], size_t(c1 - c0) * 3);
}

// A picture of at most 256 colours as an indexed one, its palette in the
// order of the colours' values; false when it has more.
bool to_indexed(const PictureImage& rgb, PictureImage& out) {
  const size_t count = size_t(rgb.width) * size_t(rgb.height);
  auto colour = [&](size_t i) {
    const uint8_t* p = &rgb.pixels[3 * i];
    return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
  };
  std::vector<uint32_t> seen;  // sorted
  uint32_t last = 0xFFFFFFFF;
  for (size_t i = 0; i < count; ++i) {
    const uint32_t c = colour(i);
    if (c == last) continue;
    last = c;
    const auto at = std::lower_bound(seen.begin(), seen.end(), c);
    if (at != seen.end() && *at == c) continue;
    if (seen.size() == 256) return false;
    seen.insert(at, c);
  }
  out.width = rgb.width;
  out.height = rgb.height;
  out.palette.resize(seen.size() * 3);
  for (size_t e = 0; e < seen.size(); ++e) {
    out.palette[3 * e] = uint8_t(seen[e] >> 16);
    out.palette[3 * e + 1] = uint8_t(seen[e] >> 8);
    out.palette[3 * e + 2] = uint8_t(seen[e]);
  }
  out.pixels.resize(count);
  last = 0xFFFFFFFF;
  uint8_t index = 0;
  for (size_t i = 0; i < count; ++i) {
    const uint32_t c = colour(i);
    if (c != last) {
      last = c;
      index = uint8_t(std::lower_bound(seen.begin(), seen.end(), c) - seen.begin());
    }
    out.pixels[i] = index;
  }
  return true;
}

}  // namespace

void keep_picture_area(KeptPicture& kept, mach::PictureArea op, int width, int height, int x, int y, int w, int h,
                       const std::string& colours) {
  if (width <= 0 || height <= 0) return;
  switch (op) {
    case mach::PictureArea::from_screen:
      size_kept(kept, width, height);
      take_from_screen(kept, colours);
      kept.palette_picture = true;
      return;
    case mach::PictureArea::save:
      if (kept.image.width != width || kept.image.height != height || w <= 0 || h <= 0) return;
      kept.saved.width = w;
      kept.saved.height = h;
      kept.saved.pixels.assign(size_t(w) * size_t(h) * 3, 0);
      kept.saved_x = x;
      kept.saved_y = y;
      copy_rect(kept.image, x, y, w, h, kept.saved, 0, 0);
      return;
    case mach::PictureArea::restore:
      if (kept.image.width != width || kept.image.height != height || kept.saved.pixels.empty()) return;
      copy_rect(kept.saved, 0, 0, kept.saved.width, kept.saved.height, kept.image, kept.saved_x, kept.saved_y);
      kept.saved = PictureImage{};
      return;
  }
}

void keep_picture_row(KeptPicture& kept, int width, int height, int x, int y, const uint8_t* rgb, int count) {
  if (width <= 0 || height <= 0) return;
  size_kept(kept, width, height);
  PictureImage& k = kept.image;
  if (y < 0 || y >= height || x < 0 || x >= width || count <= 0) return;
  count = std::min(count, width - x);
  std::memcpy(&k.pixels[(size_t(y) * size_t(width) + size_t(x)) * 3], rgb, size_t(count) * 3);
}

// The kept rows of the picture just shown, at the size the picture note
// says was shown (taken: they are not kept twice); false when no rows of
// this picture were kept.
bool kept_picture(KeptPicture& kept, const std::string& picture, PictureImage& out) {
  PictureImage& k = kept.image;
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
  } else {
    out.pixels.resize(size_t(out.width) * size_t(out.height) * 3);
    for (int y = 0; y < out.height; ++y)
      std::memcpy(&out.pixels[size_t(y) * size_t(out.width) * 3], &k.pixels[size_t(y) * size_t(k.width) * 3],
                  size_t(out.width) * 3);
  }
  if (kept.palette_picture) {
    PictureImage indexed;
    if (to_indexed(out, indexed)) out = std::move(indexed);
  }
  return true;
}

}  // namespace host
