// The Pictor / PC Paint decoder. Files signed 1234h hold a 17-byte header,
// an optional palette, a block count and run-length coded blocks of rows
// stored bottom-up: planar (all rows of plane 0, then plane 1, ...), packed
// 4-bit or packed 8-bit. Two raw layouts share the extension: a picture
// whose first word is its width 640, 800 or 1024 (a fixed colour cube), and
// a 320 x 200 picture with a 768-byte palette whose file starts "AV".
#include "decode/pictor.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "state/results.h"
#include "state/state.h"
#include "display/picture_start.h"
#include "decode/decoder.h"
#include "decode/plane_lines.h"
#include "display/display.h"
#include "display/mode_choice.h"
#include "display/palette.h"
#include "display/poll.h"
#include "display/row_output.h"
#include "display/boxes.h"
#include "platform/platform.h"

namespace {

#pragma pack(push, 1)
struct PictorHeader {
  uint8_t signature[2];  // 1234h
  uint8_t width[2];
  uint8_t height[2];
  uint8_t x_offset[2];  // not used
  uint8_t y_offset[2];  // not used
  uint8_t plane_info;   // bits per pixel in the low nibble, planes - 1 in the high
  uint8_t palette_flag;  // not used
  uint8_t video_mode;    // not used
  uint8_t palette_type[2];  // 0 none, 1 and 2 CGA and PCjr, 3 EGA, 4 and above VGA
  uint8_t palette_length[2];
};
#pragma pack(pop)
static_assert(sizeof(PictorHeader) == 17, "the Pictor header is 17 bytes");

constexpr uint16_t kPictorSignature = 0x1234;
constexpr uint16_t kAvSignature = 0x5641;  // the bytes 41h 56h
constexpr uint32_t kViewpointData = 16;
constexpr uint32_t kAvPalette = 128, kAvData = kAvPalette + 768;
constexpr uint32_t kNibbleRowBytes = 1200;  // the 4-bit row buffer

enum class Layout { planar, packed4, packed8, raw };

// The run state of the block reader.
struct BlockReader {
  int32_t blocks_left;  // the file's count + 1, less one per header read
  int32_t block_bytes;  // packed bytes left in the current block
  uint32_t repeats;     // deliveries of `value` still pending
  uint8_t value;
  uint8_t marker;
  bool ended;  // the file has no more bytes
};

// The decoder's state for one file, set by the header phase.
struct PictorState {
  Layout layout;
  uint16_t width, height;
  int bits, planes;
  uint32_t data_offset;  // the block count (or the raw pixels) starts here
  BlockReader blocks;
};
PictorState pictor;

// ---- Header phase ---------------------------------------------------------------------

int16_t read_palette(const PictorHeader& h) {
  const uint16_t type = le16(h.palette_type), length = le16(h.palette_length);
  const int16_t file = work_buffers.picture_file;
  if (type == 0) {
    if (length != 0) return kFileError;
    has_palette = 0;
  } else if (type == 3) {
    if (length > 16) return kFileError;
    if (file_read(ega_palette, length, file) < int16_t(length)) return kFileError;
    ega_palette_to_rgb(pic_palette);
  } else if (type >= 4) {
    if (length > 768) return kFileError;
    if (file_read(pic_palette, length, file) < int16_t(length)) return kFileError;
    for (int i = 0; i < length; ++i) pic_palette[i] = uint8_t(pic_palette[i] * 4);  // 6-bit values
    picture.palette_kind = kPaletteSixBit;
  }
  // Types 1 and 2: the palette data is passed over (the block count is found
  // by its offset).
  pictor.data_offset = sizeof(PictorHeader) + uint32_t(length);
  return 0;
}

int16_t pictor_header(const PictorHeader& h) {
  const uint16_t width = le16(h.width), height = le16(h.height);
  // The sizes are 16-bit signed words everywhere after this.
  if (width > 0x7FFF || height > 0x7FFF) return kSizeConflict;
  pictor.width = width;
  pictor.height = height;
  state.image_width = int16_t(width);
  state.image_height = int16_t(height);
  palette_pending = 1;
  has_palette = 1;
  pictor.bits = h.plane_info & 0x0F;
  pictor.planes = (h.plane_info >> 4) + 1;
  // More than 8 bits of colour would not fit the 256-entry palette.
  state.colour_count = int16_t(1 << std::min(pictor.bits * pictor.planes, 8));
  if (const int16_t r = read_palette(h); r < 0) return r;
  if (pictor.planes <= 1 && le16(h.palette_length) != 0) {
    const bool vga = state.colour_count > 16;
    pictor.layout = vga ? Layout::packed8 : Layout::packed4;
    std::snprintf(picture.info_text, kInfoTextSize, "%s", vga ? "Pictor VGA" : "PC Paint EGA");
  } else {
    pictor.layout = Layout::planar;
    std::snprintf(picture.info_text, kInfoTextSize, "%s", "Pictor EGA");
    picture.planar_picture = 1;
    if (state.use_256) {
      state.use_256 = 0;
      ++display.temp_16_colour;  // this picture alone is shown in 16 colours
    }
  }
  return has_palette;
}

// 8 reds, 8 greens, 4 blues: entry r + 8g + 64b.
void viewpoint_palette() {
  for (int b = 0; b < 4; ++b)
    for (int g = 0; g < 8; ++g)
      for (int r = 0; r < 8; ++r) {
        uint8_t* e = pic_palette + 3 * (r + 8 * g + 64 * b);
        e[0] = uint8_t(36 * r);
        e[1] = uint8_t(36 * g);
        e[2] = uint8_t(84 * b);
      }
}

int16_t raw_header(uint16_t width, uint16_t height) {
  if (height > 0x7FFF) return kSizeConflict;
  pictor.layout = Layout::raw;
  pictor.width = width;
  pictor.height = height;
  state.image_width = int16_t(width);
  state.image_height = int16_t(height);
  state.colour_count = 256;
  has_palette = 1;
  ++palette_pending;
  return 256;
}

int16_t viewpoint_header(const uint8_t* raw) {
  const int16_t r = raw_header(le16(raw), le16(raw + 2));
  if (r < 0) return r;
  pictor.data_offset = kViewpointData;
  viewpoint_palette();
  std::snprintf(picture.info_text, kInfoTextSize, "%s", "Viewpoint");
  return r;
}

// The description is left as it was.
int16_t av_header() {
  const int16_t file = work_buffers.picture_file;
  if (file_seek(file, kAvPalette, 0) != int32_t(kAvPalette)) return kFileError;
  if (file_read(pic_palette, 768, file) < 768) return kFileError;
  pictor.data_offset = kAvData;
  return raw_header(320, 200);
}

int16_t decode_header() {
  pictor = PictorState{};
  PictorHeader h;
  if (file_read(&h, sizeof h, work_buffers.picture_file) < int16_t(sizeof h)) return kFileError;
  const uint16_t first = le16(h.signature);
  if (first == kPictorSignature) return pictor_header(h);
  if (first == 640 || first == 800 || first == 1024) return viewpoint_header(h.signature);
  if (first == kAvSignature) return av_header();
  return kNotValid;
}

// ---- Block reader --------------------------------------------------------------------------

// The next packed byte, counted off the block; false once the file has ended.
bool take(uint8_t& b) {
  BlockReader& br = pictor.blocks;
  if (br.ended || reader.read_count <= 0) {
    br.ended = true;
    return false;
  }
  b = uint8_t(read_byte() & 0xFF);
  --br.block_bytes;
  return true;
}

// Block header: packed size including the header (2), unpacked size (2, not
// used), run marker (1).
bool read_block_header() {
  BlockReader& br = pictor.blocks;
  uint8_t h[5];
  for (uint8_t& b : h)
    if (!take(b)) return false;
  --br.blocks_left;
  br.block_bytes = int32_t(le16(h)) - 5;
  br.marker = h[4];
  return true;
}

// A byte other than the marker stands for itself; the marker is followed by
// a count and a value, or by 0, a 16-bit count and the value.
bool next_value(uint8_t& out) {
  BlockReader& br = pictor.blocks;
  if (br.repeats == 0) {
    if (br.block_bytes <= 0 && !read_block_header()) return false;
    uint8_t a = 0;
    if (!take(a)) return false;
    if (a == br.marker) {
      uint8_t n = 0, lo = 0, hi = 0;
      if (!take(n)) return false;
      uint32_t count = n;
      if (n == 0) {
        if (!take(lo) || !take(hi)) return false;
        count = uint32_t(lo | hi << 8);
        // The count is counted down after each delivery as a 16-bit word, so
        // 0 stands for 65536.
        if (count == 0) count = 0x10000;
      }
      if (!take(br.value)) return false;
      br.repeats = count;
    } else {
      br.value = a;
      br.repeats = 1;
    }
  }
  out = br.value;
  --br.repeats;
  return true;
}

void reset_block_reader(uint16_t block_count) {
  pictor.blocks = BlockReader{};
  pictor.blocks.blocks_left = int32_t(block_count) + 1;
  refill_read_buffer();
}

bool blocks_remain() { return pictor.blocks.blocks_left >= 0; }

// ---- Pixel phase ---------------------------------------------------------------------------

// Polls after a row: 27 stops, another key is remembered.
bool stopped(int16_t& key) {
  const int16_t k = poll_key(kPollCheck);
  if (k == 27) return true;
  if (k != 0) key = k;
  return false;
}

bool row_visible(uint32_t r) {
  return uint32_t(uint16_t(state.margin_y)) + r < uint32_t(uint16_t(state.virtual_rows));
}

int16_t draw_raw(uint16_t video_segment, int16_t to_memory) {
  const int16_t file = work_buffers.picture_file;
  if (file_seek(file, int32_t(pictor.data_offset), 0) < 0) return kFileError;
  const uint16_t bytes = uint16_t(std::min<int32_t>(pictor.width, one_byte_row_limit()));
  int16_t key = 0;
  for (uint32_t r = 0; r < pictor.height; ++r) {
    // A file that ends early is shown as far as it goes: the row it ends
    // in (the rest of it black), and no rows after it. The raw widths all
    // fit the row buffer.
    const int16_t got = file_read(state.scratch_buffer, bytes, file);
    if (got < int16_t(bytes)) {
      note_data_ended(int32_t(r));
      if (got <= 0) break;
      std::memset(state.scratch_buffer + got, 0, size_t(bytes - got));
    }
    // A refused row is the end of the visible picture.
    if (put_row(video_segment, state.margin_x, int16_t(state.margin_y + r), to_memory, int16_t(bytes), 1) < 0)
      break;
    if (stopped(key)) return 27;
    if (got < int16_t(bytes)) break;
  }
  return key;
}

// The 2-byte block count after the palette; a file without one has none.
uint16_t read_block_count() {
  uint8_t count[2] = {0, 0};
  const int16_t file = work_buffers.picture_file;
  if (file_seek(file, int32_t(pictor.data_offset), 0) < 0) return 0;
  if (file_read(count, 2, file) < 2) return 0;
  return le16(count);
}

int16_t draw_packed(uint16_t video_segment, int16_t to_memory) {
  const bool nibbles = pictor.layout == Layout::packed4;
  const uint32_t row_bytes = nibbles ? (uint32_t(pictor.width) + 1) / 2 : pictor.width;
  uint8_t* nibble_row = nullptr;
  if (nibbles) {
    nibble_row = static_cast<uint8_t*>(allocate(kNibbleRowBytes));
    if (!nibble_row) return kNoMemory;
  }
  // Bytes beyond the row buffers are read and passed over.
  const uint32_t keep = std::min<uint32_t>(row_bytes, nibbles ? kNibbleRowBytes : uint32_t(one_byte_row_limit()));
  const uint32_t pixels = nibbles ? std::min<uint32_t>(pictor.width, 2 * keep) : keep;
  uint8_t* row = state.scratch_buffer;
  int16_t key = 0;
  uint32_t rows_read = 0;
  for (uint32_t r = pictor.height; r-- > 0 && blocks_remain(); ++rows_read) {
    uint8_t* into = nibbles ? nibble_row : row;
    const uint32_t got = read_pictor_bytes(into, row_bytes, keep);
    if (got < keep) std::memset(into + got, 0, keep - got);
    if (stopped(key)) {
      key = 27;
      break;
    }
    if (row_visible(r)) {
      if (nibbles)
        for (uint32_t i = 0; i < pixels; ++i)
          row[i] = uint8_t(i & 1 ? nibble_row[i / 2] & 0x0F : nibble_row[i / 2] >> 4);
      put_row(video_segment, state.margin_x, int16_t(state.margin_y + r), to_memory, int16_t(pixels), 1);
    }
    if (got < row_bytes) break;  // the file ended inside this row
  }
  // Shown as far as the data went.
  if (key != 27 && rows_read < pictor.height) note_data_ended(int32_t(rows_read));
  release(nibble_row);
  return key;
}

// All rows of plane 0 bottom-up, then those of plane 1, and so on, straight
// into the display's planes or, bit by bit, into the memory image. Planes
// above the display's four are not read.
int16_t draw_planar(uint16_t video_segment, int16_t to_memory) {
  const uint32_t line_bytes = (uint32_t(pictor.width) + 7) / 8;
  static uint8_t line[kMaxPlaneLine];
  const uint32_t keep = std::min(line_bytes, kMaxPlaneLine);
  PlaneTarget target{};
  begin_plane_lines(target, video_segment, to_memory);
  int16_t key = 0;
  bool more = true;
  const int planes = std::min(pictor.planes, 4);
  uint32_t lines = 0;  // plane lines read whole
  for (int p = 0; p < planes && more; ++p) {
    for (uint32_t r = pictor.height; r-- > 0; ++lines) {
      if (!blocks_remain()) {
        more = false;
        break;
      }
      const uint32_t got = read_pictor_bytes(line, line_bytes, keep);
      if (got < keep) std::memset(line + got, 0, keep - got);
      if (stopped(key)) {
        end_plane_lines(target);
        return 27;
      }
      put_plane_line(target, p, r, line, keep);
      if (got < line_bytes) {
        more = false;  // the file ended inside this line
        break;
      }
    }
  }
  // Shown as far as the data went; the rows count is the lines read over
  // the planes a row needs.
  if (!more) note_data_ended(int32_t(lines / uint32_t(std::max(planes, 1))));
  end_plane_lines(target);
  return key;
}

int16_t decode_pixels(uint16_t video_segment, int16_t to_memory) {
  begin_display(to_memory);
  if (pictor.layout == Layout::raw) return draw_raw(video_segment, to_memory);
  reset_block_reader(read_block_count());
  if (pictor.layout == Layout::planar) return draw_planar(video_segment, to_memory);
  return draw_packed(video_segment, to_memory);
}

}  // namespace

uint32_t read_pictor_bytes(uint8_t* buffer, uint32_t count, uint32_t keep) {
  uint32_t i = 0;
  for (uint8_t v = 0; i < count && next_value(v); ++i)
    if (i < keep) buffer[i] = v;
  return i;
}

int16_t decode_pictor(int16_t phase, uint16_t video_segment, int16_t to_memory) {
  if (phase == 0) return decode_header();
  return decode_pixels(video_segment, to_memory);
}
