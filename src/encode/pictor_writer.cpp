// The Pictor / PC Paint writer: rows from the bottom up, one byte per pixel,
// two pixels per byte, or four bit planes one after the other; collected
// into blocks of about 8000 raw bytes, each packed with its own run marker.
#include "encode/pictor_writer.h"

#include <cstring>

#include "state/results.h"
#include "state/state.h"
#include "decode/decoder.h"
#include "display/display.h"
#include "display/boxes.h"
#include "encode/convert.h"
#include "platform/platform.h"

namespace {

constexpr uint16_t kBufferCap = 10000;
constexpr uint16_t kBlockFill = 8000;

enum class Layout { bytes, nibbles, planes };

void put16(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}

struct Collector {
  uint8_t* raw;      // the collection block
  uint16_t held;
  uint8_t* packed;   // its packed form
  uint16_t blocks;
};

int16_t write_block(Collector& c) {
  if (c.held == 0) return 0;
  const uint8_t marker = pictor_marker(c.raw, c.held);
  const uint16_t n = pack_pictor_block(c.raw, c.held, marker, c.packed + 5);
  put16(c.packed, uint16_t(n + 5));
  put16(c.packed + 2, c.held);
  c.packed[4] = marker;
  c.held = 0;
  ++c.blocks;
  return write_output(c.packed, uint16_t(n + 5), kFileError);
}

int16_t append(Collector& c, const uint8_t* data, uint16_t n) {
  std::memcpy(c.raw + c.held, data, n);
  c.held = uint16_t(c.held + n);
  return c.held >= kBlockFill ? write_block(c) : 0;
}

int16_t write_data(Collector& c, Layout layout) {
  const uint16_t width = uint16_t(state.shown_width);
  uint8_t* row = state.scratch_buffer;
  if (layout == Layout::planes) {
    for (int16_t p = 0; p < 4; ++p) {
      for (int16_t y = int16_t(state.shown_virtual_rows - 1); y >= 0; --y) {
        read_plane_row(int16_t(state.margin_y + y), row, state.margin_x, int16_t(width), p);
        if (append(c, row, uint16_t(width / 8)) < 0) return kFileError;
      }
      // A block never holds data of two planes.
      if (write_block(c) < 0) return kFileError;
    }
    return 0;
  }
  for (int16_t y = int16_t(state.shown_virtual_rows - 1); y >= 0; --y) {
    read_picture_row(y);
    uint16_t n = width;
    if (layout == Layout::nibbles) {
      n = uint16_t((width + 1) / 2);
      row[width] = 0;
      for (uint16_t i = 0; i < n; ++i)
        row[i] = uint8_t((row[2 * i] & 0x0F) << 4 | (row[2 * i + 1] & 0x0F));
    }
    if (append(c, row, n) < 0) return kFileError;
  }
  return write_block(c);
}

int16_t write_contents(const char* path, Layout layout) {
  if (layout == Layout::planes) state.shown_width = whole_plane_bytes_width(state.shown_width);
  const bool dac = state.has_dac != 0;
  uint8_t palette[768];
  uint16_t palette_length = 0;
  uint8_t header[17] = {0x34, 0x12};
  put16(header + 2, uint16_t(state.shown_width));
  put16(header + 4, uint16_t(state.shown_virtual_rows));
  header[11] = 0xFF;
  uint16_t palette_type = 3;
  switch (layout) {
    case Layout::bytes:
      header[10] = 8;
      header[12] = 'L';
      palette_type = dac ? 4 : 3;
      palette_length = 768;
      for (int i = 0; i < 768; ++i) palette[i] = uint8_t(dac_palette[i] / 4);
      break;
    case Layout::planes:
      header[10] = 0x31;
      header[12] = dac ? 'M' : 'G';
      palette_type = dac ? 4 : 3;
      if (dac) {
        palette_length = 48;
        for (int i = 0; i < 48; ++i) palette[i] = uint8_t(dac_palette[i] / 4);
      } else {
        palette_length = 16;
        std::memcpy(palette, ega_palette, 16);
      }
      break;
    case Layout::nibbles:
      header[10] = 4;
      header[12] = 'G';
      palette_length = 16;
      for (int i = 0; i < 16; ++i) palette[i] = dac ? ega_colour_code(dac_palette + 3 * i) : ega_palette[i];
      break;
  }
  put16(header + 13, palette_type);
  put16(header + 15, palette_length);
  if (create_output_file(path) < 0) return kCantWrite;
  const uint8_t no_count[2] = {0, 0};
  if (write_output(header, 17, kFileError) < 0 || write_output(palette, palette_length, kFileError) < 0 ||
      write_output(no_count, 2, kFileError) < 0)
    return kFileError;

  // Room for a full block plus the row that fills it, and its packed form
  // (a marker byte alone grows to three bytes).
  const uint32_t raw_size = kBlockFill + uint32_t(state.shown_width) + 8;
  const uint32_t packed_size = raw_size + 2 * (raw_size / 256 + 1) + 8;
  Collector c{};
  c.raw = static_cast<uint8_t*>(allocate(raw_size));
  c.packed = static_cast<uint8_t*>(allocate(packed_size));
  int16_t result = (c.raw && c.packed) ? write_data(c, layout) : int16_t(kNoMemory);
  release(c.raw);
  release(c.packed);
  if (result < 0) return result;
  uint8_t count[2];
  put16(count, c.blocks);
  const int32_t at = 17 + palette_length;
  if (seek_file(work_buffers.picture_file, at, 0) != at) return kFileError;
  return write_output(count, 2, kFileError);
}

}  // namespace

uint8_t pictor_marker(const uint8_t* block, uint16_t n) {
  uint16_t counts[256] = {};
  for (uint16_t i = 0; i < n; ++i) ++counts[block[i]];
  int least = 0;
  for (int v = 0; v < 256; ++v) {
    if (counts[v] == 0) return uint8_t(v);
    if (counts[v] < counts[least]) least = v;
  }
  return uint8_t(least);
}

uint16_t pack_pictor_block(const uint8_t* block, uint16_t n, uint8_t marker, uint8_t* out) {
  uint8_t* p = out;
  uint16_t i = 0;
  while (i < n) {
    const uint8_t b = block[i];
    uint16_t k = 1;
    while (i + k < n && block[i + k] == b) ++k;
    if (k > 2 || b == marker) {
      *p++ = marker;
      if (k < 256) {
        *p++ = uint8_t(k);
      } else {
        *p++ = 0;
        put16(p, k);
        p += 2;
      }
      *p++ = b;
    } else {
      for (uint16_t j = 0; j < k; ++j) *p++ = b;
    }
    i = uint16_t(i + k);
  }
  return uint16_t(p - out);
}

int16_t write_pictor(char* base_path, int16_t, int16_t) {
  release_resources(0xEF);
  if (refuse_direct_colour() < 0) return kNotSupported;
  int16_t result = begin_conversion(base_path, "PIC", kBufferCap);
  if (result == 0) {
    Layout layout = Layout::bytes;
    if (!state.use_256) {
      const uint8_t answer = ask_yes_no(state.message_row + 3, 0, "Do you want a Pictor file?  ") & 0xFF;
      layout = answer == 'N' ? Layout::nibbles : Layout::planes;
    }
    show_packing_notice(layout == Layout::nibbles ? "PC Paint" : "Pictor");
    if (layout == Layout::planes && display.packed_16) {
      print_char(7);
      result = kNotSupported;
    } else {
      result = write_contents(base_path, layout);
    }
  }
  finish_conversion(result, base_path);
  return 0;
}
