// Trident TVGA 8800BR (TRI88BR), 8800CS and 8900 (TRI88CS, TRI89) and the
// Zymos Poach chip built like them (ZYMOS).
#include "machine/chips_internal.h"

namespace mach::chip {
namespace {

// Reading sequencer register 0Bh puts the chip into "new mode", writing it
// back into "old mode"; the new-mode bank register is sequencer 0Eh.
bool new_mode = false;

// TRI88BR, old mode with the 128 KB window (A0000h-BFFFFh): a 128 KB page
// whose bit 0 is the inverse of the miscellaneous output's page bit (bit 5)
// and whose bit 1 is sequencer 0Eh bit 1. A000h shows the page's even bank,
// B000h its odd one.
void tri88br_decode() {
  const uint32_t page = (misc_page_bit() ^ 1) | (((seq(0x0E) >> 1) & 1) << 1);
  vga_set_bank(page * 2, page * 2);
}

void tri88br_write(uint16_t port, uint8_t index, uint8_t) {
  if (port == kMiscWrite || (port == kSeqData && index == 0x0E)) tri88br_decode();
}

// New mode: the chip inverts bit 1 of what is written to sequencer 0Eh; bits
// 0-3 are the bank, for reads and writes (16 x 64 KB).
void new_mode_write(uint16_t port, uint8_t index, uint8_t v) {
  if (port == kSeqData && index == 0x0B) new_mode = false;
  if (port == kSeqData && index == 0x0E && new_mode) {
    const uint32_t bank = (v ^ 2) & 0x0F;
    vga_set_bank(bank, bank);
  }
  // CRTC 1Eh bit 5: display start bit 16.
  if (port == kCrtcData && index == 0x1E) vga_set_start_high((v >> 5) & 1);
}

bool new_mode_read(uint16_t port, uint8_t index, uint8_t&) {
  if (port == kSeqData && index == 0x0B) new_mode = true;
  return false;  // the adapter answers the read itself
}

void trident_mode_set() { new_mode = false; }

}  // namespace

const Personality kTri88Br{"TRI88BR", tri88br_write, nullptr, nullptr, nullptr, nullptr};
const Personality kTri88Cs{"TRI88CS", new_mode_write, new_mode_read, nullptr, trident_mode_set, nullptr};
const Personality kTri89{"TRI89", new_mode_write, new_mode_read, nullptr, trident_mode_set, nullptr};
const Personality kZymos{"ZYMOS", new_mode_write, new_mode_read, nullptr, trident_mode_set, nullptr};

}  // namespace mach::chip
