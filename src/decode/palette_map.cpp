// Palette preparation and colour remapping.
#include "decode/palette_map.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "state/results.h"
#include "state/state.h"
#include "decode/reduce.h"
#include "display/boxes.h"

PaletteMapState palette_map;

namespace {

constexpr int kOverscan = 16;  // ega_palette byte of the border register

// The display's palette entries: 256 with a 256-colour (or richer) mode, else 16.
int display_entries() {
  return state.use_256 ? 256 : 16;
}

// The entries a new picture's palette fills: a GIF needs no more than it has.
int first_call_entries(int count) {
  int n = display_entries();
  if (state.file_type == kGif && count < n) n = std::max(count, 0);
  return n;
}

// Register values of the standard EGA palette: the 8 dark colours and the 8
// bright ones (rgbRGB with both intensity bits).
void standard_ega_palette() {
  for (int i = 0; i < 8; ++i) {
    ega_palette[i] = uint8_t(i);
    ega_palette[8 + i] = uint8_t(56 + i);
  }
}

void colour_cube(int count) {
  int made = 0;
  for (int r = 0; r < 6 && made < count; ++r)
    for (int g = 0; g < 6 && made < count; ++g)
      for (int b = 0; b < 6 && made < count; ++b, ++made) {
        uint8_t* e = palette_map.prepared_palette + 3 * made;
        e[0] = uint8_t(42 * r + 21);
        e[1] = uint8_t(42 * g + 21);
        e[2] = uint8_t(42 * b + 21);
      }
  palette_map.palette_used = int16_t(made);
}

void own_colours(const uint8_t* colours, int count, int n) {
  if (state.use_256) {
    std::memcpy(palette_map.prepared_palette, colours, size_t(3 * n));
  } else if (count > 16) {
    reduce_palette(colours, int16_t(count));
  } else {
    for (int i = 0; i < n; ++i) ega_palette[i] = nearest_ega(colours + 3 * i);
    std::memcpy(palette_map.prepared_palette, colours, size_t(3 * n));
  }
  palette_map.palette_used = int16_t(n);
}

void no_colours(int count, int kind) {
  if (count == 2) {
    if (kind == kNoColours) {
      uint8_t* p = palette_map.prepared_palette;
      std::memset(p, 0, 3);
      std::memset(p + 3, 255, 3);
    }
    return;
  }
  palette_map.cube_palette = 1;
  if (state.use_256) {
    colour_cube(count);
  } else {
    standard_ega_palette();
    palette_map.palette_used = 16;
    ega_palette_to_rgb(palette_map.prepared_palette);
  }
}

// Moves a GIF's background colour to entry 0, which the adapter also shows
// as the border. A background outside the prepared entries is left alone:
// moving an unused entry into 0 would only change the colour of index 0.
void background_swap(int n) {
  if (state.file_type != kGif || state.opt_no_bg_swap) return;
  const int background = remap_table[palette_map.gif_background];
  if (background < n) swap_palette_entries(pic_palette, 0, background);
  ega_palette[0] = 0;
  ega_palette[kOverscan] = 0;
}

int16_t first_call(uint8_t* colours, int count, int kind) {
  for (int i = 0; i < 256; ++i) remap_table[i] = uint8_t(i);
  palette_map.approximating = 0;
  palette_map.colours_approximated = 0;
  const int n = first_call_entries(count);
  palette_map.palette_used = 0;
  palette_map.cube_palette = 0;
  if (kind == kOwnColours)
    own_colours(colours, count, n);
  else
    no_colours(count, kind);
  std::memcpy(pic_palette, palette_map.prepared_palette, size_t(3 * n));

  background_swap(n);
  set_text_colour_word(pick_text_colour(pic_palette));
  // Without a DAC the registers carry the colours. They are taken from the
  // palette as swapped, so that the entry the background moved to shows it.
  if (!state.has_dac)
    for (int i = 0; i < 16; ++i) ega_palette[i] = nearest_ega(pic_palette + 3 * i);
  std::memcpy(remap_saved, remap_table, sizeof remap_saved);
  return palette_map.palette_used;
}

// A local colour map: colours already on the screen are reused, new ones are
// appended while the display has room, the rest take the nearest entry.
int16_t merge_colours(const uint8_t* colours, int count) {
  const int n = display_entries();
  int16_t& used = palette_map.palette_used;
  std::memset(palette_map.approximated, 0, sizeof palette_map.approximated);
  palette_map.approximating = 0;
  for (int i = 0; i < count; ++i) {
    uint16_t distance = 0;
    const uint8_t found = nearest_colour(colours + 3 * i, dac_palette, used, &distance);
    if (distance >= kCloseDistance && used < n) {
      std::memcpy(dac_palette + 3 * used, colours + 3 * i, 3);
      remap_table[i] = uint8_t(used++);
    } else {
      remap_table[i] = found;
      if (distance != 0) {
        palette_map.approximated[i] = 1;
        palette_map.approximating = 1;
      }
    }
  }
  for (int i = 0; i < 16; ++i) ega_palette[i] = nearest_ega(dac_palette + 3 * i);
  return used;
}

}  // namespace

void reset_palette_map() {
  palette_map = PaletteMapState{};
}

int16_t map_palette(uint8_t* colours, int16_t count, int16_t kind) {
  // A count of 0 (or one that overflowed 16 bits) stands for more colours
  // than a palette holds.
  if (count <= 0 || count > 256) count = 256;
  if (state.resumed)
    palette_map.palette_used = int16_t(std::clamp<int>(state.colour_count, 0, 256));
  if (state.display_pending) return first_call(colours, count, kind);
  return merge_colours(colours, count);
}

uint8_t nearest_ega(const uint8_t* rgb) {
  uint8_t v = 0;
  for (int s = 0; s < 3; ++s) {
    const uint8_t c = rgb[s];
    if (c >= 192)
      v += 36 >> s;
    else if (c >= 128)
      v += 4 >> s;
    else if (c >= 64)
      v += 32 >> s;
  }
  return v;
}

void map_to_nearest(const uint8_t* colours, int count, const uint8_t* palette, int entries,
                    uint8_t* out) {
  for (int i = 0; i < count; ++i)
    out[i] = nearest_colour(colours + 3 * i, palette, entries, nullptr);
}

void swap_palette_entries(uint8_t* palette, int a, int b) {
  if (a == b || a < 0 || b < 0 || a > 255 || b > 255) return;
  for (int c = 0; c < 3; ++c) std::swap(palette[3 * a + c], palette[3 * b + c]);
  if (!state.has_dac && a < 16 && b < 16) std::swap(ega_palette[a], ega_palette[b]);
  // Every picture index shown in entry a now goes to b and the other way
  // round; with a reduced palette several indices share one entry.
  for (uint8_t& e : remap_table) {
    if (e == a)
      e = uint8_t(b);
    else if (e == b)
      e = uint8_t(a);
  }
}

uint16_t pick_text_colour(const uint8_t* palette) {
  const int entries = std::min<int>(state.colour_count, first_call_entries(state.colour_count));
  uint16_t text = 0;
  int most_different = 0;
  uint32_t darkest = 200000, brightest = 0;
  palette_map.dark_colour = 0;
  palette_map.bright_colour = 0;
  for (int i = 0; i < entries; ++i) {
    const uint8_t* e = palette + 3 * i;
    int difference = 0;
    uint32_t power = 0;
    for (int c = 0; c < 3; ++c) {
      difference += std::abs(int(e[c]) - int(palette[c]));
      power += uint32_t(e[c] * e[c]);
    }
    if (difference > most_different) {
      most_different = difference;
      text = uint16_t(i);
    }
    if (power < darkest) {
      darkest = power;
      palette_map.dark_colour = uint8_t(i);
    }
    if (power > brightest) {
      brightest = power;
      palette_map.bright_colour = uint8_t(i);
    }
  }
  return text;
}

int16_t reduce_palette(const uint8_t* colours, int16_t count) {
  // Only the first call of a picture with colours of its own reduces, so the
  // colours are always the picture's.
  const int16_t made = reduce_colours(count, 16, colours, 0);
  if (made > 0) return made;
  // No memory for the reduction: the standard EGA palette, each picture
  // colour shown in its nearest entry (identity would leave indices above 15
  // to a 16-colour display).
  standard_ega_palette();
  ega_palette_to_rgb(palette_map.prepared_palette);
  map_to_nearest(colours, count, palette_map.prepared_palette, 16, remap_table);
  return 16;
}
