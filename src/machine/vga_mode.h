// What a mode is to the VGA core: how display memory is laid out, the
// visible size and the bytes of a line.
#pragma once
#include <cstdint>

namespace mach {

// How display memory is laid out for scanout and window access.
enum class VgaLayout : uint8_t {
  text,        // mode 03h: handled by video.cpp from the B800 buffer
  planar16,    // EGA/VGA 16-colour modes: 4 planes, 1 bit per pixel per plane
  packed16,    // single-plane 16-colour Super VGA: 2 pixels per byte (S3 nibble order: high nibble left)
  chain4_256,  // mode 13h: chain-4, byte per pixel, window shows the first 64 KB
  packed256,   // Super VGA 256 colours: byte per pixel, banked window
  direct15, direct16, direct24, direct32,  // hi-colour and true-colour, banked window
};

struct VgaModeInfo {
  VgaLayout layout = VgaLayout::text;
  uint16_t width = 0, height = 0;
  uint32_t bytes_per_line = 0;  // per plane for planar16
  bool has_dac = true;          // false on the EGA: palette registers only
  bool red_first = false;       // 24/32-bit: red byte first in memory
};

}  // namespace mach
