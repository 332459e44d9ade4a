// Plane lines to the display's bit planes (through the sequencer's map mask,
// bank by bank) or, bit by bit, into a memory image of one byte per pixel.
#include "decode/plane_lines.h"

#include <algorithm>
#include <cstring>

#include "state/state.h"
#include "display/banks.h"
#include "display/display.h"
#include "display/row_output.h"
#include "platform/platform.h"

namespace {

constexpr uint16_t kSeq = 0x3C4;
constexpr uint8_t kSeqMapMask = 0x02;
constexpr uint32_t kBank = 0x10000;

// Four bits spread to eight: abcd becomes aabbccdd.
uint8_t spread_nibble(uint8_t n) {
  uint8_t out = 0;
  for (int i = 0; i < 4; ++i)
    if (n & (1 << i)) out = uint8_t(out | 3 << (2 * i));
  return out;
}

// Twice size: every bit of the line twice, the line twice as long.
uint32_t double_bits(const uint8_t* line, uint32_t bytes, uint8_t* out) {
  for (uint32_t i = 0; i < bytes; ++i) {
    out[2 * i] = spread_nibble(uint8_t(line[i] >> 4));
    out[2 * i + 1] = spread_nibble(uint8_t(line[i] & 0x0F));
  }
  return 2 * bytes;
}

// The window segment showing display bank b, as the row writer selects it:
// one bank only when the mode has one, none past the mode's memory.
bool bank_segment(uint32_t b, uint16_t& segment) {
  if (state.memory_units == 1 || !display.tall_256_modes) {
    segment = window_segment();
    return true;
  }
  if (b >= uint32_t(uint16_t(state.memory_units))) return false;
  if (b != uint32_t(display.current_bank) || display.selected_bank != display.current_bank ||
      display.selected_bank == kNoBank) {
    display.current_bank = int16_t(b);
    select_bank();
  }
  segment = window_segment();
  return true;
}

// n bytes of one plane at display address addr, stepping banks at 64 KB.
bool write_plane_bytes(int plane, uint32_t addr, const uint8_t* src, uint32_t n) {
  while (n) {
    uint16_t segment = 0;
    if (!bank_segment(addr >> 16, segment)) return false;
    // After the bank sequence, which may use the sequencer's index.
    port_write_index(kSeq, kSeqMapMask, uint8_t(1 << plane));
    const uint32_t off = addr & 0xFFFF;
    const uint32_t piece = std::min(n, kBank - off);
    far_copy_in(segment, uint16_t(off), src, piece);
    src += piece;
    addr += piece;
    n -= piece;
  }
  return true;
}

bool line_to_display(int plane, uint32_t row, const uint8_t* line, uint32_t bytes) {
  const uint32_t y = uint16_t(state.margin_y) + row;
  if (y >= uint32_t(uint16_t(state.virtual_rows))) return false;
  const uint32_t bpl = uint16_t(state.bytes_per_line);
  const uint32_t column = uint16_t(state.margin_x) / 8;
  if (column >= bpl) return true;  // wholly beyond the right edge
  static uint8_t doubled[2 * kMaxPlaneLine];
  const bool twice = state.double_size != 0;
  if (twice) {
    bytes = double_bits(line, bytes, doubled);
    line = doubled;
  }
  const uint32_t n = std::min(bytes, bpl - column);
  const uint32_t first = (twice ? 2 * y : y) * bpl + column;
  if (!write_plane_bytes(plane, first, line, n)) return false;
  return !twice || write_plane_bytes(plane, first + bpl, line, n);
}

bool line_to_memory(const PlaneTarget& t, int plane, uint32_t row, const uint8_t* line,
                    uint32_t bytes) {
  const uint32_t width = uint16_t(state.shown_width);
  if (row >= uint32_t(uint16_t(state.shown_height))) return false;
  // Bits beyond the shown width would fall into the next row of the image.
  static uint8_t cut[kMaxPlaneLine];
  const uint32_t n = std::min(bytes, (width + 7) / 8);
  std::memcpy(cut, line, n);
  if (n * 8 > width) cut[n - 1] = uint8_t(cut[n - 1] & (0xFF00 >> (width % 8)));
  or_plane_bits(t.video_segment, cut, uint16_t(n), uint8_t(1 << plane), row * width);
  return true;
}

}  // namespace

void begin_plane_lines(PlaneTarget& t, uint16_t video_segment, int16_t to_memory) {
  t.video_segment = video_segment;
  t.to_memory = to_memory;
  if (to_memory) {
    clear_area(uint16_t(state.shown_width), uint16_t(state.shown_height), video_segment);
    return;
  }
  set_plane_access(3);
  display.current_bank = 0;
}

bool put_plane_line(PlaneTarget& t, int plane, uint32_t row, const uint8_t* line, uint32_t bytes) {
  if (plane > 3) return true;
  bytes = std::min(bytes, kMaxPlaneLine);
  if (bytes == 0) return true;
  if (t.to_memory) return line_to_memory(t, plane, row, line, bytes);
  return line_to_display(plane, row, line, bytes);
}

void end_plane_lines(PlaneTarget& t) {
  if (t.to_memory) return;
  port_write_index(kSeq, kSeqMapMask, 0x0F);
  set_plane_access(0);
}
