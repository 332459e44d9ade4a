// Primus P2000 (PRIMUS) and Realtek RTG3105 (REALTEK): bank registers at
// ports 3D6h and 3D7h.
#include "machine/chips_internal.h"

namespace mach::chip {
namespace {

constexpr uint16_t kPortA = 0x3D6, kPortB = 0x3D7;
uint8_t reg_a = 0, reg_b = 0;

// PRIMUS: 3D6h the read bank, 3D7h the write bank (which is which is our
// choice: the bank sequence writes both with the same bank). GC 21h bits 0-2
// are the display start bits 16-18.
void primus_write(uint16_t port, uint8_t index, uint8_t v) {
  if (port == kPortA) reg_a = v;
  if (port == kPortB) reg_b = v;
  if (port == kPortA || port == kPortB) vga_set_bank(reg_a, reg_b);
  if (port == kGcData && index == 0x21) vga_set_start_high(v & 7);
}

// REALTEK: the bank sequence writes only 3D7h, which serves reads and writes
// here; 3D6h is kept but selects nothing.
void realtek_write(uint16_t port, uint8_t, uint8_t v) {
  if (port == kPortA) reg_a = v;
  if (port == kPortB) {
    reg_b = v;
    vga_set_bank(v, v);
  }
}

bool bank_ports_read(uint16_t port, uint8_t, uint8_t& v) {
  if (port == kPortA) v = reg_a;
  else if (port == kPortB) v = reg_b;
  else return false;
  return true;
}

void bank_ports_mode_set() { reg_a = reg_b = 0; }

}  // namespace

const Personality kPrimus{"PRIMUS", primus_write, bank_ports_read, nullptr, bank_ports_mode_set, nullptr};
const Personality kRealtek{"REALTEK", realtek_write, bank_ports_read, nullptr, bank_ports_mode_set, nullptr};

}  // namespace mach::chip
