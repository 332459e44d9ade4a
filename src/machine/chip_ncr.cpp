// NCR 77C22 (NCR): sequencer 18h (high byte) and 19h (low byte) place the
// window in 64-byte units once sequencer 05h bit 0 unlocks the extensions;
// CRTC 31h bits 0-3 are the display start bits 16-19.
#include "machine/chips_internal.h"

namespace mach::chip {
namespace {

// The unit is the chip's as the bank sequence programs it: bank * 1024 units
// is bank * 64 KB, whatever granularity is configured.
void ncr_write(uint16_t port, uint8_t index, uint8_t v) {
  if (port == kSeqData && (index == 0x18 || index == 0x19) && (seq(0x05) & 1)) {
    const uint32_t base = ((uint32_t(seq(0x18)) << 8) | seq(0x19)) * 64;
    vga_set_window_base(base, base);
  }
  if (port == kCrtcData && index == 0x31) vga_set_start_high(v & 0x0F);
}

}  // namespace

const Personality kNcr{"NCR", ncr_write, nullptr, nullptr, nullptr, nullptr};

}  // namespace mach::chip
