// The PCX decoder. Rows are run-length packed plane after plane; the header
// phase fills the row source and the palette, the pixel phase draws the rows
// that read_pcx_row assembles.
#include "decode/pcx.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>

#include "state/results.h"
#include "display/picture_start.h"
#include "decode/decoder.h"
#include "decode/row_drawing.h"
#include "decode/row_source.h"
#include "display/display.h"
#include "display/mode_choice.h"
#include "display/palette.h"
#include "display/poll.h"
#include "platform/platform.h"

namespace {

#pragma pack(push, 1)
struct PcxHeader {
  uint8_t manufacturer;  // 10
  uint8_t version;       // 5: a 256-colour palette may end the file
  uint8_t encoding;
  uint8_t bits;  // per pixel per plane
  uint8_t x_min[2], y_min[2], x_max[2], y_max[2];
  uint8_t resolution[4];
  uint8_t palette[48];  // 16 colours, 8-bit components
  uint8_t reserved;
  uint8_t planes;
  uint8_t line_bytes[2];  // bytes of one plane of one row
};
#pragma pack(pop)
static_assert(sizeof(PcxHeader) == 68, "the part of the PCX header read is 68 bytes");

constexpr int32_t kPixelData = 128;
constexpr int32_t kVgaPaletteSize = 769;  // the marker byte 12 and 768 bytes
constexpr uint8_t kVgaPaletteMarker = 12;

// The run-length reader's state and the row layout, for one file.
struct PcxState {
  uint8_t version;
  uint16_t run;  // repeats of `value` still to come
  uint8_t value;
  uint8_t short_row;  // the data ended before the row being read did
};
PcxState pcx;

// Default colours of pictures without their own (8-bit components).
constexpr uint8_t kDefault2[6] = {0, 0, 0, 0xAA, 0xAA, 0xAA};
constexpr uint8_t kDefault4[12] = {0, 0, 0, 0, 0xAA, 0xAA, 0xAA, 0, 0xAA, 0xAA, 0xAA, 0xAA};
constexpr uint8_t kDefault8[24] = {0,    0, 0,    0,    0,    0xAA, 0,    0xAA, 0,    0,    0xAA, 0xAA,
                                   0xAA, 0, 0,    0xAA, 0,    0xAA, 0xAA, 0x55, 0,    0xAA, 0xAA, 0xAA};
constexpr uint8_t kDefault16[48] = {
    0x00, 0x00, 0x00, 0x00, 0x00, 0xA8, 0x00, 0xA8, 0x00, 0x00, 0xA8, 0xA8, 0xA8, 0x00, 0x00, 0xA8,
    0x00, 0xA8, 0xA8, 0x54, 0x00, 0xA8, 0xA8, 0xA8, 0x54, 0x54, 0x54, 0x54, 0x54, 0xFC, 0x54, 0xFC,
    0x54, 0x54, 0xFC, 0xFC, 0xFC, 0x54, 0x54, 0xFC, 0x54, 0xFC, 0xFC, 0xFC, 0x54, 0xFC, 0xFC, 0xFC};

// ---- Header phase ---------------------------------------------------------------------

// Bits per plane and planes the row reader assembles: 1, 2, 4 or 8 bits in
// planes that add up to at most 8 bits, or three or four 8-bit planes.
bool readable_layout(uint8_t bits, uint8_t planes) {
  if (bits != 1 && bits != 2 && bits != 4 && bits != 8) return false;
  return bits * planes <= 8 || (bits == 8 && (planes == 3 || planes == 4));
}

void fill_row_source(const PcxHeader& h, uint16_t width, uint16_t height) {
  RowSource& s = *row_source;
  s.source = kSourcePcx;
  s.convert_option = 1;
  s.height = height;
  s.width = width;
  s.sample_bits = h.bits;
  s.pixels_per_byte = uint8_t(8 / h.bits > 1 ? 8 / h.bits : 1);
  s.planes = h.planes;
  s.pixel_bits = uint8_t(h.bits * h.planes);
  s.pixel_bytes = s.row_pixel_bytes = uint8_t((h.bits * h.planes + 7) / 8);
  s.line_bytes = le16(h.line_bytes);
  s.row_bytes = uint32_t(h.planes) * s.line_bytes;
}

// A picture without colours of its own: a grey ramp for 256 colours, else
// the default palette of its colour count. A 16-colour picture gets the EGA
// colours in 256-colour modes too, rather than a black header palette.
void default_palette() {
  if (state.colour_count == 256) {
    for (int i = 0; i < 256; ++i) std::memset(pic_palette + 3 * i, i, 3);
    std::strcat(picture.info_text, "grey");
    return;
  }
  const uint8_t* colours = nullptr;
  size_t bytes = 0;
  switch (state.colour_count) {
    case 2: colours = kDefault2, bytes = sizeof kDefault2; break;
    case 4: colours = kDefault4, bytes = sizeof kDefault4; break;
    case 8: colours = kDefault8, bytes = sizeof kDefault8; break;
    case 16: colours = kDefault16, bytes = sizeof kDefault16; break;
    default: break;
  }
  if (colours) std::memcpy(pic_palette, colours, bytes);
  std::strcat(picture.info_text, "EGA");
}

// The 256-colour palette after the pixel data: 769 bytes before the end, a 12.
void read_vga_palette(int16_t file) {
  uint8_t marker = 0;
  if (file_seek(file, -kVgaPaletteSize, 2) < 0) return;
  if (file_read(&marker, 1, file) != 1 || marker != kVgaPaletteMarker) return;
  if (file_read(pic_palette, 768, file) != 768) return;
  ++palette_pending;
  std::strcat(picture.info_text, "VGA");
}

int16_t decode_header() {
  pcx = PcxState{};
  display.temp_16_colour = 0;
  row_source_record = RowSource{};
  PcxHeader h;
  const int16_t file = work_buffers.picture_file;
  if (file_read(&h, sizeof h, file) < int16_t(sizeof h)) return kFileError;
  if (h.manufacturer != 10) return kNotValid;
  if (h.planes == 0) h.planes = 1;
  if (!readable_layout(h.bits, h.planes)) return kNotValid;
  const int32_t width = int32_t(le16(h.x_max)) - le16(h.x_min) + 1;
  const int32_t height = int32_t(le16(h.y_max)) - le16(h.y_min) + 1;
  if (width <= 0 || height <= 0) return kFileError;
  if (width > 0x7FFF || height > 0x7FFF) return kSizeConflict;  // sizes are signed words
  // A line length of 0, or one whose row of planes passes 32767 bytes (or
  // the larger row buffer of a run given one), belongs to no picture this
  // reader can hold: the header is damaged.
  const uint32_t row_limit = std::max<uint32_t>(0x7FFF, state.row_capacity);
  if (le16(h.line_bytes) == 0 || uint32_t(h.planes) * le16(h.line_bytes) > row_limit) return kFileError;
  pcx.version = h.version;
  fill_row_source(h, uint16_t(width), uint16_t(height));
  state.image_width = int16_t(width);
  state.image_height = int16_t(height);
  const int pixel_bits = h.bits * h.planes;
  state.colour_count = int16_t(pixel_bits >= 16 ? 0 : 1 << pixel_bits);
  has_palette = 0;
  std::strcpy(picture.info_text, "ZSoft ");
  if (state.colour_count == 0) {
    char text[40];
    std::snprintf(text, sizeof text, "%d bits with %d planes", pixel_bits, h.planes);
    std::strcat(picture.info_text, text);
  } else {
    palette_pending = int16_t(std::count_if(h.palette, h.palette + 48, [](uint8_t b) { return b != 0; }));
    if (palette_pending) std::memcpy(pic_palette, h.palette, sizeof h.palette);
    if (h.version == 5) read_vga_palette(file);
    if (!palette_pending) default_palette();
    char text[40];
    std::snprintf(text, sizeof text, " with %d plane(s)", h.planes);
    std::strcat(picture.info_text, text);
    palette_pending = 1;
    has_palette = state.colour_count == 2 ? 0 : 1;
  }
  row_source->convert = uint16_t(has_palette);
  if (palette_pending) {
    row_source->palette = pic_palette;
    ++row_source->remap;
  }
  return has_palette;
}

// ---- Row reading ----------------------------------------------------------------------------

// The next byte of the run-length data. Past the end of the file the reader
// gives zero bytes: rows are still drawn to the last.
uint8_t next_byte() {
  if (pcx.run) {
    --pcx.run;
    return pcx.value;
  }
  const uint8_t b = uint8_t(read_byte());
  if (b < 0xC0) return b;
  pcx.value = uint8_t(read_byte());
  // A count of 0 counts down from 0: its value repeats 65536 times (in
  // effect to the end of the row, where runs are cut).
  pcx.run = uint16_t((b & 0x3F) - 1);
  return pcx.value;
}

// The file has ended with no run pending: every byte left is zero, and the
// rows are already cleared, so the rest of the row need not be read byte by
// byte (a damaged header may claim lines of 32 KB from a file of a few bytes).
bool data_ended() { return pcx.run == 0 && reader.read_count <= 0; }

// The bulk of a row, eight bytes at a time: a span of literal bytes (found
// by the top two bits of each byte) and the short packet that ends it are
// written without a branch on their lengths; the eight values written past
// a span or a run are overwritten by the bytes that follow. Stops, leaving
// the rest to the byte loop, near the end of the buffer (10 bytes before
// `limit`) or of the row (8 before `end`), or at a run longer than eight.
template <uint32_t Step>
void decode_spans(const uint8_t*& p, const uint8_t* limit, uint8_t* out, uint32_t& i, uint32_t end) {
  if constexpr (std::endian::native != std::endian::little) return;
  constexpr uint64_t kTopBits = 0x8080808080808080ull;
  while (limit - p >= 10 && i + 8 <= end) {
    uint64_t bytes;
    std::memcpy(&bytes, p, 8);
    const uint64_t packets = bytes & (bytes << 1) & kTopBits;  // bytes of C0h and above
    const uint32_t span = packets ? uint32_t(std::countr_zero(packets)) >> 3 : 8;
    uint8_t* at = out + size_t(i) * Step;
#pragma GCC unroll 8
    for (uint32_t k = 0; k < 8; ++k) at[k * Step] = uint8_t(bytes >> (8 * k));
    i += span;
    p += span;
    if (span == 8) continue;
    const uint32_t n = p[0] & 0x3Fu;
    if (n == 0 || n > 8 || i + 8 > end) return;
    const uint8_t value = p[1];
    at = out + size_t(i) * Step;
#pragma GCC unroll 8
    for (uint32_t k = 0; k < 8; ++k) at[k * Step] = value;
    i += n;
    p += 2;
  }
}

// The same for the steps rows use: one byte, or one plane of 3 or 4.
void decode_spans(const uint8_t*& p, const uint8_t* limit, uint8_t* out, uint32_t stride, uint32_t& i,
                  uint32_t end) {
  switch (stride) {
    case 1: return decode_spans<1>(p, limit, out, i, end);
    case 3: return decode_spans<3>(p, limit, out, i, end);
    case 4: return decode_spans<4>(p, limit, out, i, end);
    default: return;
  }
}

// Decodes `count` bytes of the run-length stream, as many calls of next_byte
// would: byte i goes to out[i * stride] while i < keep. Runs are filled
// whole and literal bytes taken straight from the reader.
void decode_bytes(uint8_t* out, uint32_t stride, uint32_t count, uint32_t keep) {
  uint32_t i = 0;
  while (i < count) {
    if (pcx.run) {
      const uint32_t n = std::min<uint32_t>(pcx.run, count - i);
      const uint32_t end = std::min(i + n, keep);
      for (uint32_t j = i; j < end; ++j) out[j * stride] = pcx.value;
      pcx.run = uint16_t(pcx.run - n);
      i += n;
      continue;
    }
    // Straight from the buffer while it holds a whole packet and one byte
    // more (read_byte takes the last byte, refilling the buffer behind it).
    {
      const uint8_t* p = reader.read_pos;
      const uint8_t* const start = p;
      const uint8_t* const limit = p + std::max<int32_t>(reader.read_count - 2, 0);
      for (;;) {
        decode_spans(p, limit, out, stride, i, std::min(count, keep));
        if (p >= limit || i >= count) break;
        const uint8_t c = *p;
        if (c < 0xC0) {
          if (i < keep) out[size_t(i) * stride] = c;
          ++p;
          ++i;
          continue;
        }
        const uint8_t value = p[1];
        p += 2;
        // A count of 0 repeats its value 65536 times (cut at the row's end).
        const uint32_t n = (c & 0x3F) ? (c & 0x3F) : 0x10000;
        const uint32_t take = std::min(n, count - i);
        const uint32_t end = std::min(i + take, keep);
        for (uint32_t j = i; j < end; ++j) out[size_t(j) * stride] = value;
        i += take;
        if (take < n) {
          pcx.value = value;
          pcx.run = uint16_t(n - take);
          break;
        }
      }
      reader.read_count = int16_t(reader.read_count - (p - start));
      reader.read_pos = const_cast<uint8_t*>(p);
      if (i == count) break;
      if (pcx.run) continue;
    }
    if (data_ended()) {
      pcx.short_row = 1;
      return;
    }
    uint8_t b = uint8_t(read_byte());
    if (b >= 0xC0) {
      pcx.value = uint8_t(read_byte());
      pcx.run = uint16_t((b & 0x3F) - 1);
      b = pcx.value;
    }
    if (i < keep) out[i * stride] = b;
    ++i;
  }
}


// Planes of 1, 2 or 4 bits: each plane's pixels give bits k x bits and up
// of the pixel at their position.
void read_packed_planes(RowSource& s) {
  const uint32_t width = std::min<uint32_t>(s.width, state.row_capacity);
  std::memset(s.row, 0, width);
  const int bits = s.sample_bits;
  const uint8_t mask = uint8_t((1 << bits) - 1);
  for (int k = 0; k < s.planes; ++k) {
    uint32_t x = 0;
    for (uint32_t i = 0; i < s.line_bytes; ++i) {
      if (data_ended()) {
        pcx.short_row = 1;
        return;
      }
      const uint8_t b = next_byte();
      for (int shift = 8 - bits; shift >= 0; shift -= bits, ++x)
        if (x < width) s.row[x] = uint8_t(s.row[x] | ((b >> shift) & mask) << (k * bits));
    }
  }
}

// 8-bit planes side by side: plane k gives byte k of each pixel.
void read_byte_planes(RowSource& s) {
  const uint32_t step = s.planes;
  const uint32_t width = std::min<uint32_t>(s.width, state.row_capacity / step);
  std::memset(s.row, 0, width * step);
  // A run may carry from one plane into the next within a row: the row is
  // one stream, cut only at its end.
  for (uint32_t k = 0; k < step; ++k) decode_bytes(s.row + k, step, s.line_bytes, width);
}

void read_index_row(RowSource& s) {
  const uint32_t width = std::min<uint32_t>(s.width, state.row_capacity);
  std::memset(s.row, 0, width);
  decode_bytes(s.row, 1, s.line_bytes, width);
}

// ---- Pixel phase --------------------------------------------------------------------------

int16_t draw_rows(uint16_t video_segment, int16_t to_memory) {
  RowSource& s = *row_source;
  int16_t key = 0;
  for (int16_t r = 0; s.rows_left; ++r) {
    // Rows past the display's last line cannot be drawn: the rest of the
    // picture is not read (a damaged header may claim 32767 rows of 32 KB
    // from a file of a few bytes).
    if (state.margin_y + r >= state.virtual_rows) break;
    const int32_t n = read_row(&s);
    if (n < 0) return kFileError;
    if (n == 0) return key;  // the data has ended
    draw_source_row(video_segment, r, to_memory, n);
    const int16_t k = poll_key(kPollCheck);
    if (k == kEscape) return kEscape;
    if (k) key = k;
  }
  return key;
}

}  // namespace

bool pcx_data_ended() { return data_ended(); }

int32_t read_pcx_row(RowSource* s) {
  if (s->restart) {
    pcx.run = 0;
    pcx.short_row = 0;
    s->rows_left = s->height;
    s->restart = 0;
    refill_read_buffer();
  }
  if (s->rows_left == 0) return 0;
  // A file that ends early is shown as far as it goes: the row the data
  // ends in (the rest of it black), and no rows after it.
  const int32_t rows_read = int32_t(s->height) - s->rows_left;
  if (pcx.short_row || data_ended()) {
    note_data_ended(rows_read);
    return 0;
  }
  pcx.run = 0;  // runs never carry from one row to the next
  if (s->pixel_bits <= 8 && s->sample_bits < 8) {
    read_packed_planes(*s);
    s->row_pixel_bytes = 1;
    s->row_bytes = s->line_bytes;
  } else if (s->pixel_bits == 8) {
    read_index_row(*s);
  } else {
    read_byte_planes(*s);
  }
  if (pcx.short_row) note_data_ended(rows_read);
  return int32_t(std::min<uint32_t>(s->row_bytes, state.row_capacity));
}

int16_t decode_pcx(int16_t phase, uint16_t video_segment, int16_t to_memory) {
  if (phase == 0) return decode_header();
  begin_display(to_memory);
  RowSource& s = *row_source;
  s.row = state.scratch_buffer;
  file_seek(work_buffers.picture_file, kPixelData, 0);
  const bool true_colour = s.pixel_bytes > 1;
  s.source_kind = s.pixel_bytes == 4 ? 5 : s.pixel_bytes == 3 ? 4 : 1;
  s.convert = 1;
  start_row_drawing(true_colour, to_memory);
  const int16_t result = draw_rows(video_segment, to_memory);
  end_row_drawing();
  return result;
}
