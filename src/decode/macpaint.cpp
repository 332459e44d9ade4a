// The MacPaint decoder: the header phase decides whether a MacBinary header
// comes first and positions the file at the compressed rows; the pixel phase
// unpacks them, every byte inverted so that black comes out as 0.
#include "decode/macpaint.h"

#include "state/results.h"
#include "state/state.h"
#include "display/picture_start.h"
#include "decode/decoder.h"
#include "display/display.h"
#include "display/mode_choice.h"
#include "display/palette.h"
#include "display/poll.h"
#include "display/row_output.h"
#include "platform/platform.h"

namespace {

constexpr int kMacBinarySize = 128;
constexpr int32_t kPlainStart = 512;                    // after the MacPaint header
constexpr int32_t kMacBinaryStart = kMacBinarySize + kPlainStart;
constexpr int kWidth = 576, kHeight = 720;
constexpr int kRowBytes = kWidth / 8;

struct MacState {
  uint16_t video_segment;
  int16_t to_memory;
  int16_t row;
  int row_bytes;  // bytes stored in the current row
  int16_t remembered;
  bool stopped;
};
MacState mac;

int16_t decode_header() {
  uint8_t first[kMacBinarySize];
  if (file_read(first, sizeof first, work_buffers.picture_file) < int16_t(sizeof first)) return kFileError;
  // The MacBinary header's own lengths are not read: the picture follows it
  // at a fixed place whatever they say.
  const int32_t start = is_macbinary_header(first) ? kMacBinaryStart : kPlainStart;
  if (file_seek(work_buffers.picture_file, start, 0) != start) return kFileError;
  state.image_width = kWidth;
  state.image_height = kHeight;
  display.temp_16_colour = 0;
  has_palette = 0;
  palette_pending = 1;
  state.colour_count = 2;
  join(picture.info_text, kInfoTextSize, "MacIntosh B&W file");
  return 0;
}

// Stores one unpacked byte, inverted. False once the picture has ended or
// the stop key was pressed.
bool store(uint8_t byte) {
  if (mac.stopped || mac.row >= kHeight) return false;
  bits_to_pixels(state.scratch_buffer + mac.row_bytes * 8, uint8_t(~byte));
  if (++mac.row_bytes < kRowBytes) return true;
  put_row(mac.video_segment, state.margin_x, int16_t(state.margin_y + mac.row), mac.to_memory,
          shown_row_pixels(), 1);
  mac.row_bytes = 0;
  if (++mac.row >= kHeight) return false;
  const int16_t key = poll_key(kPollCheck);
  if (key == 27) {
    mac.stopped = true;
    return false;
  }
  if (key) mac.remembered = key;
  return true;
}

// The next byte, 0 once the file has ended, as the reader gives.
uint8_t next_byte() { return uint8_t(read_byte() & 0xFF); }

int16_t decode_pixels(uint16_t video_segment, int16_t to_memory) {
  mac = MacState{};
  mac.video_segment = video_segment;
  mac.to_memory = to_memory;
  refill_read_buffer();
  begin_display(to_memory);
  // Runs continue across rows.
  while (!mac.stopped && mac.row < kHeight) {
    // A file that ends early is shown as far as it goes: the row it ends
    // in, the rest of it paper, and no rows after it.
    if (reader.read_count <= 0) {
      note_data_ended(mac.row);
      if (mac.row_bytes > 0)
        while (mac.row_bytes > 0 && store(0)) {
        }
      break;
    }
    const int8_t c = int8_t(next_byte());
    if (c < 0) {
      const uint8_t b = next_byte();
      for (int n = 1 - c; n > 0; --n)
        if (!store(b)) break;
    } else {
      for (int n = c + 1; n > 0; --n)
        if (!store(next_byte())) break;
    }
  }
  return mac.stopped ? int16_t(27) : mac.remembered;
}

}  // namespace

uint8_t* bits_to_pixels(uint8_t* position, uint8_t byte) {
  for (int bit = 7; bit >= 0; --bit) *position++ = uint8_t((byte >> bit) & 1);
  return position;
}

bool is_macbinary_header(const uint8_t* first128) {
  return first128[0] == 0 && first128[1] >= 1 && first128[1] <= 63 && first128[74] == 0 &&
         first128[82] == 0;
}

int16_t decode_macpaint(int16_t phase, uint16_t video_segment, int16_t to_memory) {
  if (phase == 0) return decode_header();
  return decode_pixels(video_segment, to_memory);
}
