// The GIF writer: the picture on the screen as a GIF 87a file, plain,
// interlaced, turned either way, upside down or mirrored.
#pragma once
#include <cstdint>

enum GifVariant : int16_t {
  kGifPlain = 0,
  kGifCounterClockwise = 1,
  kGifClockwise = 2,
  kGifUpsideDown = 3,
  kGifMirrored = 4,
};

int16_t write_gif(char* base_path, int16_t interlace, int16_t variant);

// The LZW encoder on its own: its string table is a trie of first-child and
// next-sibling links in one 20500-byte block. Codes go into data sub-blocks
// of 254 bytes in the output buffer (reader.read_buffer), which is written to
// the output file at sub-block boundaries once it holds `usable` bytes.
constexpr uint32_t kGifTableBlock = 20500;
struct GifEncoder {
  uint8_t* suffix;          // 4096 entries
  uint16_t* first_child;    // 4096 entries, 0 = none
  uint16_t* next_sibling;   // 4096 entries, 0 = end of the chain
  uint16_t clear_code, end_code, next_code, code_size, code_limit;
  uint16_t prefix;
  uint8_t pixel_mask;
  bool started;             // the first pixel has been taken
  uint32_t accumulator;
  uint16_t bit_count;
  uint16_t packing_width;
  uint16_t block_left;
  uint8_t* length_byte;     // the current sub-block's length byte
  uint8_t* out;             // next free byte of the output buffer
  uint16_t out_count;
  uint16_t usable;
  int16_t failed;           // -3 once a write came out short
};

// Sets the encoder up over `table_block` for pixel values of `bits` bits,
// with output from the start of the output buffer; emits the first clear code.
void gif_encoder_start(GifEncoder& e, uint8_t* table_block, int bits);
void gif_encode_pixels(GifEncoder& e, const uint8_t* pixels, uint16_t count);
// The last string, the end code, the sub-block length, the terminator and
// the trailer, then everything to the file. 0 or -3.
int16_t gif_encoder_finish(GifEncoder& e);
