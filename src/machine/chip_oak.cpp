// Oak Technology OTI-067 (OAK): extension registers at 3DEh (index) and
// 3DFh (data); register 11h is the segment register.
#include <array>

#include "machine/chips_internal.h"

namespace mach::chip {
namespace {

constexpr uint16_t kIndex = 0x3DE, kData = 0x3DF;
uint8_t oak_index = 0;
std::array<uint8_t, 256> oak{};

// Register 11h: low nibble the write bank, high nibble the read bank.
void oak_write(uint16_t port, uint8_t, uint8_t v) {
  if (port == kIndex) oak_index = v;
  if (port != kData) return;
  oak[oak_index] = v;
  if (oak_index == 0x11) vga_set_bank(v >> 4, v & 0x0F);
}

bool oak_read(uint16_t port, uint8_t, uint8_t& v) {
  if (port == kIndex) v = oak_index;
  else if (port == kData) v = oak[oak_index];
  else return false;
  return true;
}

void oak_mode_set() { oak[0x11] = 0; }
void oak_power_on() {
  oak_index = 0;
  oak.fill(0);
}

}  // namespace

const Personality kOak{"OAK", oak_write, oak_read, nullptr, oak_mode_set, oak_power_on};

}  // namespace mach::chip
