// The LZW expander on the picture being shown: rows to the display (or the
// memory image) through put_row, the keyboard polled after each row.
#include <cstring>

#include "state/state.h"
#include "decode/lzw.h"
#include "decode/palette_map_state.h"
#include "display/poll.h"
#include "display/row_output.h"
#include "platform/platform.h"

LzwPicture lzw_picture;

void hand_own_colours_row(int32_t x, int32_t y, const uint8_t* indices, int count, const uint8_t* colours,
                          int transparent) {
  const int32_t px = x - state.margin_x, py = y - state.margin_y;
  uint8_t rgb[3 * 512];
  for (int i = 0; i < count;) {
    while (i < count && indices[i] == transparent) ++i;
    const int start = i;
    int n = 0;
    for (; i < count && indices[i] != transparent && n < 512; ++i, ++n)
      std::memcpy(rgb + 3 * n, colours + 3 * indices[i], 3);
    if (n > 0) note_picture_row(int(px + start), int(py), rgb, n);
  }
}

namespace {

int16_t row_to_display(void*, int16_t x, int16_t y, uint32_t) {
  const LzwPicture& p = lzw_picture;
  // A pixel of a local colour map's entry that the screen shows only by the
  // nearest of its colours.
  if (palette_map.approximating && !palette_map.colours_approximated) {
    for (uint16_t i = 0; i < p.visible_count; ++i)
      if (palette_map.approximated[state.scratch_buffer[i]]) {
        palette_map.colours_approximated = 1;
        break;
      }
  }
  // Before put_row translates the row in place.
  if (p.own_colours && p.visible_count > 0)
    hand_own_colours_row(x, y, state.scratch_buffer, p.visible_count, p.own_colours, p.own_transparent);
  if (p.visible_count > 0) {
    const int16_t bpp = state.pixel_bytes > 1 ? state.pixel_bytes : 1;
    put_row(p.video_segment, int16_t(x * bpp), y, p.to_memory, int16_t(p.visible_count), 1);
  }
  return poll_key(kPollCheck) == 27 ? 27 : 0;
}

}  // namespace

int16_t expand_lzw(int16_t width, int16_t x, int16_t y, int16_t tiff_mode) {
  const LzwImage image{uint16_t(width), lzw_picture.height, x,        y,
                       row_source->sample_bits, lzw_picture.interlaced, tiff_mode != 0};
  return lzw_expand(image, row_to_display, nullptr);
}
