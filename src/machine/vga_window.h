// The display window's byte access (planar with latches, chain-4, packed),
// inline for the machine's memory path: a program drawing planar pixels makes
// a window read and a window write per pixel. Internal to the machine.
#pragma once
#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "machine/vga_internal.h"

namespace mach::vga {

// ---- planar access ------------------------------------------------------------
//
// The four planes of planar address a are the stored bytes 4a .. 4a+3, so the
// latches and every plane operation work on all four at once as one 32-bit
// word whose byte p is plane p (the host is little-endian).

static_assert(std::endian::native == std::endian::little, "plane p is byte p of a 32-bit word");

// Byte p all ones where bit p of a 4-bit value is set.
inline constexpr std::array<uint32_t, 16> kPlaneBytes = [] {
  std::array<uint32_t, 16> t{};
  for (uint32_t v = 0; v < 16; ++v)
    for (int p = 0; p < 4; ++p)
      if (v & (1u << p)) t[v] |= 0xFFu << (8 * p);
  return t;
}();

inline constexpr uint32_t kEveryPlane = 0x01010101u;

inline uint8_t rotate_right(uint8_t v, int n) {
  n &= 7;
  return n ? uint8_t((v >> n) | (v << (8 - n))) : v;
}

// The stored byte of plane 0 at planar address a, wrapped to video memory
// (a multiple of 4 bytes, so planes 1 to 3 follow it).
inline uint32_t plane0_cell(const VgaState& s, uint64_t planar) { return wrap(s, planar * 4); }

inline uint32_t latch_word(const VgaState& s) {
  uint32_t w;
  std::memcpy(&w, s.latch.data(), 4);
  return w;
}

inline void load_latches(VgaState& s, uint64_t planar) {
  std::memcpy(s.latch.data(), s.mem.data() + plane0_cell(s, planar), 4);
}

// Read mode 1: a bit is set where every plane that takes part (colour don't
// care) matches the colour compare value.
inline uint8_t color_compare_read(const VgaState& s) {
  const uint32_t differ = (latch_word(s) ^ kPlaneBytes[s.gc.color_compare & 0x0F]) & kPlaneBytes[s.gc.color_dont_care & 0x0F];
  return uint8_t(~(differ | differ >> 8 | differ >> 16 | differ >> 24));
}

inline uint8_t planar_read(VgaState& s, uint64_t planar) {
  load_latches(s, planar);
  if (s.gc.mode & 0x08) return color_compare_read(s);
  return s.latch[s.gc.read_map_select & 3];
}

// Write modes 0-3: the data each plane gets before the logical function and
// the bit mask, and the bit mask itself (write mode 3 narrows it with the
// rotated CPU byte); the map mask chooses the planes written.
inline void planar_write(VgaState& s, uint64_t planar, uint8_t cpu) {
  const GcRegs& gc = s.gc;
  const int write_mode = gc.mode & 3;
  const uint8_t rotated = rotate_right(cpu, gc.data_rotate & 7);
  const uint32_t latch = latch_word(s);
  uint32_t out = latch;  // write mode 1: the latches as they are
  if (write_mode != 1) {
    uint32_t data = 0;
    uint8_t mask = gc.bit_mask;
    switch (write_mode) {
      case 0: {
        const uint32_t from_set_reset = kPlaneBytes[gc.enable_set_reset & 0x0F];
        data = (kPlaneBytes[gc.set_reset & 0x0F] & from_set_reset) | (rotated * kEveryPlane & ~from_set_reset);
        break;
      }
      case 2: data = kPlaneBytes[cpu & 0x0F]; break;  // no rotation in write mode 2
      default:
        data = kPlaneBytes[gc.set_reset & 0x0F];
        mask &= rotated;
        break;
    }
    switch ((gc.data_rotate >> 3) & 3) {
      case 1: data &= latch; break;
      case 2: data |= latch; break;
      case 3: data ^= latch; break;
      default: break;
    }
    const uint32_t bits = mask * kEveryPlane;
    out = (data & bits) | (latch & ~bits);
  }
  const uint32_t planes = kPlaneBytes[s.seq.map_mask & 0x0F];
  uint8_t* cell = s.mem.data() + plane0_cell(s, planar);
  uint32_t stored;
  std::memcpy(&stored, cell, 4);
  stored = (stored & ~planes) | (out & planes);
  std::memcpy(cell, &stored, 4);
}

// ---- the window -----------------------------------------------------------------

inline bool packed_layout(VgaLayout l) {
  return l != VgaLayout::text && l != VgaLayout::planar16 && l != VgaLayout::chain4_256;
}

enum class Access { planar, chain4, packed };

inline Access window_access(const VgaState& s) {
  if (packed_layout(s.mode.layout)) return Access::packed;
  return (s.seq.memory_mode & 0x08) ? Access::chain4 : Access::planar;
}

// Splits a window offset into the window address its offset 0 shows and the
// offset within it. Offsets 0x10000 and up are the second (B000) window of the
// chips that have one: it shows the 64 KB bank (write bank | 1) for reads and
// writes alike.
inline void split_offset(const VgaState& s, uint32_t offset, bool write, uint64_t& base, uint32_t& within) {
  offset &= 0x1FFFF;
  if (offset >= 0x10000) {
    base = uint64_t((s.write_base >> 16) | 1) << 16;
    within = offset & 0xFFFF;
  } else {
    base = write ? s.write_base : s.read_base;
    within = offset;
  }
}

// A bank is 64 KB of the window's address space. In chain-4 and packed modes
// that is 64 KB of stored bytes (window byte a is memory byte bank*65536 + a);
// in planar modes it is 64 KB of planar addresses, i.e. 256 KB of the byte
// store, as Super VGA planar banking does.
inline uint8_t window_read(VgaState& s, uint32_t offset) {
  if (s.mem.empty()) return 0xFF;  // before vga_reset
  uint64_t base = 0;
  uint32_t within = 0;
  split_offset(s, offset, false, base, within);
  const uint64_t linear = base + within;
  switch (window_access(s)) {
    case Access::planar: return planar_read(s, linear);
    case Access::chain4: load_latches(s, linear >> 2); [[fallthrough]];
    case Access::packed: return s.mem[wrap(s, linear)];
  }
  return 0xFF;
}

// Chain-4 writes reach plane (a & 3) only when the map mask enables it, and
// go to memory as they are: the write modes apply to planar access only.
inline void window_write(VgaState& s, uint32_t offset, uint8_t v) {
  if (s.mem.empty()) return;  // before vga_reset
  uint64_t base = 0;
  uint32_t within = 0;
  split_offset(s, offset, true, base, within);
  const uint64_t linear = base + within;
  switch (window_access(s)) {
    case Access::planar: planar_write(s, linear, v); return;
    case Access::chain4:
      if (s.seq.map_mask & (1 << (linear & 3))) s.mem[wrap(s, linear)] = v;
      return;
    case Access::packed: s.mem[wrap(s, linear)] = v; return;
  }
}

// A write of the graphics controller's data port (3CFh). The bit mask comes
// first: planar drawing sets it before every pixel.
inline void gc_data_write(VgaState& s, uint8_t v) {
  if (s.gc.index == 0x08)
    s.gc.bit_mask = v;
  else
    gc_set(s.gc, s.gc.index, v);
}

// Write mode 2 pixels along a line of a planar window, for each pixel the
// bit mask write, the latch-loading read and the pixel's write (see
// mach::planar_pixels), with the registers that cannot change between them
// read once. The caller keeps `offset + pixels / 8` inside the 64 KB window.
// False, with nothing done, unless the window is planar in write mode 2.
inline bool planar_mode2_run(VgaState& s, uint32_t offset, uint8_t mask, const uint8_t* pixels, uint32_t n) {
  if (s.mem.empty() || window_access(s) != Access::planar || (s.gc.mode & 3) != 2) return false;
  uint64_t read_base = 0, write_base = 0;
  uint32_t within = 0;
  split_offset(s, offset, false, read_base, within);
  split_offset(s, offset, true, write_base, within);
  const int op = (s.gc.data_rotate >> 3) & 3;
  const uint32_t planes = kPlaneBytes[s.seq.map_mask & 0x0F];
  uint8_t* const mem = s.mem.data();
  uint32_t latch = latch_word(s);
  for (uint32_t i = 0; i < n; ++i) {
    std::memcpy(&latch, mem + plane0_cell(s, read_base + within), 4);
    uint32_t data = kPlaneBytes[pixels[i] & 0x0F];
    if (op == 1) data &= latch;
    if (op == 2) data |= latch;
    if (op == 3) data ^= latch;
    const uint32_t bits = mask * kEveryPlane;
    const uint32_t out = (data & bits) | (latch & ~bits);
    uint8_t* cell = mem + plane0_cell(s, write_base + within);
    uint32_t stored;
    std::memcpy(&stored, cell, 4);
    stored = (stored & ~planes) | (out & planes);
    std::memcpy(cell, &stored, 4);
    s.gc.bit_mask = mask;
    mask = uint8_t(mask >> 1 | mask << 7);
    if (mask == 0x80) ++within;
  }
  std::memcpy(s.latch.data(), &latch, 4);
  return true;
}

}  // namespace mach::vga
