// Ahead V5000 versions A and B (AHEADA, AHEADB): graphics controller 0Dh,
// reached once graphics controller 0Fh bit 5 enables the extensions.
#include "machine/chips_internal.h"

namespace mach::chip {
namespace {

bool extensions_on() { return gc(0x0F) & 0x20; }

// Version A: GC 0Dh holds bank bits 1-3 (bits 0-3 taken), the miscellaneous
// output's page bit (bit 5) is bank bit 0; one bank for reads and writes.
void ahead_a_write(uint16_t port, uint8_t index, uint8_t) {
  if (!extensions_on()) return;
  if (port == kMiscWrite || (port == kGcData && index == 0x0D)) {
    const uint32_t bank = ((gc(0x0D) & 0x0F) << 1) | misc_page_bit();
    vga_set_bank(bank, bank);
  }
}

// Version B: GC 0Dh low nibble the write bank, high nibble the read bank.
void ahead_b_write(uint16_t port, uint8_t index, uint8_t v) {
  if (extensions_on() && port == kGcData && index == 0x0D) vga_set_bank(v >> 4, v & 0x0F);
}

}  // namespace

const Personality kAheadA{"AHEADA", ahead_a_write, nullptr, nullptr, nullptr, nullptr};
const Personality kAheadB{"AHEADB", ahead_b_write, nullptr, nullptr, nullptr, nullptr};

}  // namespace mach::chip
