// The TIFF writer: the 8-byte header, one IFD of ten entries, the colour
// map (or the sample sizes 8, 8, 8), then the rows top first in one strip.
// Rows come back from the screen through the screen row source.
#include "encode/tiff_writer.h"

#include <algorithm>
#include <cstring>

#include "state/results.h"
#include "state/state.h"
#include "decode/decoder.h"
#include "decode/row_source.h"
#include "display/display.h"
#include "display/pixels.h"
#include "display/boxes.h"
#include "encode/convert.h"
#include "platform/platform.h"

namespace {

constexpr uint16_t kBufferCap = 20000;
constexpr uint16_t kShort = 3, kLong = 4;

void put16(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}
void put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

uint16_t palette_colours(TiffKind kind) { return kind == kTiff16 ? 16 : 256; }

uint32_t row_bytes(TiffKind kind, uint16_t width) {
  if (kind == kTiff16) return width / 2u;
  return kind == kTiff24 ? 3u * width : width;
}

}  // namespace

uint16_t build_tiff_header(uint8_t* out, TiffKind kind, uint16_t width, uint16_t rows) {
  const bool rgb = kind == kTiff24;
  const uint16_t colours = rgb ? 0 : palette_colours(kind);
  const uint16_t data_at = uint16_t(kTiffHeaderBytes + (rgb ? 6 : 6 * colours));
  struct Entry {
    uint16_t tag, type;
    uint32_t count, value;
  };
  // Entries stand in ascending tag order, as every reader expects them: the
  // colour map (320) comes last.
  const Entry entries[10] = {
      {254, kLong, 1, 0},
      {256, kShort, 1, width},
      {257, kShort, 1, rows},
      {258, kShort, rgb ? 3u : 1u, rgb ? uint32_t(kTiffHeaderBytes) : (kind == kTiff16 ? 4u : 8u)},
      {259, kShort, 1, 1},
      {262, kShort, 1, rgb ? 2u : 3u},
      {273, kLong, 1, data_at},
      rgb ? Entry{277, kShort, 1, 3} : Entry{278, kShort, 1, rows},
      rgb ? Entry{278, kShort, 1, rows} : Entry{279, kLong, 1, uint32_t(rows) * row_bytes(kind, width)},
      rgb ? Entry{279, kLong, 1, uint32_t(rows) * row_bytes(kind, width)}
          : Entry{320, kShort, 3u * colours, kTiffHeaderBytes},
  };
  std::memset(out, 0, kTiffHeaderBytes);
  out[0] = out[1] = 'I';
  put16(out + 2, 42);
  put32(out + 4, 8);
  put16(out + 8, 10);
  uint8_t* e = out + 10;
  for (const Entry& entry : entries) {
    put16(e, entry.tag);
    put16(e + 2, entry.type);
    put32(e + 4, entry.count);
    // A SHORT value stands in the first two bytes of the value field.
    if (entry.type == kShort && entry.count == 1) put16(e + 8, uint16_t(entry.value));
    else put32(e + 8, entry.value);
    e += 12;
  }
  put32(out + 130, 0);
  uint8_t* p = out + kTiffHeaderBytes;
  if (rgb) {
    for (int i = 0; i < 3; ++i) put16(p + 2 * i, 8);
  } else {
    // All reds, then all greens, then all blues, each on the 16-bit scale
    // where 65535 is full: the 8-bit component in both bytes (x 257), so
    // that a reader that shifts right by 8 and one that divides by 257 both
    // get the component back.
    for (uint16_t c = 0; c < 3; ++c)
      for (uint16_t i = 0; i < colours; ++i)
        put16(p + 2 * (c * colours + i), uint16_t(dac_palette[3 * i + c] * 257u));
  }
  return data_at;
}

namespace {

struct TiffJob {
  TiffKind kind;
  uint16_t width;  // pixels per stored row
  uint8_t* work;   // one row of up to four bytes per pixel
  uint32_t size;   // bytes at `work` (more than 64 KB for a 24-bit row of 21846 pixels and more)
};

// Display bytes of a row beyond what read_row copies (its row buffer's
// size): the rest of a wide hi-colour row, read straight from the screen.
void read_rest_of_row(const RowSource& s, uint8_t* row, int32_t copied) {
  const uint32_t total = std::min<uint32_t>(uint32_t(s.pixel_bytes) * s.row_bytes, s.row_size);
  if (copied <= 0 || uint32_t(copied) >= total) return;
  const int16_t x = int16_t(uint32_t(s.margin_x) * s.pixel_bytes + uint32_t(copied));
  read_screen_bytes(int16_t(s.top), x, 1, int16_t(total - uint32_t(copied)), row + copied);
}

// The next row of the picture in the file's layout, in j.work; its length.
uint32_t next_row(TiffJob& j) {
  RowSource& s = *row_source;
  const int16_t y = int16_t(s.top);
  uint32_t length = row_bytes(j.kind, j.width);
  if (display.packed_16 || display.ai_open) {
    // Two pixels a byte (their order on the screen depends on the chip), or
    // the 8514/A, which only its adapter interface reads: one byte a pixel.
    read_screen_bytes(y, int16_t(s.margin_x), 1, int16_t(j.width), j.work);
    if (s.rows_left) --s.rows_left;
  } else if (j.kind == kTiff16 && (s.margin_x & 7)) {
    // A planar picture that does not start on a plane byte: pixel by pixel.
    read_screen_planar(y, int16_t(s.margin_x), 1, int16_t(j.width), j.work, 4);
    if (s.rows_left) --s.rows_left;
  } else if (j.kind == kTiff16) {
    s.row = state.scratch_buffer;
    s.row_size = kScratchSize;
    read_row(&s);
    bit_planes_to_bytes(s.row, j.work, s.row_bytes, 4);
  } else {
    s.row = j.work;
    s.row_size = j.size;
    read_rest_of_row(s, j.work, read_row(&s));
  }
  s.top = uint16_t(s.top + 1);
  if (j.kind == kTiff16) pack_pixels(j.work, j.width, 2);
  else if (j.kind == kTiff24)
    convert_pixels(j.work, kRgb24, int16_t(s.source_kind), j.width, int16_t(s.convert_option), 1);
  return length;
}

int16_t write_contents(const char* path, TiffKind kind) {
  prepare_screen_row_source();
  RowSource& s = *row_source;
  TiffJob j{kind, 0, nullptr, 0};
  if (kind == kTiff16) {
    // Planar screens are read in whole plane bytes; packed ones in whole bytes.
    j.width = display.ai_open || display.packed_16 || state.use_256 ? uint16_t((s.width + 1u) & ~1u)
                                                                   : uint16_t(s.row_bytes * 8u);
  } else {
    j.width = uint16_t(state.shown_width);
    if (kind == kTiff24) s.dest_kind = kRgb24;
  }
  state.colour_count = int16_t(state.use_256 ? 256 : 16);
  const uint16_t rows = uint16_t(state.shown_virtual_rows);
  if (!state.has_dac) ega_palette_to_rgb(dac_palette);

  uint8_t header[kTiffHeaderBytes + 6 * 256];
  const uint16_t header_bytes = build_tiff_header(header, kind, j.width, rows);
  if (create_output_file(path) < 0) return kCantWrite;
  if (write_output(header, header_bytes, kFileError) < 0) return kFileError;

  // Room for a row of 32-bit pixels, and for the eight pixels of each plane byte.
  j.size = 4u * j.width + 16u;
  j.work = static_cast<uint8_t*>(allocate(j.size));
  if (!j.work) return kNoMemory;
  const uint16_t limit = write_limit(kBufferCap);
  int16_t result = 0;
  for (uint16_t r = 0; r < rows && result == 0; ++r) {
    const uint32_t length = next_row(j);
    if (buffered_write_row(j.work, length, limit) < 0) result = kFileError;
  }
  if (result == 0 && buffered_write(nullptr, 0, 1, limit) < 0) result = kFileError;
  release(j.work);
  s.row = state.scratch_buffer;
  s.row_size = kScratchSize;
  return result;
}

}  // namespace

int16_t write_tiff(char* base_path, int16_t, int16_t) {
  release_resources(0xEF);
  int16_t result = begin_conversion(base_path, "TIF", kBufferCap);
  if (result == 0) {
    TiffKind kind = kTiff24;
    if (desc->mode_kind == 0) {
      kind = kTiff16;
    } else if (desc->mode_kind == 1) {
      const bool rgb = (ask_yes_no(state.message_row + 3, 0, "Do you want a TIFF 24 file? ") & 0xFF) == 'Y';
      kind = rgb ? kTiff24 : kTiff256;
    }
    static constexpr const char* kNames[] = {"TIFF 16 color", "TIFF 256 color", "TIFF 24 bit"};
    show_packing_notice(kNames[kind]);
    result = write_contents(base_path, kind);
  }
  finish_conversion(result, base_path);
  return result;
}
