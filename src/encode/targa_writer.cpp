// The Targa writer: an 18-byte header, then the rows from the bottom of the
// picture up, as 15-bit words (0RRRRRGGGGGBBBBB) or blue, green, red bytes,
// plain or in run-length packets.
#include "encode/targa_writer.h"

#include <cstring>

#include "state/results.h"
#include "state/state.h"
#include "decode/decoder.h"
#include "display/pixels.h"
#include "display/boxes.h"
#include "encode/convert.h"
#include "platform/platform.h"

namespace {

constexpr uint16_t kBufferCap = 22010;
constexpr uint16_t kWriteAt = 15000;
constexpr uint16_t kLongestPacket = 128;

bool same_pixel(const uint8_t* a, const uint8_t* b, uint16_t bytes) { return std::memcmp(a, b, bytes) == 0; }

// The bytes a row of `count` pixels can take once packed: every packet
// holds at least one pixel, so at most one header byte a pixel.
uint32_t packed_row_bound(uint16_t count, uint16_t pixel_bytes) {
  return uint32_t(count) * (pixel_bytes + 1u);
}

int16_t write_rows(uint16_t pixel_bytes, bool compressed) {
  const uint16_t width = uint16_t(state.shown_width);
  const uint32_t row_bytes = uint32_t(width) * pixel_bytes;
  // The row's colours (room for four bytes a pixel while converting), and
  // for packed files the row's packets.
  const uint32_t colour_bytes = 4u * width;
  auto* work = static_cast<uint8_t*>(allocate(colour_bytes + (compressed ? packed_row_bound(width, pixel_bytes) : 0)));
  if (!work) return kNoMemory;
  uint8_t* colours = work;
  uint8_t* packets = work + colour_bytes;
  RowSource& s = *row_source;
  prepare_screen_row_source();
  // The first row of the file is the picture's bottom row.
  s.top = uint16_t(state.margin_y + state.shown_virtual_rows - 1);
  const int16_t kind = pixel_bytes == 3 ? kRgb24 : kRgb15;
  int16_t result = 0;
  for (int16_t row = 0; row < state.shown_virtual_rows && result >= 0; ++row) {
    read_screen_colours(s, colours, width, kind, 0);
    s.top = uint16_t(s.top - 1);
    const uint8_t* data = colours;
    uint32_t length = row_bytes;
    if (compressed) {
      length = encode_targa_row(colours, width, pixel_bytes, packets);
      data = packets;
    }
    result = buffered_write_row(data, length, kWriteAt);
  }
  release(work);
  if (result < 0) return result;
  return buffered_write(nullptr, 0, 1, kWriteAt) < 0 ? kFileError : 0;
}

int16_t write_file_contents(const char* path, uint16_t pixel_bytes, bool compressed) {
  if (create_output_file(path) < 0) return kCantWrite;
  uint8_t header[18] = {0, 0, uint8_t(compressed ? 10 : 2)};
  const uint16_t width = uint16_t(state.shown_width), height = uint16_t(state.shown_virtual_rows);
  header[12] = uint8_t(width);
  header[13] = uint8_t(width >> 8);
  header[14] = uint8_t(height);
  header[15] = uint8_t(height >> 8);
  header[16] = pixel_bytes == 3 ? 24 : 16;
  if (write_output(header, sizeof header, kFileError) < 0) return kFileError;
  // An EGA screen's colours are its palette register values.
  if (!state.has_dac) ega_palette_to_rgb(dac_palette);
  return write_rows(pixel_bytes, compressed);
}

}  // namespace

uint32_t encode_targa_row(const uint8_t* pixels, uint16_t count, uint16_t pixel_bytes, uint8_t* out) {
  uint8_t* p = out;
  const auto at = [&](uint32_t i) { return pixels + i * pixel_bytes; };
  uint32_t i = 0;
  while (i < count) {
    uint32_t n = 1;
    if (i + 1 < count && same_pixel(at(i + 1), at(i), pixel_bytes)) {
      while (n < kLongestPacket && i + n < count && same_pixel(at(i + n), at(i), pixel_bytes)) ++n;
      *p++ = uint8_t(0x80 | (n - 1));
      std::memcpy(p, at(i), pixel_bytes);
      p += pixel_bytes;
    } else {
      while (n < kLongestPacket && i + n < count && !same_pixel(at(i + n), at(i + n - 1), pixel_bytes)) ++n;
      *p++ = uint8_t(n - 1);
      std::memcpy(p, at(i), n * pixel_bytes);
      p += n * pixel_bytes;
    }
    i += n;
  }
  return uint32_t(p - out);
}

int16_t write_targa(char* base_path, int16_t, int16_t) {
  release_resources(0xEF);
  int16_t result = begin_conversion(base_path, "TGA", kBufferCap);
  if (result == 0) {
    const bool bits24 =
        (ask_yes_no(state.message_row + 3, 0, "Do you want a Targa 24 file? ") & 0xFF) == 'Y';
    const bool compressed =
        (ask_yes_no(state.message_row + 4, 0, "Do you want a compressed file? ") & 0xFF) == 'Y';
    char name[40];
    join(name, sizeof name, "Targa ", bits24 ? "24" : "16", compressed ? " compressed" : "");
    show_packing_notice(name);
    result = write_file_contents(base_path, bits24 ? 3 : 2, compressed);
  }
  finish_conversion(result, base_path);
  return 0;
}
