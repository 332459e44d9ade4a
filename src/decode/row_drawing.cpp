// Hi-colour or reduced display of the rows a row source delivers.
#include "decode/row_drawing.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "state/state.h"
#include "decode/direct_rows.h"
#include "decode/palette_map.h"
#include "decode/reduce.h"
#include "decode/row_source.h"
#include "display/display.h"
#include "display/mode_choice.h"
#include "display/palette.h"
#include "display/pixels.h"
#include "display/row_output.h"
#include "platform/platform.h"

RowDrawing row_drawing;

namespace {

void restart_source() {
  row_source->restart = 1;
  row_source->rows_left = row_source->height;
}

// The reduced palette becomes the display's: text colours from it, the EGA
// register values of a 16-colour display without a DAC, loaded at once
// unless the picture goes into memory.
void take_reduced_palette(int16_t colours, int16_t to_memory) {
  std::memset(dac_palette, 0, sizeof dac_palette);
  std::memcpy(dac_palette, palette_map.prepared_palette, size_t(3 * colours));
  set_text_colour_word(pick_text_colour(dac_palette));
  for (int i = 0; i < 16; ++i) ega_palette[i] = nearest_ega(dac_palette + 3 * i);
  ++palette_pending;
  ++state.palette_wanted;
  if (!to_memory) load_palette();
}

// Reduces the picture to the palette mode's colours. When the reduction
// cannot get its memory the rows are converted pixel by pixel instead: to
// the colour cube the palette preparation loaded, or to the nearest of 16.
void reduce_picture(int16_t to_memory) {
  RowSource& s = *row_source;
  s.convert = kConvertTo15;
  s.palette = dac_palette;
  restart_source();
  const int16_t colours = reduce_colours(0, state.use_256 ? 256 : 16, nullptr, 1);
  if (colours > 0) {
    row_drawing.reducing = 1;
    take_reduced_palette(colours, to_memory);
  } else {
    free_reduction_table();
    s.convert = 1;
  }
}

}  // namespace

void start_row_drawing(int16_t true_colour, int16_t to_memory) {
  row_drawing = RowDrawing{1, 0, 0, 1, 0};
  RowSource& s = *row_source;
  s.row = state.scratch_buffer;
  if (true_colour) row_drawing.display_bytes = choose_hicolour_mode();
  s.dest_kind = uint16_t(display.hicolour_kind);
  row_drawing.red_first = display.colour_order == 321 ? 1 : 0;
  if (true_colour) {
    row_drawing.remap = 0;
    if (row_drawing.display_bytes == 1) reduce_picture(to_memory);
  }
  s.remap = uint8_t(row_drawing.remap);
  // A host that keeps the picture's own samples gets each row as read,
  // before the reduction's 15-bit conversion.
  static std::vector<uint8_t> kept;
  row_drawing.keeping = int16_t(true_colour && picture_rows_wanted());
  if (row_drawing.keeping && row_drawing.reducing && kept.size() < state.row_capacity) kept.resize(state.row_capacity);
  s.kept_row = row_drawing.keeping && row_drawing.reducing ? kept.data() : nullptr;
  restart_source();
}

int16_t draw_source_row(uint16_t video_segment, int16_t y, int16_t to_memory, int32_t bytes) {
  RowSource& s = *row_source;
  int32_t count = 0;
  if (row_drawing.keeping && bytes > 0) {
    const int source_bytes = std::max(pixel_format_bytes(int16_t(s.source_kind)), 1);
    const int32_t delivered = row_drawing.reducing ? bytes / 2 : bytes / source_bytes;  // 15-bit values when reducing
    const uint16_t pixels = uint16_t(std::min<int32_t>(picture_row_pixels(source_bytes), delivered));
    keep_true_colour_row(y, s.kept_row ? s.kept_row : s.row, pixels, int16_t(s.source_kind),
                         int16_t(s.convert_option));
  }
  if (row_drawing.reducing) {
    count = std::min<int32_t>(picture_row_pixels(2), bytes / 2);
    reduce_row(s.row, uint16_t(count));
  } else {
    const int bytes = std::max(pixel_format_bytes(int16_t(s.source_kind)), pixel_format_bytes(int16_t(s.dest_kind)));
    count = convert_pixels(s.row, int16_t(s.dest_kind), int16_t(s.source_kind), picture_row_pixels(bytes),
                           int16_t(s.convert_option), row_drawing.red_first);
  }
  // A screen row holds at most 32767 bytes (a row wider than a hi-colour
  // mode holds is drawn in a 256-colour mode of its width).
  return put_row(video_segment, int16_t(state.margin_x * row_drawing.display_bytes), int16_t(state.margin_y + y),
                 to_memory, int16_t(std::min<int32_t>(count, 0x7FFF)), row_drawing.remap);
}

void end_row_drawing() {
  free_reduction_table();
  row_source->kept_row = nullptr;
  row_drawing.keeping = 0;
}
