// The VESA BIOS Extensions of the emulated VGA (versions 1.0, 1.1, 1.2, 2.0):
// controller information (4F00h), mode information (4F01h), set mode
// (4F02h), current mode (4F03h) and window control (4F05h), over a mode list
// of the standard VESA numbers that fit the video memory.
#pragma once
#include <cstdint>
#include "machine/board.h"

namespace mach {

// Where the VESA BIOS keeps its tables in the video ROM (segment C000h).
constexpr uint16_t kVesaOemStringOff = 0x6000;
constexpr uint16_t kVesaModeListOff = 0x6040;   // up to 64 words, FFFFh last
constexpr uint16_t kVesaWindowFuncOff = 0x60C0; // a far-return stub: WinFuncPtr

// Packed 16-colour mode offered by the 1.2 and 2.0 BIOS: 1280 x 960, two
// pixels per byte, the left pixel in the high nibble.
constexpr uint16_t kVesaPacked16Mode = 0x120;
// The first of the 256-colour modes larger than 1280 x 1024 (1600 x 1200,
// 2048 x 1536, 4096 x 3072), listed by the 1.2 and 2.0 BIOS when the video
// memory holds them.
constexpr uint16_t kVesaLargeModes = 0x121;
// The 256-colour mode of the size the configuration names (extra_mode_width
// x extra_mode_height), listed by the 1.2 and 2.0 BIOS after all others when
// the video memory holds it.
constexpr uint16_t kVesaExtraMode = 0x124;

// Writes the ROM tables for the configured version; nothing without a VESA
// BIOS. Called once at power-on, after the video BIOS has its ROM.
void vesa_reset();
// INT 10h with AH=4Fh. Without a VESA BIOS the registers are left as they are.
void vesa_int10(Regs& r);
// The VESA mode last set with 4F02h (0 when the last mode set was not one).
uint16_t vesa_current_mode();
// Whether the mode list names a 256-colour mode at least width x height.
bool vesa_lists_256_colours(long width, long height);

}  // namespace mach
