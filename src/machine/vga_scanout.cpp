// Scanout of the graphics layouts: from the display start, line by line at
// the mode's stride, wrapping at the end of video memory, through the
// attribute palette and the DAC (or the EGA's fixed colours) to 8-bit RGB.
#include <algorithm>
#include <cstring>

#include "machine/vga_core.h"
#include "machine/vga_internal.h"

namespace mach {

namespace {

using vga::VgaState;
using Rgb8 = std::array<uint8_t, 3>;
using Lut = std::array<Rgb8, 256>;

uint8_t widen6(uint8_t v) { return uint8_t((v << 2) | (v >> 4)); }
uint8_t widen5(uint8_t v) { return uint8_t((v << 3) | (v >> 2)); }

// An EGA colour rgbRGB: bits 0-2 blue, green, red at 2/3 intensity, bits 3-5
// the same at 1/3.
Rgb8 ega_rgb(uint8_t v) {
  auto c = [v](int primary, int secondary) {
    return uint8_t(0xAA * ((v >> primary) & 1) + 0x55 * ((v >> secondary) & 1));
  };
  return {c(2, 5), c(1, 4), c(0, 3)};
}

Rgb8 dac_rgb(const VgaState& s, uint8_t index) {
  const auto& e = s.dac.rgb[index & s.dac.pel_mask];
  return {widen6(e[0]), widen6(e[1]), widen6(e[2])};
}

// An 8-bit pixel value straight to the DAC, through the pel mask.
Lut byte_lut(const VgaState& s) {
  Lut lut{};
  for (int i = 0; i < 256; ++i) lut[i] = dac_rgb(s, uint8_t(i));
  return lut;
}

// A 4-bit pixel value through the colour plane enable and the palette
// registers; the 6-bit result is an EGA colour, or with a DAC the DAC index
// whose bits 7-6 (and with mode control bit 7 bits 5-4) come from colour select.
Lut nibble_lut(const VgaState& s) {
  const bool dac = !s.ega_only && s.mode.has_dac;
  Lut lut{};
  for (int v = 0; v < 16; ++v) {
    const uint8_t pal = s.attr.palette[v & s.attr.plane_enable & 0x0F];
    if (!dac) {
      lut[v] = ega_rgb(pal);
      continue;
    }
    uint8_t index = pal & 0x3F;
    if (s.attr.mode_control & 0x80) index = uint8_t((index & 0x0F) | ((s.attr.color_select & 0x03) << 4));
    index |= uint8_t((s.attr.color_select & 0x0C) << 4);
    lut[v] = dac_rgb(s, index);
  }
  return lut;
}

void put(Frame& f, int x, int y, const Rgb8& c) {
  uint8_t* d = &f.rgb[(size_t(y) * f.width + x) * f.channels];
  std::copy(c.begin(), c.end(), d);
  if (f.channels == 4) d[3] = 255;
}

uint64_t line_start(const VgaState& s, int y) {
  return vga::display_start_byte(s) + uint64_t(y) * s.mode.bytes_per_line;
}

// Planar: the display start and stride count planar bytes; a planar byte
// holds 8 pixels, bit 7 the leftmost, one bit of the value from each plane.
void scan_planar16(const VgaState& s, Frame& f) {
  const Lut lut = nibble_lut(s);
  for (int y = 0; y < f.height; ++y) {
    const uint64_t planar = vga::display_start_byte(s) / 4 + uint64_t(y) * s.mode.bytes_per_line;
    for (int x0 = 0; x0 < f.width; x0 += 8) {
      uint8_t plane[4];
      for (int p = 0; p < 4; ++p) plane[p] = s.mem[vga::wrap(s, (planar + x0 / 8) * 4 + p)];
      for (int bit = 0; bit < 8 && x0 + bit < f.width; ++bit) {
        int v = 0;
        for (int p = 0; p < 4; ++p) v |= ((plane[p] >> (7 - bit)) & 1) << p;
        put(f, x0 + bit, y, lut[v]);
      }
    }
  }
}

// Two pixels per byte, the high nibble on the left (the low one on S3).
void scan_packed16(const VgaState& s, Frame& f) {
  const Lut lut = nibble_lut(s);
  const int left_shift = s.packed_low_first ? 0 : 4;
  for (int y = 0; y < f.height; ++y) {
    const uint64_t line = line_start(s, y);
    for (int x = 0; x < f.width; ++x) {
      const uint8_t b = s.mem[vga::wrap(s, line + x / 2)];
      put(f, x, y, lut[(b >> ((x & 1) ? 4 - left_shift : left_shift)) & 0x0F]);
    }
  }
}

// One line of a byte-per-pixel screen. A function of its own, called once a
// line: a compiler that optimizes a function for its later calls (the
// browser's) then runs all but the first lines of the first frame optimized.
// A line that does not wrap around the end of video memory is read straight;
// RGBA pixels are stored as one word each from a table of whole pixels.
[[gnu::noinline]] void scan_byte_line(const VgaState& s, const Lut& lut, const uint32_t* words, Frame& f, int y) {
  const uint64_t line = line_start(s, y);
  const uint32_t first = vga::wrap(s, line);
  if (size_t(first) + size_t(f.width) > s.mem.size()) {
    for (int x = 0; x < f.width; ++x) put(f, x, y, lut[s.mem[vga::wrap(s, line + x)]]);
    return;
  }
  const uint8_t* src = s.mem.data() + first;
  uint8_t* out = f.rgb.data() + size_t(y) * f.width * f.channels;
  if (f.channels == 4) {
    for (int x = 0; x < f.width; ++x, out += 4) std::memcpy(out, &words[src[x]], 4);
    return;
  }
  for (int x = 0; x < f.width; ++x, out += 3) std::memcpy(out, lut[src[x]].data(), 3);
}

void scan_bytes(const VgaState& s, Frame& f) {
  const Lut lut = byte_lut(s);
  // The table's words hold R, G, B, 255 in memory order.
  uint32_t words[256];
  for (int i = 0; i < 256; ++i) {
    const uint8_t rgba[4] = {lut[i][0], lut[i][1], lut[i][2], 255};
    std::memcpy(&words[i], rgba, 4);
  }
  for (int y = 0; y < f.height; ++y) scan_byte_line(s, lut, words, f, y);
}

// 15-bit 0RRRRRGGGGGBBBBB or 16-bit RRRRRGGGGGGBBBBB little-endian words.
void scan_hicolour(const VgaState& s, Frame& f, bool sixteen) {
  for (int y = 0; y < f.height; ++y) {
    const uint64_t line = line_start(s, y);
    for (int x = 0; x < f.width; ++x) {
      const uint64_t at = line + uint64_t(x) * 2;
      const unsigned w = s.mem[vga::wrap(s, at)] | (s.mem[vga::wrap(s, at + 1)] << 8);
      const Rgb8 c = sixteen ? Rgb8{widen5((w >> 11) & 31), widen6((w >> 5) & 63), widen5(w & 31)}
                             : Rgb8{widen5((w >> 10) & 31), widen5((w >> 5) & 31), widen5(w & 31)};
      put(f, x, y, c);
    }
  }
}

// 24-bit B,G,R or 32-bit B,G,R,x; red first when the mode says so.
void scan_truecolour(const VgaState& s, Frame& f, int bytes_per_pixel) {
  const int red = s.mode.red_first ? 0 : 2, blue = 2 - red;
  for (int y = 0; y < f.height; ++y) {
    const uint64_t line = line_start(s, y);
    for (int x = 0; x < f.width; ++x) {
      const uint64_t at = line + uint64_t(x) * bytes_per_pixel;
      put(f, x, y, {s.mem[vga::wrap(s, at + red)], s.mem[vga::wrap(s, at + 1)], s.mem[vga::wrap(s, at + blue)]});
    }
  }
}

}  // namespace

// Text mode is drawn by video.cpp from the text buffer: here it is a black
// frame of the mode's size.
void vga_scanout(Frame& f) {
  const VgaState& s = vga::state();
  f.width = s.mode.width;
  f.height = s.mode.height;
  // Every layout but text writes each pixel of the frame: only a text or
  // empty screen needs the black fill (the frame is reused between calls).
  const size_t bytes = size_t(f.width) * f.height * f.channels;
  if (s.mem.empty() || s.mode.layout == VgaLayout::text) {
    f.rgb.assign(bytes, 0);
    if (f.channels == 4)
      for (size_t i = 3; i < bytes; i += 4) f.rgb[i] = 255;
    return;
  }
  f.rgb.resize(bytes);
  switch (s.mode.layout) {
    case VgaLayout::text: break;
    case VgaLayout::planar16: scan_planar16(s, f); break;
    case VgaLayout::packed16: scan_packed16(s, f); break;
    case VgaLayout::chain4_256:
    case VgaLayout::packed256: scan_bytes(s, f); break;
    case VgaLayout::direct15: scan_hicolour(s, f, false); break;
    case VgaLayout::direct16: scan_hicolour(s, f, true); break;
    case VgaLayout::direct24: scan_truecolour(s, f, 3); break;
    case VgaLayout::direct32: scan_truecolour(s, f, 4); break;
  }
}

bool vga_index_scanout(IndexFrame& f) {
  const VgaState& s = vga::state();
  const VgaLayout l = s.mode.layout;
  const bool bytes = l == VgaLayout::chain4_256 || l == VgaLayout::packed256;
  if (s.mem.empty() || (!bytes && l != VgaLayout::planar16 && l != VgaLayout::packed16)) return false;
  f.width = s.mode.width;
  f.height = s.mode.height;
  f.index.resize(size_t(f.width) * f.height);
  const int left_shift = s.packed_low_first ? 0 : 4;
  for (int y = 0; y < f.height; ++y) {
    uint8_t* out = &f.index[size_t(y) * f.width];
    if (bytes) {
      const uint64_t line = line_start(s, y);
      for (int x = 0; x < f.width; ++x) out[x] = s.mem[vga::wrap(s, line + x)];
    } else if (l == VgaLayout::packed16) {
      const uint64_t line = line_start(s, y);
      for (int x = 0; x < f.width; ++x) {
        const uint8_t b = s.mem[vga::wrap(s, line + x / 2)];
        out[x] = (b >> ((x & 1) ? 4 - left_shift : left_shift)) & 0x0F;
      }
    } else {
      const uint64_t planar = vga::display_start_byte(s) / 4 + uint64_t(y) * s.mode.bytes_per_line;
      for (int x = 0; x < f.width; ++x) {
        int v = 0;
        for (int p = 0; p < 4; ++p) v |= ((s.mem[vga::wrap(s, (planar + x / 8) * 4 + p)] >> (7 - x % 8)) & 1) << p;
        out[x] = uint8_t(v);
      }
    }
  }
  return true;
}

}  // namespace mach
