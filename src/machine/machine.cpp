// The address space, interrupt vectors, handlers and host hooks of the
// emulated PC, and the power-on of the whole machine.
#include "machine/machine.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "machine/adapter8514.h"
#include "machine/chips.h"
#include "machine/clock.h"
#include "machine/dos.h"
#include "machine/keyboard.h"
#include "machine/mouse.h"
#include "machine/vesa.h"
#include "machine/vga_core.h"
#include "machine/vga_window.h"
#include "machine/video.h"

namespace mach {
namespace {

struct FreeDeleter {
  void operator()(uint8_t* p) const { std::free(p); }
};

struct Core {
  MachineConfig config;
  HostHooks hooks;
  // Fresh from calloc on first use, the memory is zero without a page of it
  // being touched; a run uses little of it, so most of it is never faulted in.
  std::unique_ptr<uint8_t[], FreeDeleter> ram;
  bool ram_fresh = true;
  BreakHandler on_break = nullptr;
  CriticalHandler on_critical = nullptr;
  uint32_t draw_count = 0;
  uint32_t work_count = 0;  // block writes to conventional memory
};

// One machine: a plain global (set up before main runs), so that the
// memory and port paths reach it without a guard on every access.
Core g_core;

Core& core() { return g_core; }

uint8_t* mem() {
  if (!g_core.ram) [[unlikely]] {
    g_core.ram.reset(static_cast<uint8_t*>(std::calloc(kMemSize, 1)));
    if (!g_core.ram) std::abort();
    g_core.ram_fresh = true;
  }
  return g_core.ram.get();
}

// The display window: A0000-AFFFF, and B0000-B7FFF for chips with a second;
// B8000-BFFFF too while the adapter maps 128 KB (otherwise the text buffer).
bool in_video_window(uint32_t a) {
  return (a >= 0xA0000 && a < 0xB8000) || (a >= 0xB8000 && a < 0xC0000 && vga_window_128k());
}

}  // namespace

void machine_init(const MachineConfig& cfg) {
  Core& c = core();
  c.config = cfg;
  uint8_t* m = mem();
  if (!c.ram_fresh) std::memset(m, 0, kMemSize);
  c.ram_fresh = false;
  c.on_break = nullptr;
  c.on_critical = nullptr;
  c.draw_count = 0;
  c.work_count = 0;
  machine_far_clear();
  machine_forget_resume_record();
  clock_reset(cfg.virtual_clock);
  kbd_reset();
  vga_reset(cfg.vram_kb, cfg.adapter == Adapter::ega);
  video_reset();
  chips_power_on(cfg.chip, cfg.adapter == Adapter::vga);  // Super VGA chip personality
  vesa_reset();  // VESA BIOS tables in the video ROM
  ai_reset();    // 8514/A interface: vector 7Fh
  mouse_reset_driver(cfg.has_mouse);
  dos_reset();
}

const MachineConfig& machine_config() { return core().config; }
HostHooks& host_hooks() { return core().hooks; }

void machine_input_check(InputCheck kind) {
  if (core().hooks.input_check) core().hooks.input_check(kind);
  mouse_dispatch_events();
}

uint32_t machine_draw_count() { return core().draw_count; }
uint32_t machine_work_count() { return core().draw_count + core().work_count; }
void machine_note_draw() { ++core().draw_count; }

uint8_t* ram() { return mem(); }

static uint8_t read_linear(uint32_t a) {
  a &= 0xFFFFF;
  if (in_video_window(a)) return video_window_read(a);
  return mem()[a];
}

static void write_linear(uint32_t a, uint8_t v) {
  a &= 0xFFFFF;
  if (in_video_window(a)) {
    ++core().draw_count;
    video_window_write(a, v);
    return;
  }
  if (a >= 0xC0000) return;  // ROM and above: not writable
  if (a >= 0xB8000) ++core().draw_count;
  mem()[a] = v;
}

// Bytes in A0000-AFFFF are always the display window: they go straight to
// the VGA, the path a program drawing pixel by pixel takes.
uint8_t far_read8(uint16_t seg, uint16_t off) {
  const uint32_t a = linear(seg, off);
  if (a - 0xA0000u < 0x10000u)
    return g_core.config.adapter == Adapter::none ? 0xFF : vga::window_read(vga::g_state, a - 0xA0000);
  return read_linear(a);
}
void far_write8(uint16_t seg, uint16_t off, uint8_t v) {
  const uint32_t a = linear(seg, off);
  if (a - 0xA0000u < 0x10000u) {
    ++g_core.draw_count;
    if (g_core.config.adapter != Adapter::none) vga::window_write(vga::g_state, a - 0xA0000, v);
    return;
  }
  write_linear(a, v);
}

uint32_t planar_pixels(uint16_t seg, uint16_t off, uint8_t mask, const uint8_t* pixels, uint32_t n) {
  const uint32_t start = linear(seg, off);
  vga::VgaState& s = vga::g_state;
  // Inside the display window, with the bit mask register selected and the
  // VGA in write mode 2, the line goes to the VGA in one pass, up to the
  // segment's end; anything else takes the three accesses one by one.
  if (start - 0xA0000u < 0x10000u && linear(seg, 0xFFFF) - 0xA0000u < 0x10000u &&
      g_core.config.adapter != Adapter::none && s.gc.index == 0x08) {
    const uint32_t first_bit = uint32_t(std::countl_zero(uint32_t(mask)) - 24);
    const uint32_t fit = std::min(n, (0x10000u - off) * 8 - first_bit);
    if (vga::planar_mode2_run(s, start - 0xA0000, mask, pixels, fit)) {
      g_core.draw_count += 2 * fit;
      return fit;
    }
  }
  uint32_t i = 0;
  while (i < n) {
    port_out(0x3CF, mask);
    (void)far_read8(seg, off);
    far_write8(seg, off, pixels[i]);
    ++i;
    mask = uint8_t(mask >> 1 | mask << 7);
    if (mask == 0x80 && i < n) {
      if (off == 0xFFFF) break;
      ++off;
    }
  }
  return i;
}

uint16_t far_read16(uint16_t seg, uint16_t off) {
  return far_read8(seg, off) | (far_read8(seg, uint16_t(off + 1)) << 8);
}
void far_write16(uint16_t seg, uint16_t off, uint16_t v) {
  far_write8(seg, off, v & 0xFF);
  far_write8(seg, uint16_t(off + 1), v >> 8);
}
uint32_t far_read32(uint16_t seg, uint16_t off) {
  return far_read16(seg, off) | (uint32_t(far_read16(seg, uint16_t(off + 2))) << 16);
}
void far_write32(uint16_t seg, uint16_t off, uint32_t v) {
  far_write16(seg, off, v & 0xFFFF);
  far_write16(seg, uint16_t(off + 2), v >> 16);
}

void far_read_block(uint16_t seg, uint16_t off, void* dst, uint32_t n) {
  auto* d = static_cast<uint8_t*>(dst);
  const uint32_t base = uint32_t(seg) << 4;
  // Fast path: plain memory that does not wrap the segment.
  if (uint32_t(off) + n <= 0x10000 && base + off + n <= 0xA0000) {
    std::memcpy(d, mem() + base + off, n);
    return;
  }
  for (uint32_t i = 0; i < n; ++i) d[i] = far_read8(seg, uint16_t(off + i));
}

void far_write_block(uint16_t seg, uint16_t off, const void* src, uint32_t n) {
  auto* s = static_cast<const uint8_t*>(src);
  const uint32_t base = uint32_t(seg) << 4;
  if (uint32_t(off) + n <= 0x10000 && base + off + n <= 0xA0000) {
    // A block written to conventional memory (a picture decoded into a
    // memory block) is work, like a write to the screen: the script player
    // must not take the decoder's checks between rows for a wait.
    ++core().work_count;
    std::memcpy(mem() + base + off, s, n);
    return;
  }
  // Within the A000 window and the segment: one block write to the adapter.
  if (uint32_t(off) + n <= 0x10000 && base + off >= 0xA0000 && base + off + n <= 0xB0000) {
    if (core().config.adapter == Adapter::none) return;
    core().draw_count += n;
    vga_window_write_block(base + off - 0xA0000, s, n);
    return;
  }
  for (uint32_t i = 0; i < n; ++i) far_write8(seg, uint16_t(off + i), s[i]);
}

void far_fill(uint16_t seg, uint16_t off, uint8_t v, uint32_t n) {
  const uint32_t base = uint32_t(seg) << 4;
  if (uint32_t(off) + n <= 0x10000 && base + off + n <= 0xA0000) {
    ++core().work_count;  // work, as for block writes
    std::memset(mem() + base + off, v, n);
    return;
  }
  for (uint32_t i = 0; i < n; ++i) far_write8(seg, uint16_t(off + i), v);
}

uint32_t vector_get(uint8_t n) {
  const uint16_t off = far_read16(0, uint16_t(n * 4));
  const uint16_t seg = far_read16(0, uint16_t(n * 4 + 2));
  return (uint32_t(seg) << 16) | off;
}

void vector_set(uint8_t n, uint32_t segoff) {
  far_write16(0, uint16_t(n * 4), segoff & 0xFFFF);
  far_write16(0, uint16_t(n * 4 + 2), segoff >> 16);
}

BreakHandler break_handler_get() { return core().on_break; }
void break_handler_set(BreakHandler h) { core().on_break = h; }
CriticalHandler critical_handler_get() { return core().on_critical; }
void critical_handler_set(CriticalHandler h) { core().on_critical = h; }

void machine_ctrl_break() {
  if (core().on_break) {
    core().on_break();
    return;
  }
  // DOS's own break action: end the program.
  machine_terminate(0);
}

void machine_terminate(int code) {
  if (core().hooks.terminate) core().hooks.terminate(code);
  std::fflush(stdout);
  std::exit(code);
}

void machine_program_note(ProgramNote kind, const char* text) {
  if (core().hooks.program_note) core().hooks.program_note(kind, text);
}

bool machine_picture_rows_wanted() { return core().hooks.picture_row != nullptr; }

void machine_picture_row(int width, int height, int x, int y, const uint8_t* rgb, int count) {
  if (core().hooks.picture_row) core().hooks.picture_row(width, height, x, y, rgb, count);
}

void dos_char_out(uint8_t ch) {
  if (core().hooks.char_out) {
    core().hooks.char_out(ch);
    return;
  }
  std::fputc(ch, stdout);
}

// The Super VGA chip sees every port access: it answers reads of its own
// registers, and decodes writes after the adapter has taken them.
uint8_t port_in(uint16_t port) {
  uint8_t v = 0xFF;
  if (chips_port_in(port, v)) return v;
  if ((port >= 0x3B0 && port <= 0x3DF)) return video_port_in(port);
  return 0xFF;
}

void port_out(uint16_t port, uint8_t v) {
  ++g_core.draw_count;
  // The graphics controller's data port, written per pixel by planar
  // drawing, goes straight to the VGA (the BIOS layer keeps nothing of it).
  // The standard registers (00h-08h) are no Super VGA chip's own.
  if (port == 0x3CF) {
    if (g_core.config.adapter == Adapter::none) return chips_port_out(port, v);
    vga::VgaState& s = vga::g_state;
    vga::gc_data_write(s, v);
    if (s.gc.index > 0x08) chips_port_out(port, v);
    return;
  }
  if (port >= 0x3B0 && port <= 0x3DF) video_port_out(port, v);
  chips_port_out(port, v);
}

}  // namespace mach
