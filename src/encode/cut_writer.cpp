// The Dr. Halo writer: the palette file in 512-byte blocks, each question
// and file by itself, then the picture file line by line.
#include "encode/cut_writer.h"

#include <cstdio>
#include <cstring>

#include "state/results.h"
#include "state/state.h"
#include "decode/decoder.h"
#include "display/display.h"
#include "display/boxes.h"
#include "encode/convert.h"
#include "platform/platform.h"

namespace {

constexpr uint16_t kPalCap = 3000, kCutCap = 32010, kLimit = 32000;
constexpr uint16_t kBlock = 512, kHeader = 40, kEntry = 6;
constexpr uint16_t kLongest = 127;

void put16(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}

int16_t write_pal(const char* path, uint16_t colours) {
  if (create_output_file(path) < 0) return kCantWrite;
  const uint16_t length = build_pal_file(state.scratch_buffer, colours);
  return write_output(state.scratch_buffer, length, kFileError);
}

int16_t write_picture(const char* path, uint8_t mask) {
  if (create_output_file(path) < 0) return kCantWrite;
  uint8_t header[6] = {};
  put16(header, uint16_t(state.shown_width));
  put16(header + 2, uint16_t(state.shown_virtual_rows));
  if (write_output(header, 6, kFileError) < 0) return kFileError;
  const uint16_t width = uint16_t(state.shown_width);
  // Single pixels between runs of two take four bytes for three pixels.
  auto* line = static_cast<uint8_t*>(allocate(2u * width + 8u));
  if (!line) return kNoMemory;
  int16_t result = 0;
  for (int16_t r = 0; r < state.shown_virtual_rows && result == 0; ++r) {
    read_picture_row(r);
    const uint16_t length = encode_cut_row(state.scratch_buffer, line, width, mask);
    if (buffered_write(line, length, 0, kLimit) < 0) result = kFileError;
  }
  release(line);
  if (result == 0 && buffered_write(nullptr, 0, 1, kLimit) < 0) result = kFileError;
  return result;
}

}  // namespace

uint16_t build_pal_file(uint8_t* out, uint16_t colours) {
  const bool full = colours == 256;
  std::memset(out, 0, kHeader);
  out[0] = 'A';
  out[1] = 'H';
  put16(out + 2, 0x00E2);
  out[6] = 10;
  put16(out + 8, full ? 60 : 21);
  put16(out + 10, full ? 195 : 0xFFC8);
  put16(out + 12, uint16_t(colours - 1));
  // The largest red, green and blue values: the entries hold 8-bit
  // components, so 255 (readers scale the entries by these).
  for (int c = 0; c < 3; ++c) put16(out + 14 + 2 * c, 255);
  std::memcpy(out + 20, "Dr. Halo", 8);
  uint16_t at = kHeader;
  for (uint16_t i = 0; i < colours; ++i) {
    // An entry never crosses the end of a block.
    if (at % kBlock + kEntry > kBlock) {
      const uint16_t next = uint16_t((at / kBlock + 1) * kBlock);
      std::memset(out + at, 0, next - at);
      at = next;
    }
    for (int c = 0; c < 3; ++c) put16(out + at + 2 * c, dac_palette[3 * i + c]);
    at = uint16_t(at + kEntry);
  }
  const uint16_t end = uint16_t((at + kBlock - 1) / kBlock * kBlock);
  std::memset(out + at, 0, end - at);
  return end;
}

uint16_t encode_cut_row(const uint8_t* pixels, uint8_t* line, uint16_t count, uint8_t mask) {
  uint8_t* out = line + 2;
  uint8_t* literal = nullptr;
  uint16_t i = 0;
  while (i < count) {
    const uint8_t p = uint8_t(pixels[i] & mask);
    uint16_t run = 1;
    while (i + run < count && uint8_t(pixels[i + run] & mask) == p && run < kLongest) ++run;
    if (run >= 2) {
      literal = nullptr;
      *out++ = uint8_t(0x80 + run);
      *out++ = p;
    } else {
      if (!literal) {
        literal = out++;
        *literal = 0;
      }
      ++*literal;
      *out++ = p;
      if (*literal == kLongest) literal = nullptr;
    }
    i = uint16_t(i + run);
  }
  *out++ = 0;
  const uint16_t packets = uint16_t(out - line - 2);
  put16(line, packets);
  return uint16_t(packets + 2);
}

int16_t write_cut(char* base_path, int16_t, int16_t) {
  release_resources(0xEF);
  if (refuse_direct_colour() < 0) return kNotSupported;
  const uint16_t colours = state.use_256 ? 256 : 16;
  const uint8_t mask = state.use_256 ? 0xFF : 0x0F;
  char pal_path[kPathBuf];
  std::snprintf(pal_path, sizeof pal_path, "%s", base_path);
  int16_t result = begin_conversion(pal_path, "PAL", kPalCap);
  if (result != 0) {
    finish_conversion(result, pal_path);
    return 0;
  }
  close_all_boxes();
  if (!state.has_dac) ega_palette_to_rgb(dac_palette);
  result = write_pal(pal_path, colours);
  if (result < 0) {
    finish_conversion(result, pal_path);
    return 0;
  }
  release_resources(0xC1);
  result = begin_conversion(base_path, "CUT", kCutCap);
  if (result == 0) {
    show_packing_notice("Dr. Halo Cut");
    result = write_picture(base_path, mask);
  }
  finish_conversion(result, base_path);
  return 0;
}
