// The BMP writer: file and info headers, the palette as blue, green, red, 0,
// then the rows from the bottom up, plain (rows padded to 4 bytes) or as
// run records.
#include "encode/bmp_writer.h"

#include <cstring>

#include "state/results.h"
#include "state/state.h"
#include "decode/decoder.h"
#include "display/boxes.h"
#include "encode/convert.h"
#include "platform/platform.h"

namespace {

constexpr uint16_t kBufferCap = 10000;
constexpr uint16_t kClearedRow = 2900;

void put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

// One record of the run analysis.
struct Run {
  uint16_t start, length;
  bool literal;
};

// The next record from unit `at` on.
Run next_run(const uint8_t* u, uint16_t at, uint16_t count, uint16_t longest) {
  Run r{at, 1, false};
  if (at + 1 >= count) return r;
  if (u[at + 1] == u[at]) {
    while (r.length < longest && at + r.length < count && u[at + r.length] == u[at]) ++r.length;
    return r;
  }
  r.literal = true;
  while (r.length < longest && at + r.length < count) {
    const uint8_t next = u[at + r.length];
    if (r.length >= 3 && next == u[at + r.length - 1]) break;
    ++r.length;
  }
  return r;
}

}  // namespace

uint16_t encode_bmp_rle_row(const uint8_t* units, uint16_t count, bool rle4, uint8_t* out) {
  const uint16_t longest = rle4 ? 127 : 254;
  const int scale = rle4 ? 2 : 1;
  uint8_t* p = out;
  uint16_t at = 0;
  while (at < count) {
    Run r = next_run(units, at, count, longest);
    if (r.literal && r.length < 3) {
      // Absolute runs of one or two units would read as escapes: repeats of one.
      for (uint16_t i = 0; i < r.length; ++i) {
        *p++ = uint8_t(scale);
        *p++ = units[at + i];
      }
    } else if (r.literal) {
      *p++ = 0;
      *p++ = uint8_t(r.length * scale);
      std::memcpy(p, units + at, r.length);
      p += r.length;
      if (r.length & 1) *p++ = 0;
    } else {
      *p++ = uint8_t(r.length * scale);
      *p++ = units[at];
    }
    at = uint16_t(at + r.length);
  }
  *p++ = 0;
  *p++ = 0;
  return uint16_t(p - out);
}

namespace {

int16_t write_rows(bool rle, bool four_bits, uint32_t& total) {
  const uint16_t width = uint16_t(state.shown_width);
  const uint16_t units = four_bits ? uint16_t(width / 2) : width;
  uint8_t* row = state.scratch_buffer;
  uint8_t* runs = nullptr;
  if (rle) {
    runs = static_cast<uint8_t*>(allocate(4u * width + 4));
    if (!runs) return kNoMemory;
  }
  const uint16_t padded = uint16_t((units + 3u) & ~3u);
  std::memset(row, 0, padded > kClearedRow ? padded : kClearedRow);
  int16_t result = 0;
  for (int16_t y = int16_t(state.shown_virtual_rows - 1); y >= 0 && result == 0; --y) {
    read_picture_row(y);
    if (four_bits)
      for (uint16_t i = 0; i < units; ++i)
        row[i] = uint8_t((row[2 * i] & 0x0F) << 4 | (row[2 * i + 1] & 0x0F));
    const uint8_t* data = row;
    uint16_t length = padded;
    if (rle) {
      length = encode_bmp_rle_row(row, units, four_bits, runs);
      if (y == 0) {
        runs[length++] = 0;
        runs[length++] = 1;
      }
      data = runs;
    }
    result = write_output(data, length, kFileError);
    total += length;
  }
  release(runs);
  return result;
}

int16_t write_file_contents(const char* path, bool rle) {
  if (create_output_file(path) < 0) return kCantWrite;
  const bool four_bits = !state.use_256;
  // Whole plane bytes: the width is cut to a multiple of 8, but a picture
  // narrower than 8 pixels is written as the one plane byte that holds it
  // (a file 0 pixels wide is no picture).
  if (four_bits) state.shown_width = whole_plane_bytes_width(state.shown_width);
  const uint16_t entries = four_bits ? 16 : 256;
  state.colour_count = int16_t(entries);
  uint8_t header[54] = {'B', 'M'};
  put32(header + 10, 54u + 4u * entries);
  put32(header + 14, 40);
  put32(header + 18, uint16_t(state.shown_width));
  put32(header + 22, uint16_t(state.shown_virtual_rows));
  header[26] = 1;
  header[28] = four_bits ? 4 : 8;
  put32(header + 30, rle ? (four_bits ? 2 : 1) : 0);
  if (write_output(header, 54, kFileError) < 0) return kFileError;
  // An EGA screen's colours are its palette register values.
  if (!state.has_dac) ega_palette_to_rgb(dac_palette);
  uint8_t palette[4 * 256];
  for (uint16_t i = 0; i < entries; ++i) {
    palette[4 * i] = dac_palette[3 * i + 2];
    palette[4 * i + 1] = dac_palette[3 * i + 1];
    palette[4 * i + 2] = dac_palette[3 * i];
    palette[4 * i + 3] = 0;
  }
  if (write_output(palette, uint16_t(4 * entries), kFileError) < 0) return kFileError;
  uint32_t total = 54u + 4u * entries;
  const int16_t r = write_rows(rle, four_bits, total);
  if (r < 0) return r;
  put32(header + 2, total);
  if (seek_file(work_buffers.picture_file, 0, 0) != 0) return kFileError;
  return write_output(header, 14, kFileError);
}

}  // namespace

int16_t write_bmp(char* base_path, int16_t, int16_t) {
  release_resources(0xEF);
  if (refuse_direct_colour() < 0) return kNotSupported;
  int16_t result = begin_conversion(base_path, "BMP", kBufferCap);
  if (result == 0) {
    const bool rle =
        (ask_yes_no(state.message_row + 2, 0, "Do you want a compressed file?  ") & 0xFF) == 'Y';
    show_packing_notice("BMP");
    result = write_file_contents(base_path, rle);
  }
  finish_conversion(result, base_path);
  return result;
}
