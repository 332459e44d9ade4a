// The IFF writer: FORM, BMHD, CMAP and BODY chunks; rows top first, each
// plane row (or chunky row) stored with an even length.
#include "encode/lbm_writer.h"

#include <cstring>

#include "state/results.h"
#include "state/state.h"
#include "decode/decoder.h"
#include "display/display.h"
#include "display/boxes.h"
#include "encode/convert.h"
#include "platform/platform.h"

namespace {

constexpr uint16_t kBufferCap = 32010;
constexpr uint16_t kLimit = 32000;
constexpr uint16_t kLongest = 127;

void put16be(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v >> 8);
  p[1] = uint8_t(v);
}
void put32be(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (24 - 8 * i));
}

struct LbmJob {
  bool chunky, packed;
  uint16_t width;       // pixels written per row
  uint16_t plane_row;   // bytes per stored plane row (or chunky row), even
  uint8_t planes;
  uint8_t* row;         // one row of pixels or of one plane
  uint8_t* out;         // its packed form
  uint32_t body;        // bytes of row data
};

int16_t put_row(LbmJob& j, const uint8_t* data) {
  const uint8_t* bytes = data;
  uint16_t length = j.plane_row;
  if (j.packed) {
    length = compress_byterun1(data, j.out, j.plane_row);
    bytes = j.out;
  }
  j.body += length;
  return buffered_write(bytes, length, 0, kLimit) < 0 ? kFileError : 0;
}

int16_t write_rows(LbmJob& j) {
  uint8_t* pixels = state.scratch_buffer;
  for (int16_t r = 0; r < state.shown_virtual_rows; ++r) {
    const int16_t y = int16_t(state.margin_y + r);
    std::memset(j.row, 0, j.plane_row);
    if (j.chunky) {
      if (display.linear_memory || display.ai_open)
        read_screen_bytes(y, state.margin_x, 1, int16_t(j.width), j.row);
      else
        read_screen_planar(y, state.margin_x, 1, int16_t(j.width), j.row, 4);
      if (put_row(j, j.row) < 0) return kFileError;
      continue;
    }
    if (!display.linear_memory && !display.ai_open) {
      for (int16_t p = 0; p < 4; ++p) {
        std::memset(j.row, 0, j.plane_row);
        read_plane_row(y, j.row, state.margin_x, int16_t(j.width), p);
        if (put_row(j, j.row) < 0) return kFileError;
      }
      continue;
    }
    read_screen_bytes(y, state.margin_x, 1, int16_t(j.width), pixels);
    for (uint8_t p = 0; p < j.planes; ++p) {
      std::memset(j.row, 0, j.plane_row);
      extract_bit_plane(uint8_t(1 << p), pixels, j.row);
      if (put_row(j, j.row) < 0) return kFileError;
    }
  }
  return buffered_write(nullptr, 0, 1, kLimit) < 0 ? kFileError : 0;
}

int16_t write_contents(const char* path, bool chunky, bool packed) {
  if (create_output_file(path) < 0) return kCantWrite;
  LbmJob j{};
  j.chunky = chunky;
  j.packed = packed;
  j.planes = state.use_256 ? 8 : 4;
  j.width = uint16_t(state.shown_width);
  if (!chunky && !state.use_256) j.width = uint16_t((j.width + 7u) & ~7u);
  // Plane rows hold every pixel of the row, padded to a whole 16-bit word.
  const uint16_t row_bytes = chunky ? j.width : uint16_t((j.width + 7u) / 8u);
  j.plane_row = uint16_t((row_bytes + 1u) & ~1u);
  const uint16_t cmap = j.planes == 8 ? 768 : 48;
  if (!state.has_dac) ega_palette_to_rgb(dac_palette);

  uint8_t header[48] = {};
  std::memcpy(header, "FORM", 4);
  std::memcpy(header + 8, chunky ? "PBM " : "ILBM", 4);
  std::memcpy(header + 12, "BMHD", 4);
  put32be(header + 16, 20);
  put16be(header + 20, j.width);
  put16be(header + 22, uint16_t(state.shown_virtual_rows));
  header[28] = j.planes;
  header[30] = packed ? 1 : 0;
  header[34] = header[35] = 1;
  put16be(header + 36, uint16_t(state.screen_width));
  put16be(header + 38, uint16_t(state.screen_height));
  std::memcpy(header + 40, "CMAP", 4);
  put32be(header + 44, cmap);
  uint8_t body_header[8] = {'B', 'O', 'D', 'Y'};
  if (write_output(header, 48, kCantWrite) < 0 || write_output(dac_palette, cmap, kCantWrite) < 0 ||
      write_output(body_header, 8, kCantWrite) < 0)
    end_with_cannot_write(path);

  // The packed row: single bytes between runs of two grow by a third.
  auto* work = static_cast<uint8_t*>(allocate(3u * j.plane_row + 8u));
  if (!work) return kNoMemory;
  j.row = work;
  j.out = work + j.plane_row;
  int16_t result = write_rows(j);
  release(work);
  if (result < 0) return result;
  if (j.body & 1) {
    const uint8_t pad = 0;
    if (write_output(&pad, 1, kFileError) < 0) return kFileError;
  }
  put32be(body_header + 4, j.body);
  const uint32_t body_at = 48u + cmap;
  const uint32_t form = 4 + 28 + 8 + cmap + 8 + j.body + (j.body & 1);
  put32be(header + 4, form);
  if (seek_file(work_buffers.picture_file, 4, 0) != 4 || write_output(header + 4, 4, kFileError) < 0)
    return kFileError;
  if (seek_file(work_buffers.picture_file, int32_t(body_at), 0) != int32_t(body_at) ||
      write_output(body_header, 8, kFileError) < 0)
    return kFileError;
  return 0;
}

}  // namespace

uint16_t compress_byterun1(const uint8_t* source, uint8_t* dest, uint16_t count) {
  uint8_t* out = dest;
  uint8_t* literal = nullptr;  // header byte of the open literal packet
  uint16_t i = 0;
  while (i < count) {
    const uint8_t b = source[i];
    uint16_t run = 1;
    while (i + run < count && source[i + run] == b && run < kLongest) ++run;
    if (run >= 2) {
      literal = nullptr;
      *out++ = uint8_t(1 - run);
      *out++ = b;
    } else {
      if (!literal) {
        literal = out++;
        *literal = 0xFF;  // no bytes yet
      }
      ++*literal;
      *out++ = b;
      if (*literal == kLongest - 1) literal = nullptr;
    }
    i = uint16_t(i + run);
  }
  return uint16_t(out - dest);
}

int16_t write_lbm(char* base_path, int16_t, int16_t) {
  release_resources(0xEF);
  if (refuse_direct_colour() < 0) return kNotSupported;
  int16_t result = begin_conversion(base_path, "LBM", kBufferCap);
  if (result == 0) {
    const bool chunky =
        (ask_yes_no(state.message_row + 3, 0, "Do you want a DP2 enhanced file? ") & 0xFF) == 'Y';
    const bool packed =
        (ask_yes_no(state.message_row + 4, 0, "Do you want a compressed file? ") & 0xFF) == 'Y';
    show_packing_notice(chunky ? "DP2e" : "DP2");
    result = write_contents(base_path, chunky, packed);
  }
  finish_conversion(result, base_path);
  return 0;
}
