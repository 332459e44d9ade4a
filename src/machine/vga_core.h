// The VGA core: sequencer, graphics controller, CRT controller, attribute
// controller, 6-bit DAC, miscellaneous output and input status, over video
// memory stored so that plane p of address a and the packed byte 4a+p are the
// same cell. Planar access with latches, write modes 0-3, read modes 0-1;
// chain-4 and packed Super VGA layouts; scanout of graphics modes.
#pragma once
#include <cstdint>
#include <vector>
#include "machine/frame.h"
#include "machine/vga_memory.h"
#include "machine/vga_mode.h"

namespace mach {

void vga_reset(uint32_t vram_kb, bool ega_only);
// Programs registers, clears memory as the BIOS does, and records the layout.
void vga_set_mode(const VgaModeInfo& mode, bool clear_memory);
const VgaModeInfo& vga_mode();

uint8_t vga_port_in(uint16_t port);
void vga_port_out(uint16_t port, uint8_t v);

// Window accesses: `offset` is the offset within the 64 KB window (plus
// 64 KB for the B000 window of chips with two). `bank` selects which 64 KB of
// video memory the window shows (chip personalities decode it).
uint8_t vga_window_read(uint32_t offset);
void vga_window_write(uint32_t offset, uint8_t v);
// `n` window writes from `offset` on, as vga_window_write would do them one by one.
void vga_window_write_block(uint32_t offset, const uint8_t* src, uint32_t n);
void vga_set_bank(uint32_t read_bank, uint32_t write_bank);
// The same in window addresses, for chips whose window moves in steps finer
// than 64 KB (bank b is address b * 65536).
void vga_set_window_base(uint32_t read_base, uint32_t write_base);
// True when the graphics controller maps 128 KB at A0000h (memory map 00 in
// a graphics mode): B8000h-BFFFFh then belongs to the second window rather
// than to the text buffer.
bool vga_window_128k();

// Display start in bytes (CRTC start address plus the chip's high bits).
void vga_set_start_high(uint32_t high_bits);  // bits above the CRTC's 16

// DAC (6-bit components) and the EGA palette registers of the attribute
// controller (16 + overscan).
void vga_dac_set(int index, uint8_t r, uint8_t g, uint8_t b);
void vga_dac_get(int index, uint8_t& r, uint8_t& g, uint8_t& b);
void vga_palette_reg_set(int index, uint8_t v);
uint8_t vga_palette_reg_get(int index);

// Packed 16-colour memory order of the chip: false, the high nibble of a
// byte is the left pixel; true (S3), the low nibble is.
void vga_set_packed_low_first(bool low_first);

void vga_scanout(Frame& f);
// The pixel values of a 256 or 16-colour layout (frame.h); false in others.
bool vga_index_scanout(IndexFrame& f);
VideoMemory& vga_memory();  // the raw video memory, vram_kb * 1024 bytes

void vga_save_state(std::vector<uint8_t>& out);
bool vga_load_state(const uint8_t*& p, const uint8_t* end);

}  // namespace mach
