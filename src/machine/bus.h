// The emulated PC's bus: the 1 MB real-mode address space and the I/O
// ports. Conventional memory and the display window (the VGA core's) are
// the bus's own; the video adapter's and the Super VGA chip's ports go to the
// devices connected when the machine is built.
#pragma once
#include <cstdint>

#include "machine/board.h"

namespace mach {

// ---- 1 MB real-mode address space -----------------------------------------
constexpr uint32_t kMemSize = 0x100000;
inline uint32_t linear(uint16_t seg, uint16_t off) { return ((uint32_t(seg) << 4) + off) & 0xFFFFF; }

uint8_t far_read8(uint16_t seg, uint16_t off);
void far_write8(uint16_t seg, uint16_t off, uint8_t v);
uint16_t far_read16(uint16_t seg, uint16_t off);
void far_write16(uint16_t seg, uint16_t off, uint16_t v);
uint32_t far_read32(uint16_t seg, uint16_t off);  // a far pointer: offset, then segment
void far_write32(uint16_t seg, uint16_t off, uint32_t v);
// Write mode 2 pixels along a line, as a program's loop of three accesses
// per pixel makes them: the bit mask `mask` (rotated right pixel by pixel)
// to the graphics controller's data port, whose index must be the bit mask
// register; a read of seg:off, which loads the latches; the pixel's write.
// The offset steps on when the mask wraps. Returns the pixels drawn: all
// `n`, or fewer when the next byte would be past the end of the segment.
uint32_t planar_pixels(uint16_t seg, uint16_t off, uint8_t mask, const uint8_t* pixels, uint32_t n);
// Block transfers; addresses wrap within the segment as 16-bit offsets do.
void far_read_block(uint16_t seg, uint16_t off, void* dst, uint32_t n);
void far_write_block(uint16_t seg, uint16_t off, const void* src, uint32_t n);
void far_fill(uint16_t seg, uint16_t off, uint8_t v, uint32_t n);
// Plain RAM (no routing), for the machine's own tables and tests.
uint8_t* ram();

// Interrupt vector table entries (seg:off packed as seg << 16 | off).
uint32_t vector_get(uint8_t n);
void vector_set(uint8_t n, uint32_t segoff);

// Generic I/O ports: the video adapter's range is routed to it; others read FFh.
uint8_t port_in(uint16_t port);
void port_out(uint16_t port, uint8_t v);

// The devices behind the bus; any of them may be null until connected.
struct BusDevices {
  // The Super VGA chip sees every port access: it answers reads of its own
  // registers (true, `v` set), and decodes writes after the adapter.
  bool (*chip_port_in)(uint16_t port, uint8_t& v) = nullptr;
  void (*chip_port_out)(uint16_t port, uint8_t v) = nullptr;
  // The video adapter's ports, 3B0h-3DFh.
  uint8_t (*adapter_port_in)(uint16_t port) = nullptr;
  void (*adapter_port_out)(uint16_t port, uint8_t v) = nullptr;
};
void bus_connect(const BusDevices& devices);
// Power-on: conventional memory zeroed, the counts at 0.
void bus_reset(const MachineConfig& cfg);

// Counts writes to display memory and video registers; the host uses it to
// tell a program that spins waiting for input from one that draws.
uint32_t machine_draw_count();
// Draws and block writes to conventional memory: what shows that the
// program is working rather than waiting.
uint32_t machine_work_count();
void machine_note_draw();

}  // namespace mach
