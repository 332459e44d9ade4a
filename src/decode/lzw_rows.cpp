// The LZW expander on the picture being shown: rows to the display (or the
// memory image) through put_row, the keyboard polled after each row.
#include "state/state.h"
#include "decode/lzw.h"
#include "decode/palette_map_state.h"
#include "display/poll.h"
#include "display/row_output.h"

LzwPicture lzw_picture;

namespace {

int16_t row_to_display(void*, int16_t x, int16_t y, uint16_t) {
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
