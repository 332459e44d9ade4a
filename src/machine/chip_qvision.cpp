// Compaq QVision (QVISION): graphics controller 45h places the window in 4 KB
// steps once graphics controller 0Fh holds the unlock value 5 in bits 0-2.
// The bank sequence writes bank * (64 / granularity), so this chip needs a
// configured granularity of 4 KB.
#include "machine/chips_internal.h"

namespace mach::chip {
namespace {

void qvision_write(uint16_t port, uint8_t index, uint8_t v) {
  if (port == kGcData && index == 0x45 && (gc(0x0F) & 0x07) == 5) {
    const uint32_t base = uint32_t(v) * 4096;
    vga_set_window_base(base, base);
  }
}

}  // namespace

const Personality kQVision{"QVISION", qvision_write, nullptr, nullptr, nullptr, nullptr};

}  // namespace mach::chip
