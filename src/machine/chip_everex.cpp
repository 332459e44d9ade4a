// Everex Viewpoint (EVEREX): sequencer 08h bit 7 and the miscellaneous
// output's page bit. EVBIOS: an Everex BIOS that hands out a bank routine.
#include "machine/chips_internal.h"

namespace mach::chip {
namespace {

// Bank bit 0 is sequencer 08h bit 7, bank bit 1 the inverse of the page bit
// (miscellaneous output bit 5): four 64 KB banks, one for reads and writes.
void everex_write(uint16_t port, uint8_t index, uint8_t v) {
  if (port == kMiscWrite || (port == kSeqData && index == 0x08)) {
    const uint32_t bank = ((seq(0x08) >> 7) & 1) | ((misc_page_bit() ^ 1) << 1);
    vga_set_bank(bank, bank);
  }
  // CRTC 23h bit 1: display start bit 16.
  if (port == kCrtcData && index == 0x23) vga_set_start_high((v >> 1) & 1);
}

// The bank routine sits in the video ROM; a program calls it far with DL =
// the bank (reads and writes).
constexpr uint16_t kRoutineSeg = 0xC000, kRoutineOff = 0x7F00;
constexpr uint32_t kRoutine = (uint32_t(kRoutineSeg) << 16) | kRoutineOff;

void bank_routine(Regs& r) { vga_set_bank(r.dx & 0xFF, r.dx & 0xFF); }

// INT 10h AX=7000h BX=4: ES:DI = the bank routine.
bool evbios_bios(Regs& r) {
  if (r.ax != 0x7000 || r.bx != 4) return false;
  r.es = kRoutineSeg;
  r.di = kRoutineOff;
  return true;
}

void evbios_power_on() {
  ram()[(uint32_t(kRoutineSeg) << 4) + kRoutineOff] = 0xCB;  // RETF, for the look of it
  machine_far_register(kRoutine, bank_routine);
}

}  // namespace

const Personality kEverex{"EVEREX", everex_write, nullptr, nullptr, nullptr, nullptr};
const Personality kEvBios{"EVBIOS", nullptr, nullptr, evbios_bios, nullptr, evbios_power_on};

}  // namespace mach::chip
