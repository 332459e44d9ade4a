// The BIF decoder: the size byte chooses the layout; the rows are read with
// file_read, the large layout's even rows first, then its odd rows.
#include "decode/bif.h"

#include <cstring>

#include "state/results.h"
#include "state/state.h"
#include "display/picture_start.h"
#include "decode/decoder.h"
#include "display/mode_choice.h"
#include "display/palette.h"
#include "display/poll.h"
#include "display/row_output.h"
#include "platform/platform.h"

namespace {

constexpr int16_t kFullWidth = 640, kFullHeight = 480;

struct BifState {
  bool half_width, half_height;
  int16_t passes_left;  // 1 for the two-field layout, 0 otherwise
  int16_t first_row;    // of the current pass
  int16_t width, height;  // the picture's own size (twice size doubles the shown one)
};
BifState bif;

int16_t decode_header() {
  bif = BifState{};
  bif.width = kFullWidth;
  bif.height = kFullHeight;
  uint8_t size_byte = 0;
  if (file_read(&size_byte, 1, work_buffers.picture_file) < 1) return kFileError;
  if (size_byte != 0) {
    bif.width = kFullWidth / 2;
    bif.height = kFullHeight / 2;
    bif.half_width = bif.half_height = true;
  }
  state.image_width = bif.width;
  state.image_height = bif.height;
  state.colour_count = 256;
  if (bif.height == kFullHeight) bif.passes_left = 1;
  for (int i = 0; i < 256; ++i) pic_palette[3 * i] = pic_palette[3 * i + 1] = pic_palette[3 * i + 2] = uint8_t(i);
  join(picture.info_text, kInfoTextSize, "gray BIF image");
  palette_pending = 1;
  has_palette = 1;
  return 1;
}

int16_t decode_pixels(uint16_t video_segment, int16_t to_memory) {
  begin_display(to_memory);
  int16_t remembered = 0;
  const int16_t step = bif.height == kFullHeight ? 2 : 1;
  bif.first_row = 0;
  int32_t rows_read = 0;
  for (; bif.passes_left >= 0; --bif.passes_left, bif.first_row = 1) {
    for (int16_t row = bif.first_row; row < bif.height; row = int16_t(row + step)) {
      // A file that ends early is shown as far as it goes: the row it ends
      // in (the rest of it black), and no rows after it.
      const int16_t got = file_read(state.scratch_buffer, uint16_t(bif.width), work_buffers.picture_file);
      const bool whole = got >= int16_t(bif.width);
      if (!whole) {
        note_data_ended(rows_read);
        if (got <= 0) return remembered;
        std::memset(state.scratch_buffer + got, 0, size_t(bif.width - got));
      }
      put_row(video_segment, state.margin_x, int16_t(state.margin_y + row), to_memory, shown_row_pixels(), 1);
      const int16_t key = poll_key(kPollCheck);
      if (key == 27) return 27;
      if (key) remembered = key;
      if (!whole) return remembered;
      ++rows_read;
    }
  }
  return remembered;
}

}  // namespace

int16_t decode_bif(int16_t phase, uint16_t video_segment, int16_t to_memory) {
  if (phase == 0) return decode_header();
  return decode_pixels(video_segment, to_memory);
}
