// The ColoRIX and EGA Paint decoder. A ColoRIX file holds "RIX3", the size,
// a palette of 6-bit components (768 bytes, or 48 for the 16-colour
// extensions) and uncompressed rows from the top: one byte per pixel, or
// four plane lines per row. An EGA Paint screen holds 16 EGA palette register
// values and four whole planes, stored in the order of display planes 0, 2,
// 1, 3; it is told from ColoRIX only by its extension and exact length.
#include "decode/colorix.h"

#include <algorithm>
#include <cctype>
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
struct ColorixHeader {
  char signature[4];  // "RIX3"
  uint8_t width[2];
  uint8_t height[2];
  uint8_t palette_type;  // not used
  uint8_t storage_type;  // not used
};
#pragma pack(pop)
static_assert(sizeof(ColorixHeader) == 10, "the ColoRIX header is 10 bytes");

constexpr int kEgaPaintWidth = 640;
constexpr int kEgaPaintPalette = 16;
// Display plane of each stored plane of an EGA Paint screen.
constexpr int kEgaPaintPlanes[4] = {0, 2, 1, 3};

// The decoder's state for one file, set by the header phase.
struct ColorixState {
  bool planar;
  bool ega_paint;
  uint16_t width, height;
  uint32_t data_offset;
};
ColorixState colorix;

// ---- Header phase ---------------------------------------------------------------------

bool extension_is(const char* ext, const char* name) {
  if (!ext) return false;
  for (int i = 0; i < 3; ++i)
    if (std::toupper(static_cast<unsigned char>(ext[i])) != name[i]) return false;
  return ext[3] == 0;
}

int32_t file_length() {
  const int16_t file = work_buffers.picture_file;
  const int32_t length = file_seek(file, 0, 2);
  file_seek(file, 0, 0);
  return length;
}

void force_16_colours() {
  if (!state.use_256) return;
  state.use_256 = 0;
  ++display.temp_16_colour;  // this picture alone is shown in 16 colours
}

int16_t ega_paint_header(uint16_t height) {
  colorix.planar = colorix.ega_paint = true;
  colorix.width = kEgaPaintWidth;
  colorix.height = height;
  colorix.data_offset = kEgaPaintPalette;
  state.image_width = kEgaPaintWidth;
  state.image_height = int16_t(height);
  std::snprintf(picture.info_text, kInfoTextSize, "%s", "EGA Paint");
  force_16_colours();
  if (file_read(ega_palette, kEgaPaintPalette, work_buffers.picture_file) < kEgaPaintPalette)
    return kFileError;
  state.colour_count = 16;
  ega_palette_to_rgb(pic_palette);
  return 0;
}

int16_t colorix_header(bool sixteen) {
  const int16_t file = work_buffers.picture_file;
  if (sixteen) {
    force_16_colours();
    colorix.planar = true;
  }
  ColorixHeader h;
  if (file_read(&h, sizeof h, file) < int16_t(sizeof h)) return kFileError;
  if (std::memcmp(h.signature, "RIX3", 4) != 0) return kNotValid;
  std::snprintf(picture.info_text, kInfoTextSize, "%s", "ColoRIX");
  const uint16_t width = le16(h.width), height = le16(h.height);
  // The sizes are 16-bit signed words everywhere after this.
  if (width > 0x7FFF || height > 0x7FFF) return kSizeConflict;
  colorix.width = width;
  colorix.height = height;
  state.image_width = int16_t(width);
  state.image_height = int16_t(height);
  const uint16_t palette_bytes = sixteen ? 48 : 768;
  if (file_read(pic_palette, palette_bytes, file) < int16_t(palette_bytes)) return kFileError;
  for (int i = 0; i < palette_bytes; ++i) pic_palette[i] = uint8_t(pic_palette[i] * 4);  // 6-bit values
  picture.palette_kind = kPaletteSixBit;
  state.colour_count = int16_t(palette_bytes / 3);
  colorix.data_offset = sizeof h + palette_bytes;
  return 0;
}

int16_t decode_header() {
  colorix = ColorixState{};
  const char* ext = find_extension(state.filespec);
  const bool scp = extension_is(ext, "SCP"), scr = extension_is(ext, "SCR");
  const int32_t length = (scp || scr) ? file_length() : -1;
  int16_t r = 0;
  if (scp && length == int32_t(kEgaPaintScpBytes)) {
    r = ega_paint_header(480);
  } else if (scr && length == int32_t(kEgaPaintScrBytes)) {
    r = ega_paint_header(350);
  } else {
    r = colorix_header(scp || scr || extension_is(ext, "SCG") || extension_is(ext, "SCU"));
  }
  if (r < 0) return r;
  if (colorix.planar) picture.planar_picture = 1;
  palette_pending = 1;
  has_palette = 1;
  return 1;
}

// ---- Pixel phase ---------------------------------------------------------------------------

// Polls after a row or a plane: 27 stops, another key is remembered.
bool stopped(int16_t& key) {
  const int16_t k = poll_key(kPollCheck);
  if (k == 27) return true;
  if (k != 0) key = k;
  return false;
}

int16_t draw_bytes(uint16_t video_segment, int16_t to_memory) {
  const int16_t file = work_buffers.picture_file;
  // Bytes beyond the row buffer are passed over.
  const uint16_t kept = uint16_t(std::min<int32_t>(colorix.width, one_byte_row_limit()));
  const int32_t skipped = int32_t(colorix.width) - kept;
  int16_t key = 0;
  for (uint32_t r = 0; r < colorix.height; ++r) {
    // A file that ends early is shown as far as it goes: the row it ends
    // in (the rest of it black), and no rows after it.
    const int16_t got = file_read(state.scratch_buffer, kept, file);
    if (got < int16_t(kept)) {
      note_data_ended(int32_t(r));
      if (got <= 0) break;
      std::memset(state.scratch_buffer + got, 0, size_t(kept - got));
    } else if (skipped && file_seek(file, skipped, 1) < 0) {
      return kFileError;
    }
    // A refused row is the end of the visible picture: the rows below it
    // cannot be drawn either.
    if (put_row(video_segment, state.margin_x, int16_t(state.margin_y + r), to_memory, int16_t(kept), 1) < 0)
      break;
    if (stopped(key)) return 27;
    if (got < int16_t(kept)) break;
  }
  return key;
}

// One plane line from the file; a short one is completed with zeros.
bool read_line(uint8_t* line, uint16_t bytes) {
  const int16_t got = file_read(line, bytes, work_buffers.picture_file);
  if (got < int16_t(bytes)) {
    std::memset(line + got, 0, bytes - got);
    return false;
  }
  return true;
}

// The buffer plane lines are read into: the reader's buffer when decoding
// into memory, which must hold a line; a line of the program's own when
// drawing to the screen.
uint8_t* line_buffer(int16_t to_memory, uint16_t bytes) {
  static uint8_t own[kMaxPlaneLine];
  if (!to_memory) return own;
  if (!reader.read_buffer || reader.read_buffer_size < bytes) return nullptr;
  return reader.read_buffer;
}

// EGA Paint: four whole planes, line by line, to display planes 0, 2, 1, 3.
int16_t draw_ega_paint(PlaneTarget& t, uint8_t* line, uint16_t bytes) {
  int16_t key = 0;
  for (int k = 0; k < 4; ++k) {
    for (uint32_t r = 0; r < colorix.height; ++r) {
      if (!read_line(line, bytes)) {
        // Shown as far as it goes; rows count the lines read over four planes.
        put_plane_line(t, kEgaPaintPlanes[k], r, line, bytes);
        note_data_ended(int32_t((k * colorix.height + r) / 4));
        return key;
      }
      put_plane_line(t, kEgaPaintPlanes[k], r, line, bytes);
    }
    if (stopped(key)) return 27;
  }
  return key;
}

// ColoRIX: each row from the top as four plane lines, planes 0 to 3. The
// keyboard is polled after each line on the screen, after each row into
// memory; a row that cannot be drawn ends the visible picture.
int16_t draw_colorix_planes(PlaneTarget& t, uint8_t* line, uint16_t bytes) {
  int16_t key = 0;
  for (uint32_t r = 0; r < colorix.height; ++r) {
    for (int p = 0; p < 4; ++p) {
      const bool whole = read_line(line, bytes);
      if (!put_plane_line(t, p, r, line, bytes)) return key;
      if (!whole) {
        note_data_ended(int32_t(r));  // shown as far as it goes
        return key;
      }
      if (!t.to_memory && stopped(key)) return 27;
    }
    if (t.to_memory && stopped(key)) return 27;
  }
  return key;
}

int16_t draw_planes(uint16_t video_segment, int16_t to_memory) {
  if (file_seek(work_buffers.picture_file, int32_t(colorix.data_offset), 0) < 0) return kFileError;
  const uint16_t bytes = uint16_t(std::min<uint32_t>(colorix.width / 8, kMaxPlaneLine));
  uint8_t* line = line_buffer(to_memory, bytes);
  if (!line) return kNoMemory;
  PlaneTarget target{};
  begin_plane_lines(target, video_segment, to_memory);
  const int16_t result = colorix.ega_paint ? draw_ega_paint(target, line, bytes)
                                           : draw_colorix_planes(target, line, bytes);
  end_plane_lines(target);
  return result;
}

int16_t decode_pixels(uint16_t video_segment, int16_t to_memory) {
  begin_display(to_memory);
  if (colorix.planar) return draw_planes(video_segment, to_memory);
  if (file_seek(work_buffers.picture_file, int32_t(colorix.data_offset), 0) < 0) return kFileError;
  return draw_bytes(video_segment, to_memory);
}

}  // namespace

int16_t decode_colorix(int16_t phase, uint16_t video_segment, int16_t to_memory) {
  if (phase == 0) return decode_header();
  return decode_pixels(video_segment, to_memory);
}
