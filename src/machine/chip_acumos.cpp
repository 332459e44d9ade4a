// Acumos AVGA (ACUMOS): sequencer 06h = 12h unlocks the extensions; graphics
// controller 09h is then the bank. The bank sequence writes the bank number
// itself (not scaled by the granularity), so the register counts 64 KB banks.
#include "machine/chips_internal.h"

namespace mach::chip {
namespace {

void acumos_write(uint16_t port, uint8_t index, uint8_t v) {
  if (port == kGcData && index == 0x09 && seq(0x06) == 0x12) vga_set_bank(v, v);
}

}  // namespace

const Personality kAcumos{"ACUMOS", acumos_write, nullptr, nullptr, nullptr, nullptr};

}  // namespace mach::chip
