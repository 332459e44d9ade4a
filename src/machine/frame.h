// A picture of the screen as the scanout gives it to the host.
#pragma once
#include <cstdint>
#include <vector>

namespace mach {

// The visible screen as 8-bit RGB, row-major; with `channels` 4 each pixel
// is R, G, B and 255 (the layout a web page's canvas takes as it is).
struct Frame {
  int width = 0, height = 0;
  int channels = 3;
  std::vector<uint8_t> rgb;
};
// The pixel values of a 256 or 16-colour screen, before the palette
// registers and the DAC.
struct IndexFrame {
  int width = 0, height = 0;
  std::vector<uint8_t> index;
};

}  // namespace mach
