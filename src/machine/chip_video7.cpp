// Headland / Video Seven (HEADLAND): sequencer extensions unlocked by writing
// EAh to sequencer 06h. VIDEO7: a BIOS whose page-select call picks the bank.
#include "machine/chips_internal.h"

namespace mach::chip {
namespace {

// Sequencer F6h selects 256 KB of memory: bits 0-1 for writes, bits 2-3 for
// reads. In the byte-per-pixel modes the miscellaneous output's page bit
// (bit 5) and sequencer F9h bit 0 are the two 64 KB steps within it (bank
// bits 1 and 0); in planar modes a 64 KB window bank is 256 KB of memory,
// so F6h alone selects it.
void headland_decode() {
  const uint8_t f6 = seq(0xF6);
  const uint32_t write_hi = f6 & 3, read_hi = (f6 >> 2) & 3;
  if (planar()) {
    vga_set_bank(read_hi, write_hi);
    return;
  }
  const uint32_t low = (misc_page_bit() << 1) | (seq(0xF9) & 1);
  vga_set_bank((read_hi << 2) | low, (write_hi << 2) | low);
}

void headland_write(uint16_t port, uint8_t index, uint8_t) {
  if (seq(0x06) != 0xEA) return;  // extensions locked
  if (port == kMiscWrite || (port == kSeqData && (index == 0xF6 || index == 0xF9))) headland_decode();
}

// INT 10h AH=05h with AL = bank: the page-select call of this BIOS selects
// the 64 KB bank for reads and writes.
bool video7_bios(Regs& r) {
  if (r.ah() != 0x05) return false;
  vga_set_bank(r.al(), r.al());
  return true;
}

}  // namespace

const Personality kHeadland{"HEADLAND", headland_write, nullptr, nullptr, nullptr, nullptr};
const Personality kVideo7{"VIDEO7", nullptr, nullptr, video7_bios, nullptr, nullptr};

}  // namespace mach::chip
