// Helpers of the machine's BIOS services: little-endian fields of the blocks
// they fill, far pointers into the video ROM, and the caller's buffer.
#pragma once
#include <cstdint>
#include <cstring>

#include "machine/bus.h"

namespace mach::bios {

constexpr uint16_t kRomSegment = 0xC000;

inline void put16(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}

inline void put32(uint8_t* p, uint32_t v) {
  put16(p, uint16_t(v));
  put16(p + 2, uint16_t(v >> 16));
}

inline uint32_t rom_pointer(uint16_t off) { return (uint32_t(kRomSegment) << 16) | off; }

// The caller's buffer: Regs::buf when given, else ES:DI.
inline void to_caller(const Regs& r, const void* src, uint32_t n) {
  if (r.buf) std::memcpy(r.buf, src, n);
  else far_write_block(r.es, r.di, src, n);
}

inline void from_caller(const Regs& r, void* dst, uint32_t n) {
  if (r.buf) std::memcpy(dst, r.buf, n);
  else far_read_block(r.es, r.di, dst, n);
}

}  // namespace mach::bios
