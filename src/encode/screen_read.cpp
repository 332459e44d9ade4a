// Reading the picture back from display memory: byte-per-pixel displays
// through the bank window, planar displays plane by plane, the 8514/A
// through its adapter interface.
#include <algorithm>
#include <cstring>

#include "state/state.h"
#include "decode/row_source.h"
#include "display/banks.h"
#include "display/display.h"
#include "display/pixels.h"
#include "display/row_output.h"
#include "encode/convert.h"
#include "platform/platform.h"

namespace {

constexpr uint16_t kGc = 0x3CE;
constexpr uint8_t kGcReadMap = 0x04, kGcMode = 0x05;
constexpr int kAiReadImage = 23, kAiTransfer = 24;

// `count` bytes of display memory from the 20-bit address on, crossing bank
// ends.
void read_display(uint32_t address, uint8_t* out, uint32_t count) {
  while (count) {
    display.current_bank = int16_t(address >> 16);
    const uint16_t seg = select_bank_for_read();
    const uint32_t off = address & 0xFFFF;
    const uint32_t piece = std::min<uint32_t>(count, 0x10000 - off);
    far_copy_out(seg, uint16_t(off), out, piece);
    out += piece;
    address += piece;
    count -= piece;
  }
}

uint8_t read_display_byte(uint32_t address) {
  uint8_t b = 0;
  read_display(address, &b, 1);
  return b;
}

bool is_word_format(int16_t kind) { return kind == kRgb15 || kind == kRgb16; }

uint32_t line_address(int32_t y) { return uint32_t(y) * uint16_t(state.bytes_per_line); }

void read_8514(int16_t y, int16_t x, bool along_row, int16_t count, uint8_t* buffer) {
  const uint16_t w = along_row ? uint16_t(count) : 1, h = along_row ? 1 : uint16_t(count);
  uint16_t image[7] = {12, 8, w, h, 0, uint16_t(x), uint16_t(y)};
  call_8514(kAiReadImage, image);
  uint16_t transfer[4] = {6, 0, 0, uint16_t(count)};
  call_8514(kAiTransfer, transfer, buffer);
}

}  // namespace

void read_screen_bytes(int16_t y, int16_t x, int16_t along_row, int16_t count, uint8_t* buffer) {
  if (count <= 0) return;
  if (display.ai_open) {
    read_8514(y, x, along_row != 0, count, buffer);
    return;
  }
  if (display.packed_16) {
    // Two pixels a byte, the left one in the high nibble (low on the S3).
    const bool s3 = state.chipset_id == 23;
    uint8_t b = 0;
    for (int16_t i = 0; i < count; ++i) {
      const uint32_t px = along_row ? uint32_t(uint16_t(x)) + uint32_t(i) : uint16_t(x);
      const uint32_t py = along_row ? uint16_t(y) : uint32_t(uint16_t(y)) + uint32_t(i);
      // Along a row the byte of an odd pixel is the one read for the pixel before.
      if (!along_row || i == 0 || !(px & 1)) b = read_display_byte(line_address(int32_t(py)) + px / 2);
      const bool high = ((px & 1) == 0) != s3;
      buffer[i] = high ? uint8_t(b >> 4) : uint8_t(b & 0x0F);
    }
    return;
  }
  if (along_row) {
    read_display(line_address(y) + uint16_t(x), buffer, uint16_t(count));
    return;
  }
  for (int16_t i = 0; i < count; ++i)
    buffer[i] = read_display_byte(line_address(int32_t(uint16_t(y)) + i) + uint16_t(x));
}

void read_screen_planar(int16_t y, int16_t x, int16_t along_row, int16_t count, uint8_t* buffer,
                        int16_t planes) {
  if (count <= 0) return;
  std::memset(buffer, 0, uint16_t(count));
  const uint32_t ux = uint16_t(x);
  static uint8_t bytes[kScratchSize / 8 + 2];
  for (int16_t p = 0; p < planes; ++p) {
    port_write_index(kGc, kGcMode, 0);
    port_write_index(kGc, kGcReadMap, uint8_t(p));
    const uint8_t bit = uint8_t(1 << p);
    if (along_row) {
      const uint32_t first = ux / 8, last = (ux + uint16_t(count) - 1) / 8;
      const uint32_t n = std::min<uint32_t>(last - first + 1, sizeof bytes);
      read_display(line_address(y) + first, bytes, n);
      for (int16_t i = 0; i < count; ++i) {
        const uint32_t px = ux + uint32_t(i);
        if (px / 8 - first >= n) break;
        if (bytes[px / 8 - first] & (0x80 >> (px & 7))) buffer[i] |= bit;
      }
    } else {
      const uint8_t mask = uint8_t(0x80 >> (ux & 7));
      for (int16_t i = 0; i < count; ++i)
        if (read_display_byte(line_address(int32_t(uint16_t(y)) + i) + ux / 8) & mask)
          buffer[i] |= bit;
    }
  }
  // The row writers set their own plane access again.
  display.plane_access = 2;
  port_write_index(kGc, kGcReadMap, 0);
}

void read_screen_line(int16_t y, int16_t x, int16_t along_row, uint16_t count, int16_t reverse,
                      uint8_t* buffer, uint16_t capacity, ScreenPieceFn take, void* context) {
  if (capacity == 0) return;
  const bool bytes = display.linear_memory || display.ai_open;
  for (uint16_t done = 0; done < count;) {
    const uint16_t n = std::min<uint16_t>(capacity, uint16_t(count - done));
    // Reversed, the first piece is the line's last n pixels.
    const uint16_t start = reverse ? uint16_t(count - done - n) : done;
    const int16_t px = along_row ? int16_t(x + start) : x, py = along_row ? y : int16_t(y + start);
    if (bytes)
      read_screen_bytes(py, px, along_row, int16_t(n), buffer);
    else
      read_screen_planar(py, px, along_row, int16_t(n), buffer, 4);
    if (reverse) std::reverse(buffer, buffer + n);
    take(context, buffer, n);
    done = uint16_t(done + n);
  }
}

void read_plane_row(int16_t y, uint8_t* buffer, int16_t x, int16_t width, int16_t plane) {
  port_write_index(kGc, kGcMode, 0);
  port_write_index(kGc, kGcReadMap, uint8_t(plane));
  read_display(line_address(y) + uint16_t(x) / 8u, buffer, uint16_t(width) / 8u);
  display.plane_access = 2;
  port_write_index(kGc, kGcReadMap, 0);
}

void read_plane_rows(int16_t y, uint8_t* buffer, int16_t x, int16_t width) {
  const uint16_t bytes = uint16_t(uint16_t(width) / 8u);
  for (int16_t p = 0; p < 4; ++p) read_plane_row(y, buffer + p * bytes, x, width, p);
}

void extract_bit_plane(uint8_t mask, const uint8_t* source, uint8_t* dest) {
  const uint16_t width = uint16_t(state.shown_width);
  std::memset(dest, 0, (width + 7u) / 8u);
  for (uint16_t i = 0; i < width; ++i)
    if (source[i] & mask) dest[i / 8] |= uint8_t(0x80 >> (i % 8));
}

void read_picture_row(int16_t picture_row) {
  const int16_t y = int16_t(state.margin_y + picture_row);
  const int16_t count = int16_t(std::min<uint32_t>(uint32_t(std::max<int16_t>(state.shown_width, 0)), state.row_capacity));
  if (display.linear_memory || display.ai_open)
    read_screen_bytes(y, state.margin_x, 1, count, state.scratch_buffer);
  else
    read_screen_planar(y, state.margin_x, 1, count, state.scratch_buffer, 4);
}

void prepare_screen_row_source() {
  RowSource& s = *row_source;
  s = RowSource{};
  s.source = 13;
  s.restart = 1;
  s.height = s.rows_left = uint16_t(state.shown_virtual_rows);
  s.width = uint16_t(state.shown_width);
  s.pixels_per_byte = 1;
  s.row_bytes = s.width;
  if (display.packed_16) {
    s.width = uint16_t((s.width + 1) & ~1u);
    s.pixels_per_byte = 2;
    s.row_bytes = uint16_t(s.width / 2);
  } else if (!state.use_256) {
    s.width = uint16_t((s.width + 7) & ~7u);
    s.pixels_per_byte = 8;
    s.row_bytes = uint16_t(s.width / 8);
  }
  s.planes = desc->plane_count;
  s.line_bytes = desc->bytes_per_line;
  s.sample_bits = s.pixel_bits = desc->pixel_bits;
  s.pixel_bytes = s.row_pixel_bytes = desc->pixel_bytes;
  s.margin_x = uint16_t(state.margin_x);
  s.margin_y = s.top = uint16_t(state.margin_y);
  s.convert_option = desc->hicolour_variant;
  s.source_kind = s.dest_kind = desc->mode_kind;
  s.row = state.scratch_buffer;
  s.row_size = kScratchSize;
  s.convert = 0;
}

void read_screen_indexes(RowSource& s, uint8_t* out, uint16_t count) {
  // Through the reads that know every palette display: planes, nibbles in
  // either order, the 8514/A.
  if (display.linear_memory || display.ai_open)
    read_screen_bytes(int16_t(s.top), state.margin_x, 1, int16_t(count), out);
  else
    read_screen_planar(int16_t(s.top), state.margin_x, 1, int16_t(count), out, 4);
  if (s.rows_left) --s.rows_left;
}

int16_t read_screen_colours(RowSource& s, uint8_t* out, uint16_t count, int16_t dest_kind,
                            int16_t red_first) {
  const int dest_bytes = pixel_format_bytes(dest_kind);
  if (desc->mode_kind <= 1) {
    read_screen_indexes(s, out, count);
    convert_pixels(out, dest_kind, kIndex256, count, 0, red_first);
    return int16_t(uint32_t(count) * dest_bytes);
  }
  // Hi-colour displays through the screen row source, a piece of the row at
  // a time: the row buffer holds kScratchSize bytes, less than a long row of
  // 32-bit pixels.
  constexpr uint16_t kPiece = kScratchSize / 4;
  const uint16_t rows_left = s.rows_left, left_edge = s.margin_x;
  for (uint16_t done = 0; done < count;) {
    const uint16_t piece = std::min<uint16_t>(kPiece, uint16_t(count - done));
    s.rows_left = rows_left;
    s.margin_x = uint16_t(left_edge + done);
    s.row_bytes = piece;
    s.row = state.scratch_buffer;
    if (read_row(&s) <= 0) std::memset(s.row, 0, uint32_t(piece) * s.pixel_bytes);
    const int16_t source_kind = int16_t(s.source_kind);
    if (is_word_format(source_kind) && is_word_format(dest_kind) && source_kind != dest_kind) {
      // 16-bit words to 15-bit through the colours: the word-to-word
      // conversion keeps only four of the five green bits.
      convert_pixels(s.row, kRgb24, source_kind, piece, 0, 1);
      convert_pixels(s.row, dest_kind, kRgb24, piece, 1, red_first);
    } else {
      convert_pixels(s.row, dest_kind, source_kind, piece, int16_t(s.convert_option), red_first);
    }
    std::memcpy(out + uint32_t(done) * dest_bytes, s.row, uint32_t(piece) * dest_bytes);
    done = uint16_t(done + piece);
  }
  s.margin_x = left_edge;
  s.row_bytes = count;
  return int16_t(uint32_t(count) * dest_bytes);
}
