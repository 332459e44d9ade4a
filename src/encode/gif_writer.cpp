// The GIF writer: header, colour table, image descriptor, then the pixels
// read back from the screen in the variant's order and LZW-compressed.
#include "encode/gif_writer.h"

#include <algorithm>
#include <cstring>

#include "state/results.h"
#include "state/state.h"
#include "decode/decoder.h"
#include "display/display.h"
#include "display/boxes.h"
#include "encode/convert.h"
#include "platform/platform.h"

namespace {

constexpr uint16_t kBufferCap = 10010;
constexpr uint16_t kBlockData = 254;
constexpr uint16_t kMaxCodeSize = 12;

void reset_tables(GifEncoder& e) {
  std::memset(e.first_child, 0, 4096 * sizeof(uint16_t));
  std::memset(e.next_sibling, 0, 4096 * sizeof(uint16_t));
  for (uint16_t c = 0; c < e.clear_code; ++c) e.suffix[c] = uint8_t(c);
  e.next_code = uint16_t(e.clear_code + 2);
}

void start_block(GifEncoder& e) {
  e.length_byte = e.out;
  *e.out++ = uint8_t(kBlockData);
  ++e.out_count;
  e.block_left = kBlockData;
}

void emit(GifEncoder& e, uint16_t code) {
  e.accumulator |= uint32_t(code & ((1u << e.packing_width) - 1)) << (e.bit_count % 8);
  e.bit_count = uint16_t(e.bit_count + e.packing_width);
  while (e.bit_count > 7) {
    *e.out++ = uint8_t(e.accumulator);
    ++e.out_count;
    e.accumulator >>= 8;
    e.bit_count = uint16_t(e.bit_count - 8);
    if (--e.block_left == 0) {
      if (e.out_count >= e.usable) {
        if (!e.failed && write_output(reader.read_buffer, e.out_count, kFileError) < 0)
          e.failed = kFileError;
        e.out = reader.read_buffer;
        e.out_count = 0;
      }
      start_block(e);
    }
  }
  if (e.code_size != e.packing_width) e.packing_width = e.code_size;
}

}  // namespace

void gif_encoder_start(GifEncoder& e, uint8_t* table_block, int bits) {
  e = GifEncoder{};
  e.suffix = table_block;
  e.first_child = reinterpret_cast<uint16_t*>(table_block + 4096);
  e.next_sibling = reinterpret_cast<uint16_t*>(table_block + 12288);
  e.pixel_mask = uint8_t((1u << bits) - 1);
  const int b = bits == 1 ? 2 : bits;
  e.clear_code = uint16_t(1u << b);
  e.end_code = uint16_t(e.clear_code + 1);
  e.code_size = uint16_t(b + 1);
  e.code_limit = uint16_t(2 * e.clear_code);
  e.packing_width = e.code_size;
  e.out = reader.read_buffer;
  e.out_count = 0;
  e.usable = uint16_t(reader.read_buffer_size > 300 ? reader.read_buffer_size - 300 : 0);
  start_block(e);
  reset_tables(e);
  emit(e, e.clear_code);
}

void gif_encode_pixels(GifEncoder& e, const uint8_t* pixels, uint16_t count) {
  const uint16_t first_size = uint16_t(__builtin_ctz(e.clear_code) + 1);
  for (uint16_t i = 0; i < count; ++i) {
    const uint8_t c = uint8_t(pixels[i] & e.pixel_mask);
    if (!e.started) {
      e.started = true;
      e.prefix = c;
      continue;
    }
    uint16_t child = e.first_child[e.prefix];
    uint16_t last = 0;
    while (child && e.suffix[child] != c) {
      last = child;
      child = e.next_sibling[child];
    }
    if (child) {
      e.prefix = child;
    } else {
      const uint16_t code = e.next_code++;
      e.suffix[code] = c;
      if (last)
        e.next_sibling[last] = code;
      else
        e.first_child[e.prefix] = code;
      emit(e, e.prefix);
      e.prefix = c;
    }
    if (e.next_code == e.code_limit) {
      if (e.code_size < kMaxCodeSize) {
        ++e.code_size;
        e.code_limit = uint16_t(e.code_limit * 2);
      } else {
        // A full table: the clear code still goes out at 12 bits.
        reset_tables(e);
        e.code_size = first_size;
        e.code_limit = uint16_t(2 * e.clear_code);
        emit(e, e.clear_code);
      }
    }
  }
}

int16_t gif_encoder_finish(GifEncoder& e) {
  if (e.started) emit(e, e.prefix);
  emit(e, e.end_code);
  emit(e, 0);  // pushes the last bits of the end code out
  *e.length_byte = uint8_t(kBlockData - e.block_left);
  if (e.block_left == kBlockData) {
    // The last block came out empty: its length byte is the terminator.
    *e.length_byte = 0;
  } else {
    *e.out++ = 0;
    ++e.out_count;
  }
  *e.out++ = ';';
  ++e.out_count;
  if (!e.failed && write_output(reader.read_buffer, e.out_count, kFileError) < 0)
    e.failed = kFileError;
  return e.failed;
}

namespace {

void put16(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}

void encode_piece(void* encoder, const uint8_t* pixels, uint16_t count) {
  gif_encode_pixels(*static_cast<GifEncoder*>(encoder), pixels, count);
}

int16_t encode_picture(char* path, int16_t interlace, int16_t variant, uint8_t* tables) {
  int n = state.use_256 ? 256 : 16;
  if (state.colour_count < n) n = state.colour_count;
  if (n < 2) n = 2;
  // Enough bits for every colour (a count that is no power of two, such as
  // 200, must not lose its upper colours to the pixel mask).
  int bits = 1;
  while ((1 << bits) < n) ++bits;
  const int16_t w = state.shown_width, h = state.shown_virtual_rows;
  const bool turned = variant == kGifCounterClockwise || variant == kGifClockwise;
  const uint16_t out_w = uint16_t(turned ? h : w), out_h = uint16_t(turned ? w : h);

  if (create_output_file(path) < 0) return kCantWrite;
  if (!state.has_dac) ega_palette_to_rgb(dac_palette);
  uint8_t header[13] = {'G', 'I', 'F', '8', '7', 'a'};
  put16(header + 6, out_w);
  put16(header + 8, out_h);
  // A 2-colour picture keeps its colour table too: without one, readers
  // show black and white whatever the screen shows.
  header[10] = uint8_t(0x90 + bits - 1);
  if (write_output(header, 13, kCantWrite) < 0) return kCantWrite;
  // The table holds as many entries as its size field says (2 to the bits):
  // a count such as 176 is rounded up, the rest of the palette filling it.
  if (write_output(dac_palette, uint16_t(3u << bits), kCantWrite) < 0) return kCantWrite;
  uint8_t image[11] = {','};
  put16(image + 5, out_w);
  put16(image + 7, out_h);
  image[9] = uint8_t(bits - 1 + (interlace ? 0x40 : 0));
  image[10] = uint8_t(bits == 1 ? 2 : bits);
  if (write_output(image, 11, kCantWrite) < 0) return kCantWrite;

  GifEncoder e;
  gif_encoder_start(e, tables, bits);
  if (variant != kGifPlain && variant != kGifUpsideDown && display.packed_16) {
    print_char(7);
    return kNotSupported;
  }
  uint8_t* row = state.scratch_buffer;
  const int16_t count = int16_t(turned ? h : w);
  static const uint8_t kFirst[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
  const int passes = interlace ? 4 : 1;
  for (int pass = 0; pass < passes && !e.failed; ++pass) {
    const uint16_t first = interlace ? kFirst[pass] : 0, step = interlace ? kStep[pass] : 1;
    for (uint32_t r = first; r < out_h && !e.failed; r += step) {
      int16_t x = state.margin_x, y = state.margin_y;
      int16_t along = 1;
      switch (variant) {
        case kGifCounterClockwise: x = int16_t(x + w - 1 - int16_t(r)); along = 0; break;
        case kGifClockwise: x = int16_t(x + int16_t(r)); along = 0; break;
        case kGifUpsideDown: y = int16_t(y + h - 1 - int16_t(r)); break;
        default: y = int16_t(y + int16_t(r)); break;
      }
      // A column taller than the row buffer is read and encoded in pieces.
      const int16_t reverse = variant == kGifClockwise || variant == kGifMirrored;
      read_screen_line(y, x, along, uint16_t(count), reverse, row, kScratchSize, encode_piece, &e);
    }
  }
  return gif_encoder_finish(e);
}

}  // namespace

int16_t write_gif(char* base_path, int16_t interlace, int16_t variant) {
  release_resources(0xEF);
  if (refuse_direct_colour() < 0) return kNotSupported;
  auto* tables = static_cast<uint8_t*>(allocate(kGifTableBlock));
  if (!tables) return kNoMemory;
  int16_t result = begin_conversion(base_path, "GIF", kBufferCap);
  if (result == 0) {
    show_packing_notice("GIF");
    result = encode_picture(base_path, interlace, variant, tables);
  }
  finish_conversion(result, base_path);
  release(tables);
  // The writer has shown its own message; the viewer goes on either way.
  return 0;
}
