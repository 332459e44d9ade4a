// The display hardware operations, keyboard and clock, reaching the machine.
#include "machine/adapter8514.h"
#include "machine/bios_clock.h"
#include "machine/clock.h"
#include "machine/keyboard.h"
#include "machine/machine.h"
#include "machine/mouse.h"
#include "machine/adapters.h"
#include "machine/video.h"
#include "platform/platform.h"
#include "platform/regs.h"

void video_bios(BiosRegs& r) {
  mach::Regs m = to_machine(r);
  mach::int10(m);
  from_machine(m, r);
}

void mouse_driver(BiosRegs& r) {
  mach::Regs m = to_machine(r);
  mach::MouseHandler handler = nullptr;
  if (r.ax == 0x0C) handler = reinterpret_cast<mach::MouseHandler>(r.buffer);
  mach::int33(m, handler);
  from_machine(m, r);
}

// ---- 8514/A adapter interface --------------------------------------------------------
namespace {
uint32_t entry_table_8514 = 0;  // CX:DX of the last successful AX=0105h, segment << 16 | offset
}

// INT 7Fh. With the vector null (no adapter) nothing answers: carry set.
void interface_8514(BiosRegs& r) {
  if (mach::vector_get(0x7F) == 0) {
    r.carry = true;
    return;
  }
  mach::Regs m = to_machine(r);
  mach::int7f(m);
  from_machine(m, r);
  if (r.ax == 0x0105 && !r.carry) entry_table_8514 = (uint32_t(r.cx) << 16) | r.dx;
}

int16_t call_8514(int entry, void* block, void* data) {
  if (entry_table_8514 == 0 || entry < 0 || entry >= mach::kAiEntries) return -1;
  const uint32_t code = mach::far_read32(uint16_t(entry_table_8514 >> 16),
                                         uint16_t((entry_table_8514 & 0xFFFF) + entry * 4));
  const int k = mach::ai_entry_at(code);
  if (k < 0) return -1;
  return mach::ai_call(k, block, data) ? 0 : -1;
}

uint8_t port_read(uint16_t port) { return mach::port_in(port); }
void port_write(uint16_t port, uint8_t value) { mach::port_out(port, value); }

void port_write_index(uint16_t port, uint8_t index, uint8_t value) {
  mach::port_out(port, index);
  mach::port_out(uint16_t(port + 1), value);
}

uint8_t port_read_index(uint16_t port, uint8_t index) {
  mach::port_out(port, index);
  return mach::port_in(uint16_t(port + 1));
}

uint8_t far_peek(uint16_t segment, uint16_t offset) { return mach::far_read8(segment, offset); }
uint16_t far_peek16(uint16_t segment, uint16_t offset) { return mach::far_read16(segment, offset); }
uint32_t far_peek32(uint16_t segment, uint16_t offset) { return mach::far_read32(segment, offset); }
uint32_t planar_pixel_run(uint16_t segment, uint16_t offset, uint8_t mask, const uint8_t* pixels, uint32_t count) {
  return mach::planar_pixels(segment, offset, mask, pixels, count);
}
void far_poke(uint16_t segment, uint16_t offset, uint8_t value) {
  mach::far_write8(segment, offset, value);
}
void far_copy_in(uint16_t segment, uint16_t offset, const void* source, uint32_t bytes) {
  mach::far_write_block(segment, offset, source, bytes);
}
void far_copy_out(uint16_t segment, uint16_t offset, void* destination, uint32_t bytes) {
  mach::far_read_block(segment, offset, destination, bytes);
}
void far_set(uint16_t segment, uint16_t offset, uint8_t value, uint32_t bytes) {
  mach::far_fill(segment, offset, value, bytes);
}

uint8_t bios_char_height() { return mach::far_read8(0x40, 0x85); }
const uint8_t* program_font() { return mach::kFont8x16; }
uint32_t bios_vector(uint8_t n) { return mach::vector_get(n); }

// A single-threaded machine: the mouse handler runs only between operations.
void disable_interrupts() {}
void enable_interrupts() {}

bool key_available() { return mach::kbd_available(); }
uint16_t key_read() { return mach::kbd_read(); }
int16_t key_unget(uint8_t scan_code) { return mach::kbd_push_back(uint16_t(scan_code << 8)) ? 0 : -1; }
uint32_t tick_count() { return mach::bios_ticks(); }
uint32_t tick_count_noted() { return mach::bios_ticks(false); }
void wait_idle() { mach::machine_input_check(mach::InputCheck::idle); }
