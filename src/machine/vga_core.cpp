// The VGA core: register files behind their ports, the display-memory window
// (planar with latches, chain-4, packed Super VGA), BIOS-style mode setup and
// the default palettes. Scanout lives in vga_scanout.cpp, the saved state in
// vga_state.cpp.

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include "machine/board.h"
#include "machine/clock.h"
#include "machine/vga_core.h"
#include "machine/vga_internal.h"
#include "machine/vga_window.h"

namespace mach {
namespace vga {

// Constant initialisation where the standard library's vector allows it
// (emscripten's library has no constexpr vector yet).
#ifdef __cpp_lib_constexpr_vector
constinit
#endif
VgaState g_state;

}  // namespace vga

using vga::VgaState;
using vga::Access;
using vga::window_access;
using vga::split_offset;

namespace {

VgaState& S() { return vga::state(); }

// ---- register files ---------------------------------------------------------

// The cell of each index; templates so that const records give const cells.
template <class Regs>
auto seq_cell(Regs& r, uint8_t i) -> decltype(&r.reset) {
  switch (i) {
    case 0x00: return &r.reset;
    case 0x01: return &r.clocking;
    case 0x02: return &r.map_mask;
    case 0x03: return &r.char_map;
    case 0x04: return &r.memory_mode;
    default: return &r.ext[i];
  }
}

template <class Regs>
auto gc_cell(Regs& r, uint8_t i) -> decltype(&r.set_reset) {
  switch (i) {
    case 0x00: return &r.set_reset;
    case 0x01: return &r.enable_set_reset;
    case 0x02: return &r.color_compare;
    case 0x03: return &r.data_rotate;
    case 0x04: return &r.read_map_select;
    case 0x05: return &r.mode;
    case 0x06: return &r.misc;
    case 0x07: return &r.color_dont_care;
    case 0x08: return &r.bit_mask;
    default: return &r.ext[i];
  }
}

template <class Regs>
auto crtc_byte_cell(Regs& r, uint8_t i) -> decltype(&r.offset) {
  switch (i) {
    case 0x0A: return &r.cursor_start;
    case 0x0B: return &r.cursor_end;
    case 0x13: return &r.offset;
    default: return &r.other[i];
  }
}

template <class Regs>
auto attr_cell(Regs& r, uint8_t i) -> decltype(&r.overscan) {
  i &= 0x1F;
  if (i < 16) return &r.palette[i];
  switch (i) {
    case 0x10: return &r.mode_control;
    case 0x11: return &r.overscan;
    case 0x12: return &r.plane_enable;
    case 0x13: return &r.panning;
    case 0x14: return &r.color_select;
    default: return &r.other[i];
  }
}

}  // namespace

namespace vga {

uint8_t crtc_get(const CrtcRegs& r, uint8_t i) {
  switch (i) {
    case 0x0C: return r.start_address >> 8;
    case 0x0D: return r.start_address & 0xFF;
    case 0x0E: return r.cursor_location >> 8;
    case 0x0F: return r.cursor_location & 0xFF;
    default: return *crtc_byte_cell(r, i);
  }
}

void crtc_set(CrtcRegs& r, uint8_t i, uint8_t v) {
  switch (i) {
    case 0x0C: r.start_address = uint16_t((r.start_address & 0x00FF) | (v << 8)); break;
    case 0x0D: r.start_address = uint16_t((r.start_address & 0xFF00) | v); break;
    case 0x0E: r.cursor_location = uint16_t((r.cursor_location & 0x00FF) | (v << 8)); break;
    case 0x0F: r.cursor_location = uint16_t((r.cursor_location & 0xFF00) | v); break;
    default: *crtc_byte_cell(r, i) = v; break;
  }
}

uint8_t seq_get(const SeqRegs& r, uint8_t i) { return *seq_cell(r, i); }
void seq_set(SeqRegs& r, uint8_t i, uint8_t v) { *seq_cell(r, i) = v; }
uint8_t gc_get(const GcRegs& r, uint8_t i) { return *gc_cell(r, i); }
void gc_set(GcRegs& r, uint8_t i, uint8_t v) { *gc_cell(r, i) = v; }
uint8_t attr_get(const AttrRegs& r, uint8_t i) { return *attr_cell(r, i); }
// Palette registers hold 6 bits; the others keep all 8.
void attr_set(AttrRegs& r, uint8_t i, uint8_t v) { *attr_cell(r, i) = (i & 0x1F) < 16 ? v & 0x3F : v; }

}  // namespace vga

namespace {

// ---- input status -------------------------------------------------------------

// Vertical retrace at about 70 Hz of machine time: a frame of 14286 us of
// which the first 600 us are retrace; a line of 32 us whose first 6 us are
// horizontal blanking. Under the virtual clock time stands still while the
// program polls, so each read of the status port also moves the beam on by
// kStatusReadStepUs: a loop that waits for retrace to start and then to end
// sees both within about 300 reads whatever the clock does.
constexpr uint64_t kFramePeriodUs = 14286;
constexpr uint64_t kVerticalRetraceUs = 600;
constexpr uint64_t kLinePeriodUs = 32;
constexpr uint64_t kHorizontalBlankUs = 6;
constexpr uint64_t kStatusReadStepUs = 50;

uint8_t input_status_read() {
  VgaState& s = S();
  s.attr.data_next = false;  // reading the status register resets the attribute flip-flop
  const uint64_t beam_us = clock_now_ms() * 1000 + uint64_t(s.status_reads) * kStatusReadStepUs;
  ++s.status_reads;
  const bool vertical = beam_us % kFramePeriodUs < kVerticalRetraceUs;
  const bool horizontal = beam_us % kLinePeriodUs < kHorizontalBlankUs;
  return uint8_t((vertical ? 0x08 : 0) | (vertical || horizontal ? 0x01 : 0));
}

// ---- attribute controller and DAC ports --------------------------------------

void attr_port_write(uint8_t v) {
  vga::AttrRegs& a = S().attr;
  if (!a.data_next) {
    a.index = v & 0x3F;
  } else {
    vga::attr_set(a, a.index, v);
  }
  a.data_next = !a.data_next;
}

void dac_data_write(uint8_t v) {
  vga::DacRegs& d = S().dac;
  d.pending[d.write_step] = v & 0x3F;
  if (++d.write_step == 3) {
    d.rgb[d.write_index] = d.pending;
    ++d.write_index;  // wraps from 255 to 0 as the 8-bit register does
    d.write_step = 0;
  }
}

uint8_t dac_data_read() {
  vga::DacRegs& d = S().dac;
  const uint8_t v = d.rgb[d.read_index][d.read_step];
  if (++d.read_step == 3) {
    ++d.read_index;
    d.read_step = 0;
  }
  return v;
}

bool is_dac_port(uint16_t port) { return port >= 0x3C6 && port <= 0x3C9; }

}  // namespace


// A block of window writes. In the packed layouts the bytes go to memory as
// they are, so each run that stays within the window and memory is one copy;
// the other layouts go byte by byte through the write logic.
void vga_window_write_block(uint32_t offset, const uint8_t* src, uint32_t n) {
  VgaState& s = S();
  if (s.mem.empty()) return;  // before vga_reset
  if (window_access(s) != Access::packed) {
    for (uint32_t i = 0; i < n; ++i) vga_window_write(offset + i, src[i]);
    return;
  }
  while (n) {
    uint64_t base = 0;
    uint32_t within = 0;
    split_offset(s, offset, true, base, within);
    const uint32_t at = vga::wrap(s, base + within);
    const uint32_t piece = uint32_t(std::min<uint64_t>({n, 0x10000u - within, s.mem.size() - at}));
    std::copy(src, src + piece, s.mem.begin() + at);
    offset += piece;
    src += piece;
    n -= piece;
  }
}

void vga_set_bank(uint32_t read_bank, uint32_t write_bank) {
  vga_set_window_base(read_bank << 16, write_bank << 16);
}

void vga_set_window_base(uint32_t read_base, uint32_t write_base) {
  S().read_base = read_base;
  S().write_base = write_base;
}

bool vga_window_128k() {
  const VgaState& s = S();
  return s.mode.layout != VgaLayout::text && (s.gc.misc & 0x0C) == 0;
}

void vga_set_start_high(uint32_t high_bits) { S().start_high = high_bits; }

uint8_t vga_window_read(uint32_t offset) { return vga::window_read(S(), offset); }
void vga_window_write(uint32_t offset, uint8_t v) { vga::window_write(S(), offset, v); }

// ---- ports ----------------------------------------------------------------------

uint8_t vga_port_in(uint16_t port) {
  VgaState& s = S();
  if (s.ega_only && (is_dac_port(port) || port == 0x3CC)) return 0xFF;
  switch (port) {
    case 0x3C0: return s.attr.index;
    case 0x3C1: return vga::attr_get(s.attr, s.attr.index);
    case 0x3C4: return s.seq.index;
    case 0x3C5: return vga::seq_get(s.seq, s.seq.index);
    case 0x3C6: return s.dac.pel_mask;
    case 0x3C7: return s.dac.reading ? 0x03 : 0x00;
    case 0x3C8: return s.dac.write_index;
    case 0x3C9: return dac_data_read();
    case 0x3CA: return 0x00;  // feature control
    case 0x3CC: return s.misc_output;
    case 0x3CE: return s.gc.index;
    case 0x3CF: return vga::gc_get(s.gc, s.gc.index);
    case 0x3B4: case 0x3D4: return s.crtc.index;
    case 0x3B5: case 0x3D5: return vga::crtc_get(s.crtc, s.crtc.index);
    case 0x3BA: case 0x3DA: return input_status_read();
    default: return 0xFF;
  }
}

void vga_port_out(uint16_t port, uint8_t v) {
  VgaState& s = S();
  if (s.ega_only && is_dac_port(port)) return;
  switch (port) {
    case 0x3C0: attr_port_write(v); break;
    case 0x3C2: s.misc_output = v; break;
    case 0x3C4: s.seq.index = v; break;
    case 0x3C5: vga::seq_set(s.seq, s.seq.index, v); break;
    case 0x3C6: s.dac.pel_mask = v; break;
    case 0x3C7: s.dac.read_index = v; s.dac.read_step = 0; s.dac.reading = true; break;
    case 0x3C8: s.dac.write_index = v; s.dac.write_step = 0; s.dac.reading = false; break;
    case 0x3C9: dac_data_write(v); break;
    case 0x3CE: s.gc.index = v; break;
    case 0x3CF: vga::gc_data_write(s, v); break;
    case 0x3B4: case 0x3D4: s.crtc.index = v; break;
    case 0x3B5: case 0x3D5: vga::crtc_set(s.crtc, s.crtc.index, v); break;
    default: break;  // 3DAh write (feature control) and unknown ports
  }
}

// ---- DAC and palette helpers ----------------------------------------------------

void vga_dac_set(int index, uint8_t r, uint8_t g, uint8_t b) {
  S().dac.rgb[index & 0xFF] = {uint8_t(r & 0x3F), uint8_t(g & 0x3F), uint8_t(b & 0x3F)};
}

void vga_dac_get(int index, uint8_t& r, uint8_t& g, uint8_t& b) {
  const auto& e = S().dac.rgb[index & 0xFF];
  r = e[0];
  g = e[1];
  b = e[2];
}

// Index 16 is the overscan register, as in the BIOS's 17-byte register block.
void vga_palette_reg_set(int index, uint8_t v) {
  if (index >= 0 && index < 16) S().attr.palette[index] = v & 0x3F;
  if (index == 16) S().attr.overscan = v;
}

uint8_t vga_palette_reg_get(int index) {
  if (index >= 0 && index < 16) return S().attr.palette[index];
  return index == 16 ? S().attr.overscan : 0;
}

// ---- modes ------------------------------------------------------------------------

namespace {

using Rgb6 = std::array<uint8_t, 3>;

// The 16 colours of the colour text and 16-colour modes, 6-bit.
constexpr Rgb6 kStandard16[16] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0x2A}, {0x00, 0x2A, 0x00}, {0x00, 0x2A, 0x2A},
    {0x2A, 0x00, 0x00}, {0x2A, 0x00, 0x2A}, {0x2A, 0x15, 0x00}, {0x2A, 0x2A, 0x2A},
    {0x15, 0x15, 0x15}, {0x15, 0x15, 0x3F}, {0x15, 0x3F, 0x15}, {0x15, 0x3F, 0x3F},
    {0x3F, 0x15, 0x15}, {0x3F, 0x15, 0x3F}, {0x3F, 0x3F, 0x15}, {0x3F, 0x3F, 0x3F},
};

constexpr uint8_t kGreys16[16] = {0x00, 0x05, 0x08, 0x0B, 0x0E, 0x11, 0x14, 0x18,
                                  0x1C, 0x20, 0x24, 0x28, 0x2D, 0x32, 0x38, 0x3F};

// The hue rings of the default 256-colour palette: for each intensity (high,
// medium, low) three saturations, each five levels from the ring's minimum
// to its maximum component.
constexpr uint8_t kRingLevels[9][5] = {
    {0x00, 0x10, 0x1F, 0x2F, 0x3F}, {0x1F, 0x27, 0x2F, 0x37, 0x3F}, {0x2D, 0x31, 0x36, 0x3A, 0x3F},
    {0x00, 0x07, 0x0E, 0x15, 0x1C}, {0x0E, 0x11, 0x15, 0x18, 0x1C}, {0x14, 0x16, 0x18, 0x1A, 0x1C},
    {0x00, 0x04, 0x08, 0x0C, 0x10}, {0x08, 0x0A, 0x0C, 0x0E, 0x10}, {0x0B, 0x0C, 0x0D, 0x0F, 0x10},
};

// 24 hues from blue through magenta, red, yellow, green and cyan back to
// blue, as level numbers (0-4) of red, green and blue.
constexpr uint8_t kRingHues[24][3] = {
    {0, 0, 4}, {1, 0, 4}, {2, 0, 4}, {3, 0, 4}, {4, 0, 4}, {4, 0, 3}, {4, 0, 2}, {4, 0, 1},
    {4, 0, 0}, {4, 1, 0}, {4, 2, 0}, {4, 3, 0}, {4, 4, 0}, {3, 4, 0}, {2, 4, 0}, {1, 4, 0},
    {0, 4, 0}, {0, 4, 1}, {0, 4, 2}, {0, 4, 3}, {0, 4, 4}, {0, 3, 4}, {0, 2, 4}, {0, 1, 4},
};

// The EGA's 64 colours rgbRGB (bits 0-2 blue, green, red at 2/3; bits 3-5 at
// 1/3) as 6-bit DAC values, so a VGA shows EGA palette values as an EGA does.
Rgb6 ega_colour6(uint8_t v) {
  auto c = [v](int primary, int secondary) {
    return uint8_t(0x2A * ((v >> primary) & 1) + 0x15 * ((v >> secondary) & 1));
  };
  return {c(2, 5), c(1, 4), c(0, 3)};
}

void load_default_dac(vga::DacRegs& d, bool ega_colours) {
  for (int i = 0; i < 16; ++i) d.rgb[i] = kStandard16[i];
  for (int i = 0; i < 16; ++i) d.rgb[16 + i] = {kGreys16[i], kGreys16[i], kGreys16[i]};
  for (int ring = 0; ring < 9; ++ring) {
    for (int hue = 0; hue < 24; ++hue) {
      const uint8_t* lv = kRingLevels[ring];
      const uint8_t* h = kRingHues[hue];
      d.rgb[32 + ring * 24 + hue] = {lv[h[0]], lv[h[1]], lv[h[2]]};
    }
  }
  for (int i = 248; i < 256; ++i) d.rgb[i] = {0, 0, 0};
  if (ega_colours) {
    for (int i = 0; i < 64; ++i) d.rgb[i] = ega_colour6(uint8_t(i));
  }
}

constexpr uint8_t kEgaDefaultPalette[16] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
                                            0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};

// Register values the BIOS programs for each family of layouts.
struct LayoutRegs {
  uint8_t clocking, memory_mode, map_mask;  // sequencer 01h, 04h, 02h
  uint8_t gc_mode, gc_misc, dont_care;      // graphics controller 05h, 06h, 07h
  uint8_t attr_mode, panning;               // attribute controller 10h, 13h
  uint8_t underline, crtc_mode;             // CRTC 14h, 17h
  uint8_t misc_output;
};
//                                       clk  mem  map  gcm  gcmisc dc   atm  pan  ul   crm  misc
constexpr LayoutRegs kTextRegs       = {0x00, 0x02, 0x03, 0x10, 0x0E, 0x00, 0x0C, 0x08, 0x1F, 0xA3, 0x67};
constexpr LayoutRegs kPlanarRegs     = {0x01, 0x06, 0x0F, 0x00, 0x05, 0x0F, 0x01, 0x00, 0x00, 0xE3, 0xE3};
constexpr LayoutRegs kByteRegs       = {0x01, 0x0E, 0x0F, 0x40, 0x05, 0x0F, 0x41, 0x00, 0x40, 0xA3, 0x63};

const LayoutRegs& layout_regs(VgaLayout l) {
  if (l == VgaLayout::text) return kTextRegs;
  if (l == VgaLayout::planar16) return kPlanarRegs;
  return kByteRegs;  // chain-4 and the packed Super VGA layouts
}

// CRTC offset: words per line in planar and text modes, dwords otherwise.
uint8_t crtc_offset_for(const VgaModeInfo& m) {
  if (m.layout == VgaLayout::text) return 0x28;
  if (m.layout == VgaLayout::planar16) return uint8_t(m.bytes_per_line / 2);
  return uint8_t(m.bytes_per_line / 8);
}

// The 350-line planar mode is the EGA mode 10h: EGA palette registers (and on
// a VGA the EGA's 64 colours in the DAC). Other 16-colour modes get identity
// palette registers over the standard 16 colours.
bool ega_style_palette(const VgaState& s) {
  return s.mode.layout == VgaLayout::planar16 && (s.ega_only || !s.mode.has_dac || s.mode.height == 350);
}

void program_registers(VgaState& s) {
  const LayoutRegs& r = layout_regs(s.mode.layout);
  s.seq = {};
  s.seq.clocking = r.clocking;
  s.seq.memory_mode = r.memory_mode;
  s.seq.map_mask = r.map_mask;
  s.gc = {};
  s.gc.mode = r.gc_mode;
  s.gc.misc = r.gc_misc;
  s.gc.color_dont_care = r.dont_care;
  s.crtc = {};
  s.crtc.offset = crtc_offset_for(s.mode);
  s.crtc.other[0x14] = r.underline;
  s.crtc.other[0x17] = r.crtc_mode;
  s.attr = {};
  s.attr.index = 0x20;  // palette address source set: the screen is on
  s.attr.mode_control = r.attr_mode;
  s.attr.panning = r.panning;
  s.misc_output = r.misc_output;
}

void load_default_palette(VgaState& s) {
  const bool ega = ega_style_palette(s);
  for (int i = 0; i < 16; ++i) s.attr.palette[i] = ega ? kEgaDefaultPalette[i] : uint8_t(i);
  s.dac = {};
  load_default_dac(s.dac, ega);
}

}  // namespace

void vga_set_mode(const VgaModeInfo& mode, bool clear_memory) {
  VgaState& s = S();
  s.mode = mode;
  program_registers(s);
  load_default_palette(s);
  s.latch = {};
  s.read_base = s.write_base = 0;
  s.start_high = 0;
  if (clear_memory) clear_video_memory(s.mem);
}

const VgaModeInfo& vga_mode() { return S().mode; }

// Sizes are kept between 64 KB (so that the wrap never divides by zero) and
// kMaxVramKb.
void vga_reset(uint32_t vram_kb, bool ega_only) {
  VgaState& s = S();
  s = VgaState{};
  const uint64_t bytes = uint64_t(std::clamp<uint32_t>(vram_kb, 64, kMaxVramKb)) * 1024;
  s.mem.resize(bytes);  // fresh from calloc: zero, and untouched until drawn on
  s.mem_mask = (bytes & (bytes - 1)) == 0 ? uint32_t(bytes - 1) : 0;
  s.ega_only = ega_only;
  VgaModeInfo text;
  text.layout = VgaLayout::text;
  text.width = 640;
  text.height = 400;
  text.bytes_per_line = 160;
  text.has_dac = !ega_only;
  vga_set_mode(text, false);  // the memory is fresh and zero already
}

VideoMemory& vga_memory() { return S().mem; }

}  // namespace mach

namespace mach {
void vga_set_packed_low_first(bool low_first) { vga::state().packed_low_first = low_first; }
}  // namespace mach
