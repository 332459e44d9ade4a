// The BMP decoder. Rows are stored bottom-up (a negative Windows height
// means top-down) and are drawn in file order; uncompressed rows come through
// the buffered reader in whole padded rows, RLE8 and RLE4 bitmaps are
// expanded code by code.
#include "decode/bmp.h"

#include <algorithm>
#include <cstring>

#include "state/results.h"
#include "state/state.h"
#include "display/picture_start.h"
#include "decode/decoder.h"
#include "decode/row_drawing.h"
#include "decode/row_source.h"
#include "display/mode_choice.h"
#include "display/palette.h"
#include "display/pixels.h"
#include "display/poll.h"
#include "display/row_output.h"
#include "platform/platform.h"

namespace {

#pragma pack(push, 1)
struct BmpFileHeader {
  char signature[2];  // "BM"
  uint8_t file_size[4];
  uint8_t reserved[4];
  uint8_t data_offset[4];
};
struct Os2Header {  // after the 4-byte header size 12
  uint8_t width[2];
  uint8_t height[2];
  uint8_t planes[2];
  uint8_t bits[2];
};
struct WindowsHeader {  // after the 4-byte header size 40
  uint8_t width[4];
  uint8_t height[4];
  uint8_t planes[2];
  uint8_t bits[2];
  uint8_t compression[4];
  uint8_t image_size[4];
  uint8_t x_resolution[4];
  uint8_t y_resolution[4];
  uint8_t colours_used[4];
  uint8_t colours_important[4];
};
#pragma pack(pop)
static_assert(sizeof(BmpFileHeader) == 14, "the BMP file header is 14 bytes");
static_assert(sizeof(Os2Header) == 8, "the OS/2 header is 12 bytes with its size");
static_assert(sizeof(WindowsHeader) == 36, "the Windows header is 40 bytes with its size");

constexpr uint32_t kOs2HeaderSize = 12, kWindowsHeaderSize = 40;
// The later Windows headers begin as the 40-byte one and go on with the
// colour masks (red, green, blue; alpha from 56 bytes), then colour space
// and profile fields that are not used.
constexpr uint32_t kV2HeaderSize = 52, kV3HeaderSize = 56, kV4HeaderSize = 108, kV5HeaderSize = 124;

bool known_header_size(uint32_t size) {
  return size == kOs2HeaderSize || size == kWindowsHeaderSize || size == kV2HeaderSize || size == kV3HeaderSize ||
         size == kV4HeaderSize || size == kV5HeaderSize;
}

// One colour mask of a bit-field bitmap: where the component sits and how
// many of its bits are kept (the top 8 of a wider one).
struct ColourMask {
  uint8_t shift;  // the lowest bit kept
  uint8_t bits;   // 1 to 8
};
enum Compression : uint8_t { kUncompressed, kRle8, kRle4 };

// The decoder's state for one file, set by the header phase.
struct BmpState {
  uint16_t width, height;
  uint16_t bits;         // bits per pixel
  int16_t p;             // pixels per byte: 8 / bits, 0 for true colour
  Compression compression;
  bool top_down;         // a negative Windows height
  uint32_t row_size;     // bytes of one padded row in the file
  uint16_t source_kind;  // true colour: the PixelFormat of a file row
  // Bit fields other than the usual 5-5-5, 5-6-5 and 8-8-8 masks: each
  // pixel's components are taken out by these and widened to 8 bits.
  bool masked;
  ColourMask masks[3];   // red, green, blue
  uint32_t header_masks[3];  // the masks a header of 52 bytes or more holds
  uint32_t data_offset;  // where the pixel data starts
  // Uncompressed true-colour rows: bytes the last row read got, when the
  // file ended inside it (-1 while the data lasts).
  int32_t short_row;
  // RLE expansion.
  bool data_ended;
  uint16_t video_segment;
  int16_t to_memory;
};
BmpState bmp;

uint32_t le32(const uint8_t* p) { return uint32_t(le16(p)) | uint32_t(le16(p + 2)) << 16; }

// Pixels of a row handed to put_row: twice size doubles the row itself.
int16_t drawn_count() { return int16_t(state.double_size ? state.shown_width / 2 : state.shown_width); }
int16_t column_scale() { return state.double_size ? 2 : 1; }

// ---- Header phase ---------------------------------------------------------------------

bool read_exact(void* out, uint16_t n) {
  return file_read(out, n, work_buffers.picture_file) == int16_t(n);
}

// The sizes and bits of either layout; kFileError on a short read.
int16_t read_info(uint32_t header_size, uint32_t& colours_used, uint32_t& compression) {
  colours_used = 0;
  compression = 0;
  int32_t width, height;
  if (header_size == kOs2HeaderSize) {
    Os2Header h;
    if (!read_exact(&h, sizeof h)) return kFileError;
    width = le16(h.width);
    height = le16(h.height);
    bmp.bits = le16(h.bits);
    join(picture.info_text, kInfoTextSize, "OS/2 PM Bitmap");
  } else {
    WindowsHeader h;
    if (!read_exact(&h, sizeof h)) return kFileError;
    width = int32_t(le32(h.width));
    height = int32_t(le32(h.height));
    bmp.bits = le16(h.bits);
    compression = le32(h.compression);
    colours_used = le32(h.colours_used);
    const char* kind = compression == 1 ? " Compressed RLE8" : compression == 2 ? " Compressed RLE4" : " Uncompressed";
    const char* version = header_size == kV5HeaderSize   ? "Windows V5"
                          : header_size == kV4HeaderSize ? "Windows V4"
                          : header_size == kV3HeaderSize ? "Windows V3"
                          : header_size == kV2HeaderSize ? "Windows V2"
                                                         : "Windows 3.0";
    join(picture.info_text, kInfoTextSize, version, kind, " Bitmap");
    // The rest of a longer header: its first three words are the colour
    // masks; the fields after them are passed over.
    if (header_size > kWindowsHeaderSize) {
      uint8_t rest[kV5HeaderSize - kWindowsHeaderSize];
      if (!read_exact(rest, uint16_t(header_size - kWindowsHeaderSize))) return kFileError;
      for (int i = 0; i < 3; ++i) bmp.header_masks[i] = le32(rest + 4 * i);
    }
  }
  // A negative height stores the rows top-down; the sizes are 16-bit signed
  // words everywhere after this.
  // Widened first: the most negative height has no positive 32-bit value.
  bmp.top_down = height < 0;
  const int64_t rows = height < 0 ? -int64_t(height) : height;
  if (width <= 0 || rows <= 0) return kNotValid;
  if (width > 0x7FFF || rows > 0x7FFF) return kSizeConflict;
  bmp.width = uint16_t(width);
  bmp.height = uint16_t(rows);
  return 0;
}

// A colour mask as shift and width: one run of set bits within the pixel;
// false for an empty mask, a split one or one past the pixel's bits.
bool mask_run(uint32_t mask, ColourMask& out) {
  if (mask == 0) return false;
  if (bmp.bits < 32 && (mask >> bmp.bits) != 0) return false;
  int low = 0;
  while (!(mask >> low & 1)) ++low;
  const uint32_t run = mask >> low;
  if (run & (run + 1)) return false;  // not one run of ones
  int width = 0;
  while (run >> width & 1 && width < 32) ++width;
  out.bits = uint8_t(std::min(width, 8));
  out.shift = uint8_t(low + width - out.bits);
  return true;
}

// Bit fields: the three colour masks, after a 40-byte header or in a longer
// one. 5-5-5 and 5-6-5 words and 8-8-8 in 32 bits take the hi-colour
// formats' own ways; any other masks (4-4-4, 2-3-1, 10-10-10, ...) are taken
// apart pixel by pixel. Overlapping masks are not a picture.
constexpr uint32_t kBitFields = 3, kAlphaBitFields = 6;
int16_t read_bit_fields(uint32_t header_size, uint32_t compression) {
  uint32_t mask[3];
  if (header_size >= kV2HeaderSize) {
    std::copy_n(bmp.header_masks, 3, mask);
  } else {
    // After the 40-byte header: three masks, four with the alpha one.
    uint8_t m[16];
    if (!read_exact(m, compression == kAlphaBitFields ? 16 : 12)) return kFileError;
    for (int i = 0; i < 3; ++i) mask[i] = le32(m + 4 * i);
  }
  const uint32_t red = mask[0], green = mask[1], blue = mask[2];
  if (bmp.bits == 16 && red == 0x7C00 && green == 0x03E0 && blue == 0x001F) return 0;
  if (bmp.bits == 16 && red == 0xF800 && green == 0x07E0 && blue == 0x001F) {
    bmp.source_kind = 3;
    return 0;
  }
  if (bmp.bits == 32 && red == 0xFF0000 && green == 0xFF00 && blue == 0xFF) return 0;
  if ((red & green) || (red & blue) || (green & blue)) return kNotValid;
  for (int i = 0; i < 3; ++i)
    if (!mask_run(mask[i], bmp.masks[i])) return kNotValid;
  bmp.masked = true;
  bmp.source_kind = kRgb24;
  return 0;
}

// 1, 2, 4 and 8 bits are indexed; 16, 24 and 32 go the true-colour way. RLE8
// belongs to 8 bits and RLE4 to 4; other compressions (bit fields, embedded
// JPEG or PNG) are not read.
int16_t check_format(uint32_t header_size, uint32_t compression) {
  switch (bmp.bits) {
    case 1: case 2: case 4: case 8: bmp.p = int16_t(8 / bmp.bits); break;
    case 16: bmp.source_kind = 2; break;  // 5-5-5 unless bit fields say 5-6-5
    case 24: bmp.source_kind = 4; break;
    case 32: bmp.source_kind = 5; break;
    default: return kNotValid;
  }
  if (compression == 0) return 0;
  if ((compression == kBitFields || compression == kAlphaBitFields) && bmp.p == 0 && bmp.bits != 24)
    return read_bit_fields(header_size, compression);
  if (compression == 1 && bmp.bits == 8) bmp.compression = kRle8;
  else if (compression == 2 && bmp.bits == 4) bmp.compression = kRle4;
  else return kNotValid;
  return 0;
}

// `count` colour entries of `entry_size` bytes (blue, green, red, ...); only
// the first 256 fit pic_palette, any others are passed over by the seek to
// the pixel data.
int16_t read_colour_table(uint32_t count, uint16_t entry_size) {
  const uint16_t kept = uint16_t(std::min<uint32_t>(count, 256));
  uint8_t table[256 * 4];
  if (!read_exact(table, uint16_t(kept * entry_size))) return kFileError;
  for (uint16_t i = 0; i < kept; ++i) {
    const uint8_t* e = table + i * entry_size;
    pic_palette[3 * i] = e[2];
    pic_palette[3 * i + 1] = e[1];
    pic_palette[3 * i + 2] = e[0];
  }
  state.colour_count = int16_t(kept);
  return 0;
}

int16_t decode_header() {
  bmp = BmpState{};
  *row_source = RowSource{};
  BmpFileHeader f;
  if (!read_exact(&f, sizeof f)) return kFileError;
  if (f.signature[0] != 'B' || f.signature[1] != 'M') return kNotValid;
  uint8_t size_field[4];
  if (!read_exact(size_field, 4)) return kFileError;
  const uint32_t header_size = le32(size_field);
  if (!known_header_size(header_size)) return kFileError;
  uint32_t colours_used, compression;
  if (const int16_t r = read_info(header_size, colours_used, compression); r < 0) return r;
  if (const int16_t r = check_format(header_size, compression); r < 0) return r;
  state.image_width = int16_t(bmp.width);
  state.image_height = int16_t(bmp.height);
  const uint16_t entry_size = header_size == kOs2HeaderSize ? 3 : 4;
  if (bmp.p == 0) {
    // True colour: no palette; a colour table, if any, is passed over.
    state.colour_count = 0;
    has_palette = 0;
    row_source->pixel_bytes = uint8_t(bmp.bits / 8);
    bmp.row_size = (uint32_t(bmp.width) * (bmp.bits / 8) + 3) & ~3u;
  } else {
    const uint32_t count = colours_used ? colours_used : (1u << bmp.bits);
    if (const int16_t r = read_colour_table(count, entry_size); r < 0) return r;
    has_palette = 1;
    row_source->pixel_bytes = 1;
    bmp.row_size = ((uint32_t(bmp.width) + bmp.p - 1) / bmp.p + 3) & ~3u;
  }
  bmp.data_offset = le32(f.data_offset) & 0x7FFFFFFF;
  if (file_seek(work_buffers.picture_file, int32_t(bmp.data_offset), 0) < 0) return kFileError;
  ++palette_pending;
  return 1;
}

// ---- Uncompressed rows ------------------------------------------------------------------

// Passes over n bytes of the reader.
void skip_bytes(uint32_t n) {
  uint8_t dropped[256];
  while (n > 0) {
    const uint16_t step = uint16_t(std::min<uint32_t>(n, sizeof dropped));
    if (take_bytes(dropped, step) < step) return;
    n -= step;
  }
}

// Row r of the file (0 the first stored) on the screen.
int16_t screen_row(uint16_t r) {
  return int16_t(state.margin_y + (bmp.top_down ? r : bmp.height - 1 - r));
}

// The bytes of a row that hold the drawn pixels: the rest of a row wider than
// the screen (or than the row buffer) is passed over.
uint32_t needed_bytes(int16_t count) {
  if (bmp.p) return (uint32_t(count) + bmp.p - 1) / bmp.p;
  return uint32_t(count) * (bmp.bits / 8);
}

int16_t draw_uncompressed(uint16_t video_segment, int16_t to_memory) {
  uint8_t* row = state.scratch_buffer;
  const int16_t count = drawn_count();
  const uint32_t kept = std::min<uint32_t>({needed_bytes(count), bmp.row_size, state.row_capacity, 0xFFFF});
  int16_t key = 0;
  for (uint16_t r = 0; r < bmp.height; ++r) {
    // Top-down rows past the last screen row cannot be drawn: the rest of
    // the picture is not read.
    if (bmp.top_down && screen_row(r) >= state.virtual_rows) break;
    // A file that ends early is shown as far as it goes: the row it ends
    // in, the rest of that row black, and no rows after it.
    bool ended = false;
    if (bmp.p == 0) {
      // True colour through the row source, into the display's layout or
      // through the reduced palette. Rows below the display's last line
      // are read and not drawn.
      const int32_t n = read_row(row_source);
      if (bmp.short_row >= 0) {
        note_data_ended(r);
        if (bmp.short_row == 0) break;
        ended = true;
      }
      if (n > 0 && screen_row(r) < state.virtual_rows)
        draw_source_row(video_segment, int16_t(screen_row(r) - state.margin_y), to_memory, n);
    } else {
      const uint16_t got = take_bytes(row, uint16_t(kept));
      if (got < kept) {
        note_data_ended(r);
        if (got == 0) break;
        std::memset(row + got, 0, kept - got);
        ended = true;
      } else {
        skip_bytes(bmp.row_size - kept);
      }
      // Rows below the display's last line are read and not drawn.
      if (screen_row(r) >= state.virtual_rows) {
        if (ended) break;
        continue;
      }
      spread_bmp_row(row, bmp.p, uint16_t(kept));
      put_row(video_segment, state.margin_x, screen_row(r), to_memory, count, 1);
    }
    const int16_t k = poll_key(kPollCheck);
    if (k == 27) return 27;
    if (k) key = k;
    if (ended) break;
  }
  return key;
}

// ---- RLE8 and RLE4 --------------------------------------------------------------------------

// The next byte of the compressed data, or -1 once it has ended.
int next_byte() {
  if (bmp.data_ended) return -1;
  // The first negative value is the file's last byte; the refill at the
  // start marks a file without pixel data as ended.
  const int16_t b = read_byte();
  if (b < 0) bmp.data_ended = true;
  return b & 0xFF;
}

// The pixels decoded since the last draw: `pending` of them at the start of
// the buffer, to be drawn from picture column `start_x` of picture row `row`.
struct RleRow {
  int32_t row;      // picture row counted from the top
  uint32_t x;       // picture column of the next pixel
  uint32_t start_x;
  uint32_t pending;
};

void store_pixel(uint8_t* buffer, RleRow& s, uint8_t value) {
  // Pixels past the row buffer are counted, not stored.
  if (s.pending < uint32_t(one_byte_row_limit())) buffer[s.pending] = value;
  ++s.pending;
  ++s.x;
}

void draw_pending(uint8_t* buffer, RleRow& s) {
  (void)buffer;
  const int32_t limit = drawn_count();
  if (s.pending == 0 || s.row < 0 || int32_t(s.start_x) >= limit) return;
  const int32_t n = std::min<int32_t>(int32_t(s.pending), std::min<int32_t>(limit - int32_t(s.start_x), one_byte_row_limit()));
  const int32_t x = state.margin_x + int32_t(s.start_x) * column_scale();
  put_row(bmp.video_segment, int16_t(x), int16_t(state.margin_y + s.row), bmp.to_memory, int16_t(n), 1);
}

void restart_pending(RleRow& s) {
  s.start_x = s.x;
  s.pending = 0;
}

// An encoded run: `n` pixels of `value` (RLE4: its two nibbles in turn).
void encoded_run(uint8_t* buffer, RleRow& s, int n, uint8_t value, int16_t p) {
  for (int i = 0; i < n; ++i)
    store_pixel(buffer, s, p == 2 ? uint8_t((i & 1) ? value & 0x0F : value >> 4) : value);
}

// An absolute run of `n` pixels, padded to a whole number of 16-bit words.
// False when the data ends.
bool absolute_run(uint8_t* buffer, RleRow& s, int n, int16_t p) {
  const int bytes = p == 2 ? (n + 1) / 2 : n;
  for (int i = 0; i < bytes; ++i) {
    const int b = next_byte();
    if (b < 0) return false;
    if (p == 2) {
      store_pixel(buffer, s, uint8_t(b >> 4));
      if (2 * i + 1 < n) store_pixel(buffer, s, uint8_t(b & 0x0F));
    } else {
      store_pixel(buffer, s, uint8_t(b));
    }
  }
  if (bytes & 1) return next_byte() >= 0;
  return true;
}

// What an escape code did: go on, or end with a result; kDataEnded: the
// data ended inside it.
constexpr int16_t kGoOn = 1, kDataEnded = 2;

int16_t escape(uint8_t* buffer, RleRow& s, int e, int16_t p) {
  if (e == 0) {  // end of line
    draw_pending(buffer, s);
    --s.row;
    s.x = 0;
    restart_pending(s);
    return poll_key(kPollCheck) == 27 ? 27 : kGoOn;
  }
  if (e == 1) {  // end of bitmap
    draw_pending(buffer, s);
    return 0;
  }
  if (e == 2) {  // delta
    draw_pending(buffer, s);
    const int dx = next_byte(), dy = next_byte();
    if (dx < 0 || dy < 0) return kDataEnded;
    s.x += uint32_t(dx);
    s.row -= dy;
    restart_pending(s);
    return kGoOn;
  }
  if (!absolute_run(buffer, s, e, p)) return kDataEnded;
  return kGoOn;
}

}  // namespace

void spread_bmp_row(uint8_t* buffer, int16_t p, uint16_t byte_count) {
  if (p <= 1) return;
  const int bits = 8 / p;
  const uint8_t mask = uint8_t((1 << bits) - 1);
  for (int i = int(byte_count) - 1; i >= 0; --i) {
    const uint8_t b = buffer[i];
    uint8_t* out = buffer + i * p;
    for (int k = p - 1; k >= 0; --k) out[k] = uint8_t((b >> ((p - 1 - k) * bits)) & mask);
  }
}

namespace {

// Pixels a compressed row may hold: the width, or the pixels of the
// uncompressed row's padded length.
uint32_t rle_row_limit() {
  const int16_t p = bmp.compression == kRle4 ? 2 : 1;
  return std::max<uint32_t>(bmp.width, bmp.row_size * uint32_t(p));
}

}  // namespace

int16_t expand_bmp_rle(uint8_t* buffer, int16_t p, uint16_t video_segment) {
  (void)video_segment;
  RleRow s{int32_t(bmp.height) - 1, 0, 0, 0};
  if (bmp.top_down) return kNotValid;  // compressed bitmaps are bottom-up only
  for (;;) {
    const int n = next_byte();
    if (n < 0) break;
    int16_t result = kGoOn;
    if (n > 0) {
      const int value = next_byte();
      if (value < 0) break;
      encoded_run(buffer, s, n, uint8_t(value), p);
    } else {
      const int e = next_byte();
      if (e < 0) break;
      result = escape(buffer, s, e, p);
    }
    if (result == kDataEnded) break;
    if (result != kGoOn) return result;
    // Some writers encode each row to its padded length in the file (a
    // 127-pixel RLE8 row as 128 pixels): pixels past the width up to there
    // are not drawn. A row running further is not a picture.
    if (s.x > rle_row_limit()) return kNotValid;
    // Rows above the picture's top cannot be drawn: the bitmap is complete.
    if (s.row < 0) return 0;
  }
  // The data ended before the end of the bitmap: shown as far as it went.
  draw_pending(buffer, s);
  note_data_ended(int32_t(bmp.height) - 1 - s.row);
  return 0;
}

namespace {

// A true-colour bitmap: a hi-colour mode when the display has one that
// fits, otherwise its colours reduced to the palette mode's (the picture is
// read once to count them, then drawn).
int16_t draw_true_colour(uint16_t video_segment, int16_t to_memory) {
  RowSource& s = *row_source;
  s.source = kSourceBmp;
  s.height = bmp.height;
  s.width = bmp.width;
  s.row = state.scratch_buffer;
  s.source_kind = bmp.bits == 16 ? uint16_t(kRgb24) : bmp.source_kind;
  s.convert_option = 0;  // blue first
  s.convert = 0;
  if (file_seek(work_buffers.picture_file, int32_t(bmp.data_offset), 0) < 0) return kFileError;
  start_row_drawing(1, to_memory);
  const int16_t result = draw_uncompressed(video_segment, to_memory);
  end_row_drawing();
  return result;
}

int16_t decode_pixels(uint16_t video_segment, int16_t to_memory) {
  begin_display(to_memory);
  bmp.video_segment = video_segment;
  bmp.to_memory = to_memory;
  if (bmp.p == 0) return draw_true_colour(video_segment, to_memory);
  bmp.data_ended = refill_read_buffer() == 0;
  if (bmp.compression == kUncompressed) return draw_uncompressed(video_segment, to_memory);
  return expand_bmp_rle(state.scratch_buffer, bmp.compression == kRle4 ? 2 : 1, video_segment);
}

// A component of `pixel` under its mask, widened to 8 bits by repeating its
// bits (so the top value of any width is 255).
uint8_t component(uint32_t pixel, ColourMask m) {
  uint32_t v = pixel >> m.shift & ((1u << m.bits) - 1);
  uint32_t wide = 0;
  for (int have = 0; have < 8; have += m.bits) wide = wide << m.bits | v;
  return uint8_t(wide >> (((8 + m.bits - 1) / m.bits) * m.bits - 8));
}

// Bit-field pixels (16 or 32 bits, little-endian) at `row` into 24-bit
// ones, blue first, in place; returns the bytes delivered.
int32_t unmask_pixels(uint8_t* row, uint16_t pixels) {
  const int in = bmp.bits / 8;
  auto convert = [&](uint16_t i) {
    const uint8_t* p = row + uint32_t(i) * in;
    const uint32_t v = in == 2 ? le16(p) : le32(p);
    uint8_t* out = row + 3u * i;
    const uint8_t red = component(v, bmp.masks[0]), green = component(v, bmp.masks[1]),
                  blue = component(v, bmp.masks[2]);
    out[0] = blue;
    out[1] = green;
    out[2] = red;
  };
  // Words widen: from the end backwards; 32-bit pixels narrow: forwards.
  if (in == 2)
    for (uint16_t i = pixels; i-- > 0;) convert(i);
  else
    for (uint16_t i = 0; i < pixels; ++i) convert(i);
  return int32_t(3 * pixels);
}

// `count` bytes of the buffered reader into `row`, in pieces a 16-bit count
// holds (a row of the widest true-colour bitmaps is longer); returns the
// bytes taken.
uint32_t take_row_bytes(uint8_t* row, uint32_t count) {
  uint32_t taken = 0;
  while (taken < count) {
    const uint16_t piece = uint16_t(std::min<uint32_t>(count - taken, 0x8000));
    const uint16_t got = take_bytes(row + taken, piece);
    taken += got;
    if (got < piece) break;
  }
  return taken;
}

}  // namespace

int32_t read_bmp_row(RowSource* s) {
  if (s->restart) {
    s->restart = 0;
    s->rows_left = s->height;
    bmp.short_row = -1;
    refill_read_buffer();
  }
  if (s->rows_left == 0) return 0;
  // As many pixels as the row buffer holds in 24 bits (or in the file's 32).
  const int file_bytes = bmp.bits / 8, row_bytes = std::max(file_bytes, 3);
  const uint16_t pixels = uint16_t(std::min<uint32_t>(bmp.width, state.row_capacity / uint32_t(row_bytes)));
  const uint32_t kept = std::min<uint32_t>(uint32_t(pixels) * file_bytes, bmp.row_size);
  // A short read delivers what the file held, the rest of the row black.
  const uint32_t got = take_row_bytes(s->row, kept);
  if (got < kept) {
    std::memset(s->row + got, 0, kept - got);
    bmp.short_row = int32_t(got);
  } else {
    skip_bytes(bmp.row_size - kept);
  }
  if (bmp.masked) return unmask_pixels(s->row, pixels);
  if (bmp.bits == 16)
    return convert_pixels(s->row, kRgb24, int16_t(bmp.source_kind), pixels, 0, 0);
  return int32_t(kept);
}

int16_t decode_bmp(int16_t phase, uint16_t video_segment, int16_t to_memory) {
  if (phase == 0) return decode_header();
  return decode_pixels(video_segment, to_memory);
}
