// Western Digital / Paradise PVGA1A (PARADISE) and WD90C (WD90C): register
// PR0A (graphics controller 09h) places the window in 4 KB steps once PR5
// (graphics controller 0Fh) holds the unlock value 5 in bits 0-2.
// The bank sequence writes bank * (64 / granularity), so these chips need a
// configured granularity of 4 KB.
#include "machine/chips_internal.h"

namespace mach::chip {
namespace {

constexpr uint32_t kStep = 4096;

void decode(uint8_t index, uint8_t v, uint8_t field_mask) {
  if (index != 0x09 || (gc(0x0F) & 0x07) != 5) return;
  const uint32_t base = uint32_t(v & field_mask) * kStep;
  vga_set_window_base(base, base);
}

// PVGA1A: PR0A bits 0-6 (512 KB). WD90C: bits 0-7 (1 MB).
void paradise_write(uint16_t port, uint8_t index, uint8_t v) {
  if (port == kGcData) decode(index, v, 0x7F);
}
void wd90c_write(uint16_t port, uint8_t index, uint8_t v) {
  if (port == kGcData) decode(index, v, 0xFF);
}

}  // namespace

const Personality kParadise{"PARADISE", paradise_write, nullptr, nullptr, nullptr, nullptr};
const Personality kWd90c{"WD90C", wd90c_write, nullptr, nullptr, nullptr, nullptr};

}  // namespace mach::chip
