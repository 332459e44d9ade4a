// Row conversion between the pixel layouts: palette indexes, 15- and 16-bit
// words and 24- and 32-bit component bytes in either byte order.
#include "display/pixels.h"

#include <algorithm>

#include "state/state.h"
#include "display/palette.h"

namespace {

struct Rgb {
  uint8_t r, g, b;
};

bool is_index(int16_t f) { return f == kIndex16 || f == kIndex256; }
bool is_word(int16_t f) { return f == kRgb15 || f == kRgb16; }
bool is_bytes(int16_t f) { return f == kRgb24 || f == kRgb32; }

uint16_t get_word(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
void put_word(uint8_t* p, uint16_t w) {
  p[0] = uint8_t(w);
  p[1] = uint8_t(w >> 8);
}

uint16_t to_rgb15(Rgb c) { return uint16_t((c.r & 0xF8) << 7 | (c.g & 0xF8) << 2 | c.b >> 3); }
uint16_t to_rgb16(Rgb c) { return uint16_t((c.r & 0xF8) << 8 | (c.g & 0xFC) << 3 | c.b >> 3); }
Rgb from_rgb15(uint16_t w) {
  return {uint8_t((w >> 7) & 0xF8), uint8_t((w >> 2) & 0xF8), uint8_t((w & 0x1F) << 3)};
}
Rgb from_rgb16(uint16_t w) {
  return {uint8_t((w >> 8) & 0xF8), uint8_t((w >> 3) & 0xFC), uint8_t((w & 0x1F) << 3)};
}

// The colour of pixel i of a row. Component rows are red first here: the
// caller has put a blue-first source in that order beforehand.
[[gnu::always_inline]] inline Rgb read_pixel(const uint8_t* row, int16_t format, uint32_t i) {
  switch (format) {
    case kRgb15: return from_rgb15(get_word(row + 2 * i));
    case kRgb16: return from_rgb16(get_word(row + 2 * i));
    case kRgb24: return {row[3 * i], row[3 * i + 1], row[3 * i + 2]};
    case kRgb32: return {row[4 * i], row[4 * i + 1], row[4 * i + 2]};
    default: {
      const uint8_t* e = dac_palette + 3 * row[i];
      return {e[0], e[1], e[2]};
    }
  }
}

[[gnu::always_inline]] inline void write_pixel(uint8_t* row, int16_t format, uint32_t i, Rgb c, bool red_first) {
  switch (format) {
    case kRgb15: put_word(row + 2 * i, to_rgb15(c)); break;
    case kRgb16: put_word(row + 2 * i, to_rgb16(c)); break;
    case kIndex256: row[i] = cube_index(c.r, c.g, c.b); break;
    case kIndex16: {
      const uint8_t rgb[3] = {c.r, c.g, c.b};
      uint16_t distance = 0;
      row[i] = nearest_colour(rgb, dac_palette, 16, &distance);
      break;
    }
    default: {
      uint8_t* p = row + (format == kRgb32 ? 4 * i : 3 * i);
      p[0] = red_first ? c.r : c.b;
      p[1] = c.g;
      p[2] = red_first ? c.b : c.r;
      if (format == kRgb32) p[3] = 0;
      break;
    }
  }
}

// Word to word keeps the bits it can. From 16 to 15 bits the mask is 0x7FC0,
// not 0x7FE0: only the top four green bits survive (kept as the display
// code has always converted).
void convert_words(uint8_t* row, int16_t dest, int16_t source, uint32_t count) {
  if (dest == source) return;
  for (uint32_t i = 0; i < count; ++i) {
    const uint16_t w = get_word(row + 2 * i);
    put_word(row + 2 * i, dest == kRgb16 ? uint16_t(((w << 1) & 0xFFC0) | (w & 0x1F))
                                         : uint16_t(((w >> 1) & 0x7FC0) | (w & 0x1F)));
  }
}

// Component rows between 24 and 32 bits and the two byte orders.
void convert_component_bytes(uint8_t* row, int16_t dest, int16_t source, uint32_t count, bool swap) {
  if (source == kRgb32 && dest == kRgb24) {
    for (uint32_t i = 0; i < count; ++i) std::copy_n(row + 4 * i, 3, row + 3 * i);
  } else if (source == kRgb24 && dest == kRgb32) {
    for (uint32_t i = count; i-- > 0;) {
      row[4 * i + 3] = 0;
      row[4 * i + 2] = row[3 * i + 2];
      row[4 * i + 1] = row[3 * i + 1];
      row[4 * i] = row[3 * i];
    }
  }
  if (swap) swap_red_blue(row, int16_t(pixel_format_bytes(dest)), uint16_t(count));
}

constexpr int kFormatBytes[6] = {1, 1, 2, 2, 3, 4};

// One pixel at a time through the colour, with both layouts fixed at compile
// time so that each pair gets its own tight loop. A wider layout is written
// from the last pixel back, in place.
template <int16_t Source, int16_t Dest>
void convert_loop(uint8_t* buffer, uint32_t count, bool red_first) {
  if constexpr (kFormatBytes[Dest] > kFormatBytes[Source]) {
    for (uint32_t i = count; i-- > 0;) write_pixel(buffer, Dest, i, read_pixel(buffer, Source, i), red_first);
  } else {
    // Eight pixels read before any is written: the compiler need not fear
    // that a write changes the bytes still to be read (it cannot, as the
    // written layout is no wider), and the loads run ahead of the stores.
    uint32_t i = 0;
    for (; i + 8 <= count; i += 8) {
      Rgb c[8];
#pragma GCC unroll 8
      for (uint32_t k = 0; k < 8; ++k) c[k] = read_pixel(buffer, Source, i + k);
#pragma GCC unroll 8
      for (uint32_t k = 0; k < 8; ++k) write_pixel(buffer, Dest, i + k, c[k], red_first);
    }
    for (; i < count; ++i) write_pixel(buffer, Dest, i, read_pixel(buffer, Source, i), red_first);
  }
}

using ConvertLoop = void (*)(uint8_t*, uint32_t, bool);

template <int16_t Source>
ConvertLoop loop_to(int16_t dest) {
  switch (dest) {
    case kIndex16: return convert_loop<Source, kIndex16>;
    case kIndex256: return convert_loop<Source, kIndex256>;
    case kRgb15: return convert_loop<Source, kRgb15>;
    case kRgb16: return convert_loop<Source, kRgb16>;
    case kRgb24: return convert_loop<Source, kRgb24>;
    default: return convert_loop<Source, kRgb32>;
  }
}

ConvertLoop loop_for(int16_t source, int16_t dest) {
  switch (source) {
    case kIndex16: return loop_to<kIndex16>(dest);
    case kIndex256: return loop_to<kIndex256>(dest);
    case kRgb15: return loop_to<kRgb15>(dest);
    case kRgb16: return loop_to<kRgb16>(dest);
    case kRgb24: return loop_to<kRgb24>(dest);
    default: return loop_to<kRgb32>(dest);
  }
}

}  // namespace

int pixel_format_bytes(int16_t format) {
  return format >= 0 && format <= 5 ? kFormatBytes[format] : 0;
}

uint8_t cube_index(uint8_t r, uint8_t g, uint8_t b) {
  const auto level = [](uint8_t c) { return std::min<uint8_t>(c, 251) / 42; };
  return uint8_t(level(r) * 36 + level(g) * 6 + level(b));
}

void swap_red_blue(uint8_t* buffer, int16_t step, uint16_t count) {
  for (uint32_t i = 0; i < count; ++i, buffer += step) std::swap(buffer[0], buffer[2]);
}

int32_t convert_pixels(uint8_t* buffer, int16_t dest_format, int16_t source_format, uint16_t count,
                       int16_t option, int16_t red_first) {
  const int dest_bytes = pixel_format_bytes(dest_format);
  const int source_bytes = pixel_format_bytes(source_format);
  if (dest_bytes == 0 || source_bytes == 0) return 1;
  const int32_t result = int32_t(uint32_t(dest_bytes) * count);
  if (is_index(source_format) && is_index(dest_format)) return int32_t(count);
  if (is_word(source_format) && dest_format == kIndex16) return int32_t(count);
  if (is_word(source_format) && is_word(dest_format)) {
    convert_words(buffer, dest_format, source_format, count);
    return result;
  }
  if (is_bytes(source_format) && is_bytes(dest_format)) {
    convert_component_bytes(buffer, dest_format, source_format, count, (option != 0) != (red_first != 0));
    return result;
  }
  if (is_bytes(source_format) && !option) swap_red_blue(buffer, int16_t(source_bytes), count);
  loop_for(source_format, dest_format)(buffer, count, red_first != 0);
  return result;
}
