// read_row and its readers' common steps, the screen reader, and the
// spreading and packing of pixels that the TIFF reader and writers share.
#include "decode/row_source.h"

#include <algorithm>
#include <cstring>

#include "display/display.h"
#include "display/pixels.h"
#include "display/row_output.h"
#include "platform/platform.h"

namespace {

constexpr uint16_t kGraphicsData = 0x3CF;  // read map select once set_plane_access(2) has run

// Pixels of a row that can be converted to 15-bit values within the row
// buffer: the row buffer holds state.row_capacity bytes.
uint16_t convertible_pixels(uint16_t source_kind) {
  const uint32_t bytes = uint32_t(std::max(pixel_format_bytes(int16_t(source_kind)), 2));
  const uint32_t width = uint32_t(std::max<int16_t>(state.image_width, 0));
  return uint16_t(std::min<uint32_t>(width, state.row_capacity / bytes));
}

}  // namespace

int32_t read_screen_row(RowSource* s) {
  s->restart = 0;
  if (s->rows_left == 0) return 0;
  // Whole bytes a pixel in the hi-colour modes: a 15-bit pixel takes two.
  const uint32_t bits = s->pixel_bytes > 1 ? 8u * s->pixel_bytes : s->sample_bits;
  const uint32_t start = uint32_t(s->top) * s->line_bytes + uint32_t(s->margin_x) * bits / 8;
  const uint8_t planes = std::max<uint8_t>(s->planes, 1);
  // A row longer than the caller's buffer (row_size bytes, the scratch
  // buffer's when not given) is cut to it, every plane alike.
  const uint32_t room = s->row_size ? s->row_size : state.row_capacity;
  const uint32_t per_plane = std::min<uint32_t>(uint32_t(s->pixel_bytes) * s->row_bytes, room / planes);
  if (planes > 1) set_plane_access(2);
  uint32_t copied = 0;
  for (uint8_t p = 0; p < planes; ++p) {
    if (planes > 1) port_write(kGraphicsData, p);
    if (!read_display_bytes(start, s->row + copied, per_plane)) break;
    copied += per_plane;
  }
  return int32_t(copied);
}

int32_t read_row(RowSource* s) {
  int32_t n = 0;
  switch (s->source) {
    case kSourcePcx: n = read_pcx_row(s); break;
    case kSourceTarga: n = read_targa_row(s); break;
    case kSourceTiffLzw:
      // LZW TIFF pictures go through the LZW expander, not through rows.
      s->convert_option = 1;
      break;
    case kSourceTiffStrips: n = read_tiff_strip_row(s); break;
    case kSourceScreen: n = read_screen_row(s); break;
    case kSourceBmp: n = read_bmp_row(s); break;
    default: break;  // no rows from an unknown source
  }
  // Counted down on every call; it stops at 0 so that a caller that reads
  // once more does not start the picture over at 65535 rows.
  if (s->rows_left) --s->rows_left;
  if (s->kept_row && n > 0) std::memcpy(s->kept_row, s->row, std::min<size_t>(size_t(n), state.row_capacity));
  if (s->convert == kConvertTo15 && n > 0)
    n = convert_pixels(s->row, kRgb15, int16_t(s->source_kind), convertible_pixels(s->source_kind),
                       int16_t(s->convert_option), 1);
  return n;
}

bool row_source_ended(const RowSource* s) {
  if (s->restart) return false;
  if (s->source == kSourcePcx) return pcx_data_ended();
  if (s->source == kSourceTarga) return targa_data_ended();
  return false;
}

uint16_t unpack_pixels(uint8_t* buffer, uint16_t byte_count, uint8_t pixels_per_byte) {
  if (pixels_per_byte != 2 && pixels_per_byte != 4 && pixels_per_byte != 8) return byte_count;
  const int bits = 8 / pixels_per_byte;
  const uint8_t mask = uint8_t((1 << bits) - 1);
  for (uint32_t i = byte_count; i-- > 0;) {
    const uint8_t b = buffer[i];
    uint8_t* out = buffer + i * pixels_per_byte;
    for (int k = pixels_per_byte - 1; k >= 0; --k) out[k] = uint8_t(b >> (8 - bits * (k + 1)) & mask);
  }
  return uint16_t(uint32_t(byte_count) * pixels_per_byte);
}

uint16_t pack_pixels(uint8_t* buffer, uint16_t pixel_count, uint8_t pixels_per_byte) {
  if (pixels_per_byte != 2 && pixels_per_byte != 4 && pixels_per_byte != 8) return pixel_count;
  const int bits = 8 / pixels_per_byte;
  const uint8_t mask = uint8_t((1 << bits) - 1);
  const uint32_t bytes = (uint32_t(pixel_count) + pixels_per_byte - 1) / pixels_per_byte;
  for (uint32_t i = 0; i < bytes; ++i) {
    uint8_t b = 0;
    for (int k = 0; k < pixels_per_byte; ++k) {
      const uint32_t p = i * pixels_per_byte + k;
      const uint8_t v = p < pixel_count ? uint8_t(buffer[p] & mask) : 0;
      b = uint8_t(b | v << (8 - bits * (k + 1)));
    }
    buffer[i] = b;
  }
  return uint16_t(bytes);
}

void bit_planes_to_bytes(const uint8_t* source, uint8_t* dest, uint16_t line_bytes, uint8_t planes) {
  std::fill_n(dest, uint32_t(line_bytes) * 8, uint8_t(0));
  for (uint8_t k = 0; k < planes && k < 8; ++k) {
    const uint8_t* plane = source + uint32_t(k) * line_bytes;
    for (uint32_t i = 0; i < line_bytes; ++i)
      for (int bit = 0; bit < 8; ++bit)
        if (plane[i] & (0x80 >> bit)) dest[8 * i + bit] |= uint8_t(1 << k);
  }
}
