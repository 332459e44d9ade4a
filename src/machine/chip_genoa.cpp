// Genoa GVGA (GENOA): sequencer 06h, the segment register.
#include "machine/chips_internal.h"

namespace mach::chip {
namespace {

// Bits 0-2 the write segment, bits 3-5 the read segment, bit 6 set for 64 KB
// segments (clear: 128 KB segments, two banks a step). Eight segments.
void genoa_write(uint16_t port, uint8_t index, uint8_t v) {
  if (port == kSeqData && index == 0x06) {
    const uint32_t step = (v & 0x40) ? 1 : 2;
    vga_set_bank(((v >> 3) & 7) * step, (v & 7) * step);
  }
  // CRTC 23h bit 1: display start bit 16.
  if (port == kCrtcData && index == 0x23) vga_set_start_high((v >> 1) & 1);
}

}  // namespace

const Personality kGenoa{"GENOA", genoa_write, nullptr, nullptr, nullptr, nullptr};

}  // namespace mach::chip
