// ATI 18800 (ATIOLD) and 28800 (ATINEW): extended registers behind an index
// and data port pair whose address the video ROM keeps at C000:0010.
#include <array>

#include "machine/chips_internal.h"

namespace mach::chip {
namespace {

constexpr uint16_t kExtIndex = 0x1CE, kExtData = 0x1CF;
constexpr uint32_t kRomPortWord = 0xC0010;

struct AtiRegs {
  uint8_t index = 0;
  std::array<uint8_t, 256> r{};
};
AtiRegs ati;

// Register B2h: bits 1-4 the bank. With dual paging on (register BEh bit 3,
// 28800 only) bits 1-4 are the write bank and bits 5-7 with bit 0 (as bit 3)
// the read bank; otherwise bits 1-4 serve reads and writes.
void decode_bank(bool dual_capable) {
  const uint8_t v = ati.r[0xB2];
  const uint32_t write = (v >> 1) & 0x0F;
  const bool dual = dual_capable && (ati.r[0xBE] & 0x08);
  const uint32_t read = dual ? ((v >> 5) & 7) | ((v & 1) << 3) : write;
  vga_set_bank(read, write);
}

void ati_write(uint16_t port, uint8_t v, bool is_new) {
  if (port == kExtIndex) ati.index = v;
  if (port != kExtData) return;
  ati.r[ati.index] = v;
  if (ati.index == 0xB2 || ati.index == 0xBE) decode_bank(is_new);
  // Register B0h: display start bit 16 in bit 6 (18800); bits 16-17 in bits 6-7 (28800).
  if (ati.index == 0xB0) vga_set_start_high(is_new ? (v >> 6) & 3 : (v >> 6) & 1);
}

void old_write(uint16_t port, uint8_t, uint8_t v) { ati_write(port, v, false); }
void new_write(uint16_t port, uint8_t, uint8_t v) { ati_write(port, v, true); }

bool ati_read(uint16_t port, uint8_t, uint8_t& v) {
  if (port == kExtIndex) v = ati.index;
  else if (port == kExtData) v = ati.r[ati.index];
  else return false;
  return true;
}

void ati_mode_set() { ati.r[0xB0] = ati.r[0xB2] = ati.r[0xBE] = 0; }

void ati_power_on() {
  ati = AtiRegs{};
  ram()[kRomPortWord] = kExtIndex & 0xFF;
  ram()[kRomPortWord + 1] = kExtIndex >> 8;
}

}  // namespace

const Personality kAtiOld{"ATIOLD", old_write, ati_read, nullptr, ati_mode_set, ati_power_on};
const Personality kAtiNew{"ATINEW", new_write, ati_read, nullptr, ati_mode_set, ati_power_on};

}  // namespace mach::chip
