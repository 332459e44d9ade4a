// S3 86C911 and later (S3): CRT controller 35h holds the bank, 31h bits 4-5
// the display start bits 16-17. Both are locked until CRTC 38h holds 48h;
// CRTC 31h bit 0 turns the bank register on.
#include "machine/chips_internal.h"

namespace mach::chip {
namespace {

// The values the locked registers keep: a write while locked is undone.
uint8_t cr31 = 0, cr35 = 0;

bool unlocked() { return crtc(0x38) == 0x48; }

void decode_bank() {
  const uint32_t bank = (cr31 & 1) ? cr35 & 0x0F : 0;
  vga_set_bank(bank, bank);
}

void s3_write(uint16_t port, uint8_t index, uint8_t v) {
  if (port != kCrtcData || (index != 0x31 && index != 0x35)) return;
  uint8_t& kept = index == 0x31 ? cr31 : cr35;
  if (!unlocked()) {
    set_crtc(index, kept);
    return;
  }
  kept = v;
  decode_bank();
  if (index == 0x31) vga_set_start_high((v >> 4) & 3);
}

// The mode set clears the CRT controller: both registers read 0 again.
void s3_mode_set() { cr31 = cr35 = 0; }

}  // namespace

const Personality kS3{"S3", s3_write, nullptr, nullptr, s3_mode_set, nullptr};

}  // namespace mach::chip
