// The Dr. Halo CUT decoder: the header phase reads the palette file when it
// exists and the 6-byte picture header; the pixel phase expands the run
// packets of each row.
#include "decode/cut.h"

#include <algorithm>
#include <cstdio>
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

#pragma pack(push, 1)
struct CutHeader {
  uint8_t width[2];
  uint8_t height[2];
  uint8_t reserved[2];
};
struct PalHeader {
  char signature[2];  // "AH"
  uint8_t unused[10];
  uint8_t last_colour[2];  // the number of colours less one
  uint8_t rest[26];
};
struct PalEntry {
  uint8_t red[2], green[2], blue[2];  // 16-bit words; the low byte is the colour
};
#pragma pack(pop)
static_assert(sizeof(CutHeader) == 6, "the CUT header is 6 bytes");
static_assert(sizeof(PalHeader) == kPalHeaderSize, "the PAL header is 40 bytes");
static_assert(sizeof(PalEntry) == 6, "a PAL entry is 6 bytes");

constexpr int kMaxColours = 256;  // the entries pic_palette holds

// The decoder's state for one file, set by the header phase.
struct CutState {
  int16_t height;  // the picture's own rows (twice size doubles image_height)
  uint16_t video_segment;
  int16_t to_memory;
};
CutState cut;

// The picture's path with everything after the last "." replaced by "PAL".
void palette_name(char* out, int size) {
  std::snprintf(out, size_t(size), "%s", state.filespec);
  char* dot = std::strrchr(out, '.');
  const char* slash = std::strrchr(out, '\\');
  if (!dot || (slash && dot < slash)) dot = out + std::strlen(out);
  const int at = int(dot - out);
  std::snprintf(dot, size_t(size - at), ".PAL");
}

// Reads the entries block by block. A short read ends the reading; the
// entries not read stay black.
void read_palette_entries(int16_t handle, int colours) {
  std::memset(pic_palette, 0, sizeof pic_palette);
  int space = kPalBlockSize - kPalHeaderSize;
  for (int i = 0; i < colours; ++i) {
    PalEntry e;
    if (file_read(&e, sizeof e, handle) < int16_t(sizeof e)) return;
    pic_palette[3 * i] = e.red[0];
    pic_palette[3 * i + 1] = e.green[0];
    pic_palette[3 * i + 2] = e.blue[0];
    space -= int(sizeof e);
    if (space < int(sizeof e)) {
      if (file_seek(handle, space, 1) < 0) return;
      space = kPalBlockSize;
    }
  }
}

void read_palette_file() {
  char name[kPathBuf];
  palette_name(name, sizeof name);
  const int16_t handle = open_file(name, 0);
  if (!handle) return;
  PalHeader h;
  if (file_read(&h, sizeof h, handle) == int16_t(sizeof h) && std::memcmp(h.signature, "AH", 2) == 0) {
    // A count beyond 256 colours would not fit the palette: the first 256
    // are read.
    const int colours = std::min<int>(le16(h.last_colour) + 1, kMaxColours);
    state.colour_count = int16_t(colours);
    read_palette_entries(handle, colours);
    palette_pending = 1;
    has_palette = 1;
    const size_t n = std::strlen(picture.info_text);
    join(picture.info_text + n, int(kInfoTextSize - n), " with a palette file");
  }
  close_file(handle);
}

int16_t decode_header() {
  cut = CutState{};
  has_palette = 0;
  join(picture.info_text, kInfoTextSize, "Dr. Halo CUT file");
  // Without a palette file the pixels are shown through the palette the mode
  // set leaves; the count is that of one byte per pixel rather than whatever
  // the previous picture left.
  state.colour_count = kMaxColours;
  read_palette_file();
  CutHeader h;
  if (file_read(&h, sizeof h, work_buffers.picture_file) < int16_t(sizeof h)) return kFileError;
  const uint16_t width = le16(h.width), height = le16(h.height);
  // The sizes are 16-bit signed words everywhere after this.
  if (width > 0x7FFF || height > 0x7FFF) return kSizeConflict;
  state.image_width = int16_t(width);
  state.image_height = cut.height = int16_t(height);
  return has_palette;
}

// The next byte, or 0 once the file has ended (which ends any row).
uint8_t next_byte() { return uint8_t(read_byte() & 0xFF); }

// Expands one row's packets into the row buffer. Bytes beyond the buffer are
// read and passed over; bytes the row does not reach keep the previous row's.
// False when the data ended before the row did.
bool read_row() {
  next_byte();  // the row's byte count: not used
  next_byte();
  uint8_t* row = state.scratch_buffer;
  uint32_t at = 0;
  for (;;) {
    if (reader.read_count <= 0) return false;  // the data has ended
    const uint8_t c = next_byte();
    const int n = c & 0x7F;
    if (n == 0) return true;  // 00h and 80h end the row
    if (c & 0x80) {
      const uint8_t b = next_byte();
      for (int i = 0; i < n; ++i, ++at)
        if (at < uint32_t(one_byte_row_limit())) row[at] = b;
    } else {
      for (int i = 0; i < n; ++i, ++at) {
        const uint8_t b = next_byte();
        if (at < uint32_t(one_byte_row_limit())) row[at] = b;
      }
    }
  }
}

int16_t decode_pixels(uint16_t video_segment, int16_t to_memory) {
  cut.video_segment = video_segment;
  cut.to_memory = to_memory;
  refill_read_buffer();
  begin_display(to_memory);
  int16_t remembered = 0;
  for (int16_t r = 0; r < cut.height; ++r) {
    // A file that ends early is shown as far as it goes: the row it ends
    // in, and no rows after it.
    if (reader.read_count <= 0) {
      note_data_ended(r);
      break;
    }
    const bool whole = read_row();
    if (!whole) note_data_ended(r);
    put_row(video_segment, state.margin_x, int16_t(state.margin_y + r), to_memory, shown_row_pixels(), 1);
    const int16_t key = poll_key(kPollCheck);
    if (key == 27) return 27;
    if (key) remembered = key;
    if (!whole) break;
  }
  return remembered;
}

}  // namespace

int16_t decode_cut(int16_t phase, uint16_t video_segment, int16_t to_memory) {
  if (phase == 0) return decode_header();
  return decode_pixels(video_segment, to_memory);
}
