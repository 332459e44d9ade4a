// Internal to the VGA core (vga_core.cpp, vga_scanout.cpp): the register
// records and the one state record they share. Other modules use vga_core.h.
// Register layouts follow the IBM VGA register set (sequencer, graphics
// controller, CRT controller, attribute controller, DAC).
#pragma once
#include <array>
#include <cstdint>
#include <vector>
#include "machine/vga_memory.h"
#include "machine/vga_mode.h"

namespace mach::vga {

// Sequencer, ports 3C4h (index) / 3C5h (data).
struct SeqRegs {
  uint8_t index = 0;
  uint8_t reset = 0x03;        // 00h
  uint8_t clocking = 0x00;     // 01h: bit 0 eight-dot clocks, bit 5 screen off
  uint8_t map_mask = 0x03;     // 02h: planes a CPU write reaches
  uint8_t char_map = 0x00;     // 03h
  uint8_t memory_mode = 0x02;  // 04h: bit 1 extended memory, bit 2 odd/even off, bit 3 chain-4
  std::array<uint8_t, 256> ext{};  // 05h-FFh: kept for the Super VGA chips to decode
};

// Graphics controller, ports 3CEh / 3CFh.
struct GcRegs {
  uint8_t index = 0;
  uint8_t set_reset = 0;          // 00h: colour of set/reset writes, one bit per plane
  uint8_t enable_set_reset = 0;   // 01h: planes written from set/reset in write mode 0
  uint8_t color_compare = 0;      // 02h: colour looked for by read mode 1
  uint8_t data_rotate = 0;        // 03h: bits 0-2 rotate count, bits 3-4 logical function
  uint8_t read_map_select = 0;    // 04h: plane read in read mode 0
  uint8_t mode = 0x10;            // 05h: bits 0-1 write mode, bit 3 read mode, bit 6 256-colour shift
  uint8_t misc = 0x0E;            // 06h: bit 0 graphics, bits 2-3 memory map select
  uint8_t color_dont_care = 0;    // 07h: planes that take part in read mode 1
  uint8_t bit_mask = 0xFF;        // 08h: bits taken from the data, the rest from the latches
  std::array<uint8_t, 256> ext{};  // 09h-FFh: kept for the Super VGA chips to decode
};

// CRT controller, ports 3D4h / 3D5h (mirrored at 3B4h / 3B5h).
struct CrtcRegs {
  uint8_t index = 0;
  uint8_t cursor_start = 0x0D;     // 0Ah
  uint8_t cursor_end = 0x0E;       // 0Bh
  uint16_t start_address = 0;      // 0Ch high byte, 0Dh low byte
  uint16_t cursor_location = 0;    // 0Eh high byte, 0Fh low byte
  uint8_t offset = 0x28;           // 13h: line stride in words (dwords in 256-colour modes)
  std::array<uint8_t, 256> other{};  // every other index, timing and extensions
};

// Attribute controller, port 3C0h (index and data through one flip-flop), 3C1h read.
struct AttrRegs {
  uint8_t index = 0;         // bits 0-4 register, bit 5 palette address source
  bool data_next = false;    // flip-flop: the next 3C0h write is data
  std::array<uint8_t, 16> palette{};  // 00h-0Fh: 6-bit colour per pixel value
  uint8_t mode_control = 0;  // 10h: bit 6 8-bit colour, bit 7 palette bits 5-4 from color_select
  uint8_t overscan = 0;      // 11h
  uint8_t plane_enable = 0x0F;  // 12h: planes that reach the palette
  uint8_t panning = 0;       // 13h
  uint8_t color_select = 0;  // 14h: bits 0-1 replace DAC index bits 4-5, bits 2-3 give bits 6-7
  std::array<uint8_t, 32> other{};  // 15h-1Fh
};

// The DAC: 256 entries of 6-bit red, green, blue.
struct DacRegs {
  std::array<std::array<uint8_t, 3>, 256> rgb{};
  uint8_t pel_mask = 0xFF;     // 3C6h
  uint8_t write_index = 0;     // 3C8h
  uint8_t read_index = 0;      // 3C7h write
  uint8_t write_step = 0;      // component (0 red, 1 green, 2 blue) of the next 3C9h write
  uint8_t read_step = 0;       // component of the next 3C9h read
  std::array<uint8_t, 3> pending{};  // components written so far; the entry changes on the third
  bool reading = false;        // 3C7h read: 3 after a read index was set, 0 after a write index
};

struct VgaState {
  VideoMemory mem;           // plane p of planar address a is byte 4a + p
  uint32_t mem_mask = 0;     // size - 1 when the size is a power of two, else 0 (wrap by modulo)
  bool ega_only = false;     // an EGA: no DAC, colours from the palette registers
  VgaModeInfo mode;
  SeqRegs seq;
  GcRegs gc;
  CrtcRegs crtc;
  AttrRegs attr;
  DacRegs dac;
  uint8_t misc_output = 0x67;  // 3C2h write, 3CCh read
  std::array<uint8_t, 4> latch{};
  // Window addresses (64 KB per bank, or finer for chips with a smaller
  // granularity) that window offset 0 shows for reads and for writes.
  uint32_t read_base = 0, write_base = 0;
  uint32_t start_high = 0;     // display start bits above the CRTC's 16
  uint32_t status_reads = 0;   // 3DAh reads: each moves the beam on a little
  bool packed_low_first = false;  // packed 16 colours: the low nibble is the left pixel
};

// The one VGA. A plain global with constant initialisation (no guard on
// each access): the window and port paths reach it per pixel.
extern VgaState g_state;
inline VgaState& state() { return g_state; }

// Register files by index, as the data ports and the saved state reach them.
uint8_t seq_get(const SeqRegs& r, uint8_t index);
void seq_set(SeqRegs& r, uint8_t index, uint8_t v);
uint8_t gc_get(const GcRegs& r, uint8_t index);
void gc_set(GcRegs& r, uint8_t index, uint8_t v);
uint8_t crtc_get(const CrtcRegs& r, uint8_t index);
void crtc_set(CrtcRegs& r, uint8_t index, uint8_t v);
uint8_t attr_get(const AttrRegs& r, uint8_t index);  // index 0-31
void attr_set(AttrRegs& r, uint8_t index, uint8_t v);

// A byte index into video memory, wrapped to its size.
inline uint32_t wrap(const VgaState& s, uint64_t byte_index) {
  if (s.mem_mask) return uint32_t(byte_index & s.mem_mask);
  return uint32_t(byte_index % s.mem.size());
}

// The display start as a byte index of video memory: the CRTC counts planar
// bytes in planar modes (each holding 4 stored bytes) and dwords in chain-4
// and packed modes, so both are the full start address times 4.
inline uint64_t display_start_byte(const VgaState& s) {
  return (uint64_t(s.crtc.start_address) + (uint64_t(s.start_high) << 16)) * 4;
}

}  // namespace mach::vga
