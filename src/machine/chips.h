// The Super VGA chip personalities: one per chipset key of `--chip`. The
// active chip watches the adapter's ports (sequencer, graphics controller and
// CRT controller data, the miscellaneous output) and its own extension ports,
// and decodes its extension registers into the bank the display window shows
// and the display start bits above the CRT controller's 16. Chips whose BIOS
// selects banks answer those BIOS calls.
#pragma once
#include <cstdint>
#include <string>

#include "machine/board.h"

namespace mach {

// Power-on: selects the personality for `key` (unknown keys and adapters
// other than a VGA decode nothing) and puts its ROM data and BIOS routines in
// place. Called by machine_init after the video BIOS is reset.
void chips_power_on(const std::string& key, bool vga);
// The key of the active personality ("GENERIC" when none decodes).
const char* chips_active_key();

// A port write the machine has already passed to the adapter (so the VGA
// register files hold the new value); the chip decodes what concerns it.
void chips_port_out(uint16_t port, uint8_t v);
// A port read: true when the chip answers it from its own registers (v set);
// false lets the adapter answer (some chips only note the read).
bool chips_port_in(uint16_t port, uint8_t& v);
// The chip's own video BIOS functions; true when the call was the chip's.
bool chips_int10(Regs& r);
// After every mode set: the chip's own registers back to what shows bank 0.
void chips_mode_set();

// The chip key table, in chipset id order (29 keys).
extern const char* const kChipKeys[29];

}  // namespace mach
