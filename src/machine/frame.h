// A picture of the screen as the scanout gives it to the host.
#pragma once
#include <cstdint>
#include <vector>

namespace mach {

// The visible screen as 8-bit RGB, row-major.
struct Frame {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
};
// The pixel values of a 256 or 16-colour screen, before the palette
// registers and the DAC.
struct IndexFrame {
  int width = 0, height = 0;
  std::vector<uint8_t> index;
};

}  // namespace mach
