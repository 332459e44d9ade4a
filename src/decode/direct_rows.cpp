// True-colour rows converted and drawn one at a time.
#include "decode/direct_rows.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "state/state.h"
#include "display/display.h"
#include "display/mode_choice.h"
#include "display/palette.h"
#include "display/pixels.h"
#include "display/row_output.h"
#include "platform/platform.h"

DirectRows direct_rows;

namespace {

// The cube's entry for every index convert_pixels gives (each component
// level 0..5 shown at its middle).
void load_colour_cube(int16_t to_memory) {
  for (int i = 0; i < 216; ++i) {
    uint8_t* e = dac_palette + 3 * i;
    e[0] = uint8_t(42 * (i / 36) + 21);
    e[1] = uint8_t(42 * (i / 6 % 6) + 21);
    e[2] = uint8_t(42 * (i % 6) + 21);
  }
  ++palette_pending;
  if (!to_memory) load_palette();
}

}  // namespace

void start_direct_rows(int16_t to_memory) {
  direct_rows.display_bytes = choose_hicolour_mode();
  direct_rows.dest_kind = display.hicolour_kind;
  direct_rows.red_first = display.colour_order == 321 ? 1 : 0;
  if (direct_rows.display_bytes == 1 && state.use_256) load_colour_cube(to_memory);
}

void keep_true_colour_row(int16_t y, const uint8_t* row, uint16_t count, int16_t source_kind,
                          int16_t source_red_first) {
  if (!picture_rows_wanted() || y < 0) return;
  const int source_bytes = pixel_format_bytes(source_kind);
  if (source_bytes < 2) return;
  // A copy as large as the row buffer: the row itself stays as it is.
  static std::vector<uint8_t> rgb;
  if (rgb.size() < state.row_capacity) rgb.resize(state.row_capacity);
  count = uint16_t(std::min<uint32_t>(count, state.row_capacity / uint32_t(std::max(source_bytes, 3))));
  std::memcpy(rgb.data(), row, size_t(count) * size_t(source_bytes));
  convert_pixels(rgb.data(), kRgb24, source_kind, count, source_red_first, 1);
  note_picture_row(0, y, rgb.data(), count);
}

int16_t draw_direct_row(uint16_t video_segment, int16_t y, int16_t to_memory, uint16_t count,
                        int16_t source_kind, int16_t source_red_first) {
  const DirectRows& d = direct_rows;
  const int widest = std::max(pixel_format_bytes(source_kind), pixel_format_bytes(d.dest_kind));
  count = uint16_t(std::min<uint32_t>(count, state.row_capacity / uint32_t(std::max(widest, 1))));
  keep_true_colour_row(y, state.scratch_buffer, count, source_kind, source_red_first);
  // A screen row holds at most 32767 bytes: wider rows go to a 256-colour
  // mode of the picture's width, one byte a pixel.
  const int32_t bytes =
      convert_pixels(state.scratch_buffer, d.dest_kind, source_kind, count, source_red_first, d.red_first);
  return put_row(video_segment, int16_t(state.margin_x * d.display_bytes), int16_t(state.margin_y + y), to_memory,
                 int16_t(std::min<int32_t>(bytes, 0x7FFF)), 0);
}
