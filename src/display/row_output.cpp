// Row output: the row buffer translated, doubled and clipped, then written in
// the layout of the current mode (bytes in 64 KB banks, packed nibbles, four
// bit planes, the 8514/A) or into a memory image; and the other transfers of
// display memory.
#include "display/row_output.h"

#include <algorithm>
#include <cstring>

#include "state/state.h"
#include "display/banks.h"
#include "display/display.h"
#include "platform/platform.h"

int16_t transparent_on;
uint8_t transparent_index;

namespace {

constexpr uint16_t kSeq = 0x3C4, kGc = 0x3CE;
constexpr uint8_t kGcReadMap = 0x04, kGcMode = 0x05, kGcBitMask = 0x08, kSeqMapMask = 0x02;
constexpr uint32_t kBank = 0x10000;
constexpr uint16_t kBankParagraphs = 0x1000;

uint8_t* row_buffer() { return state.scratch_buffer; }

// ---- memory images ------------------------------------------------------------

// Bytes a memory image may take from segment:0: the size of the DOS block
// when the segment starts one (its control block precedes it), else the rest
// of conventional memory.
uint32_t image_limit(uint16_t segment) {
  if (segment == 0 || segment >= kVideoWindow) return 0;
  const uint32_t to_top = (uint32_t(kVideoWindow) - segment) * 16;
  const uint8_t sig = far_peek(uint16_t(segment - 1), 0);
  if (sig == 'M' || sig == 'Z') return std::min(to_top, uint32_t(far_peek16(uint16_t(segment - 1), 3)) * 16);
  return to_top;
}

// Memory-image transfers at a 32-bit offset: every 64 KB the segment moves
// on by 0x1000. The caller has checked the offset against image_limit.
template <class Copy>
void image_transfer(uint16_t segment, uint32_t offset, uint32_t n, Copy copy) {
  uint32_t done = 0;
  while (n) {
    const uint16_t seg = uint16_t(segment + (offset >> 16) * kBankParagraphs);
    const uint32_t off = offset & 0xFFFF;
    const uint32_t piece = std::min(n, kBank - off);
    copy(seg, uint16_t(off), done, piece);
    done += piece;
    offset += piece;
    n -= piece;
  }
}

void image_write(uint16_t segment, uint32_t offset, const uint8_t* src, uint32_t n) {
  image_transfer(segment, offset, n, [src](uint16_t seg, uint16_t off, uint32_t at, uint32_t len) {
    far_copy_in(seg, off, src + at, len);
  });
}

void image_read(uint16_t segment, uint32_t offset, uint8_t* dst, uint32_t n) {
  image_transfer(segment, offset, n, [dst](uint16_t seg, uint16_t off, uint32_t at, uint32_t len) {
    far_copy_out(seg, off, dst + at, len);
  });
}

// Limits n so that offset + n stays within the image; false when nothing fits.
bool fit_image(uint16_t segment, uint32_t offset, uint32_t& n) {
  const uint32_t limit = image_limit(segment);
  if (offset >= limit) return false;
  n = std::min(n, limit - offset);
  return true;
}

// ---- display memory -------------------------------------------------------------

// The segment that shows display bank b, switching banks when needed; false
// when b lies beyond the mode's memory. A bank is programmed when it differs
// from current_bank, or when the chip has not been programmed for
// current_bank since the mode was set.
bool display_segment(uint32_t b, uint16_t& segment) {
  segment = window_segment();
  if (state.memory_units == 1 || !display.tall_256_modes) return true;
  if (b == uint32_t(display.current_bank) && display.selected_bank == display.current_bank &&
      display.selected_bank != kNoBank)
    return true;
  if (b >= uint32_t(uint16_t(state.memory_units))) return false;
  display.current_bank = int16_t(b);
  select_bank();
  segment = window_segment();
  return true;
}

// Stores the bytes that differ from the transparent index, in runs.
void copy_skipping_transparent(uint16_t seg, uint16_t off, const uint8_t* src, uint32_t n) {
  uint32_t i = 0;
  while (i < n) {
    while (i < n && src[i] == transparent_index) ++i;
    uint32_t j = i;
    while (j < n && src[j] != transparent_index) ++j;
    if (j > i) far_copy_in(seg, uint16_t(off + i), src + i, j - i);
    i = j;
  }
}

enum class Xfer { write, write_transparent, read };

// Copies n bytes between `buf` and display memory at the 32-bit address
// `addr`, stepping to the next bank at each 64 KB boundary. False when a
// bank beyond the mode's memory is reached (the rest is not copied).
bool display_transfer(uint32_t addr, uint8_t* buf, uint32_t n, Xfer how) {
  while (n) {
    uint16_t seg = 0;
    if (!display_segment(addr >> 16, seg)) return false;
    const uint32_t off = addr & 0xFFFF;
    const uint32_t piece = std::min(n, kBank - off);
    switch (how) {
      case Xfer::write: far_copy_in(seg, uint16_t(off), buf, piece); break;
      case Xfer::write_transparent: copy_skipping_transparent(seg, uint16_t(off), buf, piece); break;
      case Xfer::read: far_copy_out(seg, uint16_t(off), buf, piece); break;
    }
    buf += piece;
    addr += piece;
    n -= piece;
  }
  return true;
}

// ---- the 8514/A ----------------------------------------------------------------------

constexpr int kAiWriteImage = 21, kAiReadImage = 23, kAiTransfer = 24;
constexpr uint32_t kAiChunkLines = 48;

// Parameter blocks of the adapter interface: 16-bit words, the first the
// number of bytes that follow.
void ai_image(bool write, uint32_t width, uint32_t height, uint32_t x, uint32_t y) {
  if (write) {
    uint16_t block[6] = {10, 8, uint16_t(width), uint16_t(height), uint16_t(x), uint16_t(y)};
    call_8514(kAiWriteImage, block);
  } else {
    uint16_t block[7] = {12, 8, uint16_t(width), uint16_t(height), 0, uint16_t(x), uint16_t(y)};
    call_8514(kAiReadImage, block);
  }
}

// A transfer of the program's own buffer.
void ai_transfer(uint8_t* data, uint32_t bytes) {
  uint16_t block[4] = {6, 0, 0, uint16_t(bytes)};
  call_8514(kAiTransfer, block, data);
}

// A transfer of emulated memory at segment:offset.
void ai_transfer_far(uint16_t segment, uint16_t offset, uint32_t bytes) {
  uint16_t block[4] = {6, offset, segment, uint16_t(bytes)};
  call_8514(kAiTransfer, block);
}

// With transparency the row is laid over the screen's row as it was read back.
int16_t put_row_8514(uint32_t x, uint32_t y, uint32_t count) {
  uint8_t* row = state.scratch_buffer;
  if (transparent_on) {
    static uint8_t saved[kScratchSize];
    std::memcpy(saved, row, count);
    ai_image(false, count, 1, x, y);
    ai_transfer(row, count);
    for (uint32_t i = 0; i < count; ++i)
      if (saved[i] != transparent_index) row[i] = saved[i];
  }
  ai_image(true, count, 1, x, y);
  ai_transfer(row, count);
  return 0;
}

// ---- packed 16-colour rows ---------------------------------------------------------

uint8_t swap_nibbles(uint8_t v) { return uint8_t(v << 4 | v >> 4); }

// Packs n pixels that start at column x into nibbles in `packed`, the left
// pixel of each byte in the high nibble (swapped on S3). Pixels outside the
// row, and transparent ones, keep the screen's nibble. The row buffer is left
// as it was: callers draw the same row again (a disposed GIF block, text
// rows). Returns the number of packed bytes, or -1 when the screen cannot be
// read.
uint8_t packed[kScratchSize / 2 + 2];
int32_t pack_row(uint32_t line, uint32_t x, uint32_t n) {
  const bool s3 = state.chipset_id == 23;
  const uint32_t first = x / 2;
  const uint32_t bytes = (x + n - 1) / 2 - first + 1;
  const bool needs_screen = (x & 1) || ((x + n) & 1) || transparent_on;
  if (needs_screen) {
    if (!display_transfer(line + first, packed, bytes, Xfer::read)) return -1;
    if (s3)
      for (uint32_t i = 0; i < bytes; ++i) packed[i] = swap_nibbles(packed[i]);
  }
  const uint8_t* row = row_buffer();
  for (uint32_t i = 0; i < n; ++i) {
    const uint8_t pixel = row[i];
    if (transparent_on && pixel == transparent_index) continue;
    const uint32_t p = x + i;
    uint8_t& cell = packed[p / 2 - first];
    const uint8_t v = remap_table[pixel] & 0x0F;
    cell = (p & 1) ? uint8_t((cell & 0xF0) | v) : uint8_t((cell & 0x0F) | v << 4);
  }
  if (s3)
    for (uint32_t i = 0; i < bytes; ++i) packed[i] = swap_nibbles(packed[i]);
  return int32_t(bytes);
}

// ---- planar rows ----------------------------------------------------------------------

// One line of pixels in write mode 2: per pixel the bit mask, a read that
// loads the latches, and the colour.
bool planar_line(uint32_t addr, uint32_t x, uint32_t n) {
  const uint8_t* row = row_buffer();
  uint8_t mask = uint8_t(0x80 >> (x & 7));
  uint32_t bank = addr >> 16;
  uint16_t seg = 0;
  if (!display_segment(bank, seg)) return false;
  port_write(kGc, kGcBitMask);  // a bank sequence may have moved the index
  uint16_t off = uint16_t(addr & 0xFFFF);
  if (!transparent_on) {
    for (uint32_t i = 0;;) {
      i += planar_pixel_run(seg, off, mask, row + i, n - i);
      if (i >= n) return true;
      // The line went on past the end of the bank: the next one, from its start.
      if (!display_segment(++bank, seg)) return false;
      port_write(kGc, kGcBitMask);
      off = 0;
      mask = 0x80;
    }
  }
  for (uint32_t i = 0; i < n; ++i) {
    uint8_t pixel = row[i];
    if (!(transparent_on && pixel == transparent_index)) {
      if (transparent_on) pixel = remap_table[pixel];
      port_write(uint16_t(kGc + 1), mask);
      (void)far_peek(seg, off);
      far_poke(seg, off, pixel);
    }
    mask = uint8_t(mask >> 1 | mask << 7);
    if (mask == 0x80 && i + 1 < n) {
      ++off;
      if (off == 0) {
        if (!display_segment(++bank, seg)) return false;
        port_write(kGc, kGcBitMask);
      }
    }
  }
  return true;
}

// Spreads the row in place from its end: pixel i to 2i and 2i + 1.
void double_row(uint32_t count) {
  uint8_t* row = row_buffer();
  for (uint32_t i = count; i-- > 0;) {
    row[2 * i] = row[i];
    row[2 * i + 1] = row[i];
  }
}

}  // namespace

uint32_t memory_row_bytes() {
  return uint32_t(uint16_t(state.shown_width)) * uint32_t(std::max<int16_t>(state.pixel_bytes, 1));
}

int16_t put_row(uint16_t video_segment, int16_t x, int16_t y, int16_t to_memory, int16_t count,
                int16_t remap) {
  const uint32_t ux = uint16_t(x), uy = uint16_t(y);
  if (uy >= uint16_t(state.virtual_rows)) return -1;
  if (count <= 0) return 0;
  uint32_t n = uint32_t(count);
  n = std::min<uint32_t>(n, state.double_size ? kMaxDoubledCount : state.row_capacity);
  uint8_t* row = row_buffer();

  if (remap && (state.use_256 || (!display.packed_16 && !transparent_on)))
    for (uint32_t i = 0; i < n; ++i) row[i] = remap_table[row[i]];
  if (state.double_size) {
    double_row(n);
    n *= 2;
  }
  const bool byte_path = to_memory || state.use_256 || display.packed_16;
  if (!byte_path) set_plane_access(1);

  uint32_t limit = (state.use_256 && display.hicolour_available) ? uint16_t(state.bytes_per_line)
                                                                   : uint16_t(state.screen_width);
  // A line of the memory image ends where the next begins.
  if (to_memory) limit = std::min(limit, memory_row_bytes());
  if (ux >= limit) return 0;  // wholly beyond the right edge
  n = std::min(n, limit - ux);

  if (to_memory) {
    const uint32_t addr = memory_row_bytes() * uy + ux;
    uint32_t fit = n;
    if (!fit_image(video_segment, addr, fit)) return -1;
    if (transparent_on) {
      for (uint32_t i = 0; i < fit; ++i)
        if (row[i] != transparent_index) image_write(video_segment, addr + i, row + i, 1);
    } else {
      image_write(video_segment, addr, row, fit);
    }
    return fit == n ? 0 : -1;
  }

  const uint32_t line = uint32_t(uint16_t(state.bytes_per_line)) * uy;
  if (!byte_path) {
    const uint32_t addr = (state.double_size ? line * 2 : line) + ux / 8;
    if (!planar_line(addr, ux, n)) return -1;
    if (state.double_size && !planar_line(addr + uint16_t(state.bytes_per_line), ux, n)) return -1;
    return 0;
  }
  if (display.ai_open) return put_row_8514(ux, uy, n);
  if (display.packed_16) {
    const int32_t bytes = pack_row(line, ux, n);
    if (bytes < 0) return -1;
    return display_transfer(line + ux / 2, packed, uint32_t(bytes), Xfer::write) ? 0 : -1;
  }
  return display_transfer(line + ux, row, n, transparent_on ? Xfer::write_transparent : Xfer::write) ? 0 : -1;
}

bool read_display_bytes(uint32_t addr, uint8_t* out, uint32_t count) {
  return display_transfer(addr, out, count, Xfer::read);
}

void show_memory_rows(uint16_t segment, uint16_t offset, int16_t x, int16_t y, int16_t count,
                      int16_t rows) {
  if (count <= 0) return;
  const uint32_t n = std::min<uint32_t>(uint32_t(count), state.double_size ? kMaxDoubledCount : uint32_t(one_byte_row_limit()));
  uint32_t source = offset;
  for (int16_t r = 0; r < rows; ++r) {
    image_read(segment, source, row_buffer(), n);
    if (put_row(kVideoWindow, x, int16_t(y + r), 0, int16_t(n), 0) < 0) return;
    source += uint32_t(count);
  }
}

// ---- rectangles -----------------------------------------------------------------------

namespace {

struct Rect {
  uint32_t x1, y1, x2, y2;
  bool valid;
};

// Corners as unsigned columns and lines; an empty or inverted rectangle is
// not valid. Lines at or beyond virtual_rows are dropped.
Rect make_rect(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  Rect r{uint16_t(x1), uint16_t(y1), uint16_t(x2), uint16_t(y2), false};
  const uint32_t rows = uint16_t(state.virtual_rows);
  if (r.y2 >= rows) r.y2 = rows - 1;
  r.valid = rows > 0 && r.x1 <= r.x2 && r.y1 <= r.y2;
  return r;
}

// Byte rectangles in both directions: width bytes per line on the screen;
// the memory side holds `stride` bytes per line (more than width when a
// packed restore packs two source bytes into one).
int16_t rect_bytes(uint16_t segment, uint16_t offset, const Rect& r, bool restore, bool pack) {
  if (!r.valid) return 0;
  const bool packed = display.packed_16 != 0;
  const uint32_t pixels = r.x2 - r.x1 + 1;
  const uint32_t width = packed ? std::max<uint32_t>(pixels / 2, 1) : pixels;
  const uint32_t column = packed ? r.x1 / 2 : r.x1;
  const bool packing = restore && pack && packed;
  const uint32_t stride = packing ? pixels : width;
  const uint32_t bpl = uint16_t(state.bytes_per_line);
  static uint8_t line[2 * kBank / 8];
  if (width > sizeof line / 2 || stride > sizeof line) return -1;
  uint32_t mem = offset;
  const uint32_t limit = image_limit(segment);
  for (uint32_t y = r.y1; y <= r.y2; ++y, mem += stride) {
    if (mem + stride > limit) return -1;
    const uint32_t addr = bpl * y + column;
    if (restore) {
      image_read(segment, mem, line, stride);
      if (packing) {
        for (uint32_t i = 0; i < width; ++i) {
          const uint8_t b = uint8_t((line[2 * i] & 0x0F) << 4 | (line[2 * i + 1] & 0x0F));
          line[i] = state.chipset_id == 23 ? swap_nibbles(b) : b;
        }
      }
      if (!display_transfer(addr, line, width, Xfer::write)) return -1;
    } else {
      if (!display_transfer(addr, line, width, Xfer::read)) return -1;
      image_write(segment, mem, line, width);
    }
  }
  return 0;
}

int16_t rect_planar(uint16_t segment, uint16_t offset, const Rect& r, bool restore) {
  if (!r.valid) return 0;
  const uint32_t width = r.x2 / 8 - r.x1 / 8 + 1;
  const uint32_t bpl = uint16_t(state.bytes_per_line);
  static uint8_t line[kBank / 8];
  if (width > sizeof line) return -1;
  if (restore) {
    port_write_index(kGc, kGcBitMask, 0xFF);
    port_write_index(kGc, kGcMode, 0);
    display.plane_access = 3;
  } else {
    port_write_index(kGc, kGcMode, 0);
  }
  uint32_t mem = offset;
  const uint32_t limit = image_limit(segment);
  int16_t result = 0;
  for (int plane = 3; plane >= 0 && result == 0; --plane) {
    if (restore) port_write_index(kSeq, kSeqMapMask, uint8_t(1 << plane));
    else port_write_index(kGc, kGcReadMap, uint8_t(plane));
    for (uint32_t y = r.y1; y <= r.y2; ++y, mem += width) {
      const uint32_t addr = bpl * y + r.x1 / 8;
      if (mem + width > limit) {
        result = -1;
        break;
      }
      if (restore) image_read(segment, mem, line, width);
      if (!display_transfer(addr, line, width, restore ? Xfer::write : Xfer::read)) {
        result = -1;
        break;
      }
      if (!restore) image_write(segment, mem, line, width);
    }
  }
  if (restore) port_write_index(kSeq, kSeqMapMask, 0x0F);
  else port_write_index(kGc, kGcReadMap, 0);
  display.plane_access = 0;
  return result;
}

}  // namespace

int16_t restore_rect_bytes(uint16_t segment, uint16_t offset, int16_t x1, int16_t y1, int16_t x2,
                           int16_t y2, int16_t pack) {
  return rect_bytes(segment, offset, make_rect(x1, y1, x2, y2), true, pack != 0);
}

int16_t save_rect_bytes(uint16_t segment, uint16_t offset, int16_t x1, int16_t y1, int16_t x2,
                        int16_t y2) {
  return rect_bytes(segment, offset, make_rect(x1, y1, x2, y2), false, false);
}

int16_t restore_rect_planar(uint16_t segment, uint16_t offset, int16_t x1, int16_t y1, int16_t x2,
                            int16_t y2) {
  return rect_planar(segment, offset, make_rect(x1, y1, x2, y2), true);
}

int16_t save_rect_planar(uint16_t segment, uint16_t offset, int16_t x1, int16_t y1, int16_t x2,
                         int16_t y2) {
  return rect_planar(segment, offset, make_rect(x1, y1, x2, y2), false);
}

// Chunks of at most 48 lines, each at the same offset of a segment
// 3 x width paragraphs (48 lines) after the previous chunk's.
static int16_t rect_8514(uint16_t segment, uint16_t offset, int16_t x1, int16_t y1, int16_t x2, int16_t y2,
                  bool restore) {
  const uint32_t ux1 = uint16_t(x1), uy1 = uint16_t(y1), ux2 = uint16_t(x2), uy2 = uint16_t(y2);
  if (ux1 > ux2 || uy1 > uy2) return 0;
  const uint32_t width = ux2 - ux1 + 1, lines = uy2 - uy1 + 1;
  if (width * kAiChunkLines > 0xFFFF) return -1;  // a chunk must fit one transfer
  ai_image(restore, width, lines, ux1, uy1);
  uint16_t seg = segment;
  for (uint32_t done = 0; done < lines; done += kAiChunkLines) {
    const uint32_t bytes = std::min(kAiChunkLines, lines - done) * width;
    ai_transfer_far(seg, offset, bytes);
    seg = uint16_t(seg + 3 * width);
  }
  return 0;
}

int16_t restore_rect_8514(uint16_t segment, uint16_t offset, int16_t x1, int16_t y1, int16_t x2,
                          int16_t y2) {
  return rect_8514(segment, offset, x1, y1, x2, y2, true);
}

int16_t save_rect_8514(uint16_t segment, uint16_t offset, int16_t x1, int16_t y1, int16_t x2,
                       int16_t y2) {
  return rect_8514(segment, offset, x1, y1, x2, y2, false);
}

// ---- clearing, plane bits, plane access --------------------------------------------------

void clear_area(uint16_t width, uint16_t rows, uint16_t segment) {
  if (display.ai_open) return;
  const bool memory = state.decode_to_memory != 0;
  // Rows past the last line video memory holds cannot be shown or kept: a
  // picture that claims 30,000 rows clears the lines there are, once.
  if (!memory && state.virtual_rows > 0) rows = std::min<uint16_t>(rows, uint16_t(state.virtual_rows));
  uint32_t total = uint32_t(width) * rows;
  if (!memory && !state.use_256) {
    total = uint32_t(width / 8) * rows;
    port_write_index(kSeq, kSeqMapMask, 0x0F);
    port_write_index(kGc, kGcBitMask, 0xFF);
  }
  if (memory) {
    uint32_t fit = total;
    if (total == 0 || !fit_image(segment, 0, fit)) return;
    for (uint32_t done = 0; done < fit; done += kBank) {
      const uint32_t piece = std::min(kBank, fit - done);
      far_set(uint16_t(segment + (done >> 16) * kBankParagraphs), 0, 0, piece);
    }
    return;
  }
  uint16_t seg = segment;
  if (state.use_256) {
    display.current_bank = 0;
    seg = select_bank_for_write();
  }
  for (uint32_t done = 0; done < total; done += kBank) {
    if (done) {
      next_bank(seg);
      seg = window_segment();
    }
    far_set(seg, 0, 0, std::min(kBank, total - done));
  }
}

void or_plane_bits(uint16_t segment, const uint8_t* source, uint16_t byte_count, uint8_t value,
                   uint32_t offset) {
  constexpr uint32_t kChunk = 64;  // source bytes per pass: 512 destination bytes
  uint8_t dest[kChunk * 8];
  for (uint32_t done = 0; done < byte_count; done += kChunk) {
    const uint32_t bytes = std::min<uint32_t>(kChunk, byte_count - done);
    const uint32_t at = offset + done * 8;
    uint32_t span = bytes * 8;
    if (!fit_image(segment, at, span)) return;
    image_read(segment, at, dest, span);
    for (uint32_t i = 0; i < span; ++i)
      if (source[done + i / 8] & (0x80 >> (i & 7))) dest[i] |= value;
    image_write(segment, at, dest, span);
  }
}

int16_t set_plane_access(int16_t mode) {
  if (state.use_256 || display.packed_16) return 0;
  if (display.plane_access == mode) return 0xFF;
  port_write_index(kGc, kGcMode, 0);
  port_write_index(kGc, kGcBitMask, 0xFF);
  port_write_index(kGc, kGcReadMap, 0);
  port_write_index(kSeq, kSeqMapMask, 0x0F);
  switch (mode) {
    case 1:
      port_write_index(kGc, kGcMode, 2);
      port_write(kGc, kGcBitMask);
      break;
    case 2: port_write(kGc, kGcReadMap); break;
    case 3: port_write(kSeq, kSeqMapMask); break;
    default: break;
  }
  display.plane_access = mode;
  return 0;
}
