// The VESA BIOS: its information blocks are built from one table of modes;
// a mode is listed when its whole screen fits the video memory. Windows are
// 64 KB wide with 64 KB granularity at A000h (window A only, read and write).
#include "machine/bios_data.h"
#include "machine/vesa.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "machine/vga_core.h"
#include "machine/video.h"

namespace mach {
namespace {

using bios::kRomSegment;
constexpr uint32_t kRomBase = uint32_t(kRomSegment) << 4;
constexpr uint16_t kWindowSegment = 0xA000;
constexpr uint16_t kWindowKb = 64;
constexpr uint16_t kOk = 0x004F, kFailed = 0x014F;
constexpr int kMaxListed = 63;
constexpr char kOemString[] = "DORNEL emulated VGA";

// VBE memory models.
enum Model : uint8_t { kPlanar = 3, kPacked = 4, kDirect = 6 };

struct VesaMode {
  uint16_t number;
  VgaLayout layout;
  uint16_t width, height;
  uint8_t bits;  // bits per pixel as reported
};

// clang-format off
// The 24-bit numbers (10Fh, 112h, ...) are 32 bits per pixel on the 2.0 BIOS
// (see mode_for); everything else is the same for every version.
constexpr VesaMode kModes[] = {
  {0x100, VgaLayout::packed256,  640,  400, 8},
  {0x101, VgaLayout::packed256,  640,  480, 8},
  {0x102, VgaLayout::planar16,   800,  600, 4},
  {0x103, VgaLayout::packed256,  800,  600, 8},
  {0x104, VgaLayout::planar16,  1024,  768, 4},
  {0x105, VgaLayout::packed256, 1024,  768, 8},
  {0x106, VgaLayout::planar16,  1280, 1024, 4},
  {0x107, VgaLayout::packed256, 1280, 1024, 8},
  {0x10D, VgaLayout::direct15,   320,  200, 15},
  {0x10E, VgaLayout::direct16,   320,  200, 16},
  {0x10F, VgaLayout::direct24,   320,  200, 24},
  {0x110, VgaLayout::direct15,   640,  480, 15},
  {0x111, VgaLayout::direct16,   640,  480, 16},
  {0x112, VgaLayout::direct24,   640,  480, 24},
  {0x113, VgaLayout::direct15,   800,  600, 15},
  {0x114, VgaLayout::direct16,   800,  600, 16},
  {0x115, VgaLayout::direct24,   800,  600, 24},
  {0x116, VgaLayout::direct15,  1024,  768, 15},
  {0x117, VgaLayout::direct16,  1024,  768, 16},
  {0x118, VgaLayout::direct24,  1024,  768, 24},
  {0x119, VgaLayout::direct15,  1280, 1024, 15},
  {0x11A, VgaLayout::direct16,  1280, 1024, 16},
  {0x11B, VgaLayout::direct24,  1280, 1024, 24},
  {kVesaPacked16Mode, VgaLayout::packed16, 1280, 960, 4},
  // Boards of many megabytes (batch conversion gives its runs one): 256
  // colours beyond 1280 x 1024, listed only where the memory holds them,
  // under OEM numbers that only the extended information describes.
  {kVesaLargeModes + 0, VgaLayout::packed256, 1600, 1200, 8},
  {kVesaLargeModes + 1, VgaLayout::packed256, 2048, 1536, 8},
  {kVesaLargeModes + 2, VgaLayout::packed256, 4096, 3072, 8},
};
// clang-format on

struct VesaState {
  uint16_t mode = 0;
  uint16_t window = 0;  // window A position in granularity units
  uint16_t start_x = 0, start_y = 0;  // display start (4F07h)
};

VesaState& vs() {
  static VesaState v;
  return v;
}

Vesa version() {
  const MachineConfig& c = machine_config();
  return c.adapter == Adapter::vga ? c.vesa : Vesa::none;
}

uint16_t version_word() {
  switch (version()) {
    case Vesa::v10: return 0x0100;
    case Vesa::v11: return 0x0101;
    case Vesa::v12: return 0x0102;
    case Vesa::v20: return 0x0200;
    case Vesa::none: break;
  }
  return 0;
}

bool extended_info() { return version() == Vesa::v12 || version() == Vesa::v20; }

// The mode as this BIOS version reports it: the 2.0 BIOS gives its 24-bit
// numbers 32 bits per pixel (blue, green, red, unused byte).
VesaMode mode_for(const VesaMode& m) {
  VesaMode v = m;
  if (m.layout == VgaLayout::direct24 && version() == Vesa::v20) {
    v.layout = VgaLayout::direct32;
    v.bits = 32;
  }
  return v;
}

uint32_t bytes_per_line(const VesaMode& m) {
  switch (m.layout) {
    case VgaLayout::planar16: return m.width / 8u;  // per plane
    case VgaLayout::packed16: return m.width / 2u;
    case VgaLayout::direct15:
    case VgaLayout::direct16: return m.width * 2u;
    case VgaLayout::direct24: return m.width * 3u;
    case VgaLayout::direct32: return m.width * 4u;
    default: return m.width;
  }
}

uint64_t screen_bytes(const VesaMode& m) {
  const uint64_t bytes = uint64_t(bytes_per_line(m)) * m.height;
  return m.layout == VgaLayout::planar16 ? bytes * 4 : bytes;
}

uint64_t memory_bytes() { return vga_memory().size(); }

// The mode of the configuration's own size, when it names one.
bool extra_mode(VesaMode& m) {
  const MachineConfig& c = machine_config();
  if (c.extra_mode_width == 0 || c.extra_mode_height == 0) return false;
  m = VesaMode{kVesaExtraMode, VgaLayout::packed256, c.extra_mode_width, c.extra_mode_height, 8};
  return true;
}

// Listed: fits the memory; the packed 16-colour mode only where the mode
// information can describe it (1.2 and 2.0), since its number is outside the
// standard range that a caller can interpret without that information.
bool listed(const VesaMode& raw) {
  if ((raw.number == kVesaPacked16Mode || raw.number >= kVesaLargeModes) && !extended_info()) return false;
  return screen_bytes(mode_for(raw)) <= memory_bytes();
}

const VesaMode* find(uint16_t number) {
  for (const VesaMode& m : kModes)
    if (m.number == number) return listed(m) ? &m : nullptr;
  static VesaMode extra;
  if (number == kVesaExtraMode && extra_mode(extra) && listed(extra)) return &extra;
  return nullptr;
}

using bios::put16;
using bios::put32;
using bios::rom_pointer;
using bios::to_caller;
using bios::from_caller;

// ---- Functions -----------------------------------------------------------------

// 4F00h: 256 bytes; 512 on the 2.0 BIOS when the caller put "VBE2" first.
void controller_info(Regs& r) {
  uint8_t sig[4] = {};
  from_caller(r, sig, 4);
  const bool vbe2 = version() == Vesa::v20 && std::memcmp(sig, "VBE2", 4) == 0;
  uint8_t b[512] = {};
  std::memcpy(b, "VESA", 4);
  put16(b + 4, version_word());
  put32(b + 6, rom_pointer(kVesaOemStringOff));
  put32(b + 10, 0);  // capabilities: 6-bit DAC, VGA compatible
  put32(b + 14, rom_pointer(kVesaModeListOff));
  put16(b + 18, uint16_t(std::min<uint64_t>(memory_bytes() / 65536, 0xFFFF)));
  if (version() == Vesa::v20) {
    put16(b + 20, 0x0100);  // OEM software revision
    put32(b + 22, rom_pointer(kVesaOemStringOff));
    put32(b + 26, rom_pointer(kVesaOemStringOff));
    put32(b + 30, rom_pointer(kVesaOemStringOff));
  }
  to_caller(r, b, vbe2 ? 512 : 256);
  r.ax = kOk;
}

// Mask sizes and field positions of the direct-colour layouts, blue lowest.
void colour_fields(uint8_t* b, VgaLayout l) {
  // red size, position, green size, position, blue size, position, reserved size, position
  static constexpr uint8_t k15[8] = {5, 10, 5, 5, 5, 0, 1, 15};
  static constexpr uint8_t k16[8] = {5, 11, 6, 5, 5, 0, 0, 0};
  static constexpr uint8_t k24[8] = {8, 16, 8, 8, 8, 0, 0, 0};
  static constexpr uint8_t k32[8] = {8, 16, 8, 8, 8, 0, 8, 24};
  const uint8_t* f = l == VgaLayout::direct15 ? k15 : l == VgaLayout::direct16 ? k16
                   : l == VgaLayout::direct24 ? k24 : k32;
  std::memcpy(b + 31, f, 8);
}

uint8_t memory_model(VgaLayout l) {
  switch (l) {
    case VgaLayout::planar16: return kPlanar;
    case VgaLayout::packed16:
    case VgaLayout::packed256: return kPacked;
    default: return kDirect;
  }
}

// 4F01h: 256 bytes; the fields from XResolution on only from a 1.2 or 2.0 BIOS.
void mode_info(Regs& r) {
  const VesaMode* raw = find(r.cx & 0x1FF);
  if (!raw) {
    r.ax = kFailed;
    return;
  }
  const VesaMode m = mode_for(*raw);
  const bool ext = extended_info();
  uint8_t b[256] = {};
  put16(b + 0, ext ? 0x1B : 0x19);  // supported, (extended info), colour, graphics
  b[2] = 0x07;                      // window A: present, readable, writable
  b[3] = 0x00;                      // no window B
  put16(b + 4, kWindowKb);          // granularity
  put16(b + 6, kWindowKb);          // size
  put16(b + 8, kWindowSegment);
  put16(b + 10, 0);
  put32(b + 12, rom_pointer(kVesaWindowFuncOff));
  put16(b + 16, uint16_t(bytes_per_line(m)));
  if (ext) {
    put16(b + 18, m.width);
    put16(b + 20, m.height);
    b[22] = 8;   // character cell
    b[23] = 16;
    b[24] = m.layout == VgaLayout::planar16 ? 4 : 1;
    b[25] = m.bits;
    b[26] = 1;   // banks (not a CGA/Hercules interleave)
    b[27] = memory_model(m.layout);
    b[28] = 0;   // bank size
    b[29] = uint8_t(std::min<uint64_t>(memory_bytes() / screen_bytes(m) - 1, 255));
    b[30] = 1;   // reserved, 1 as the standard asks
    if (memory_model(m.layout) == kDirect) colour_fields(b, m.layout);
  }
  to_caller(r, b, sizeof b);
  r.ax = kOk;
}

VgaModeInfo vga_info(const VesaMode& m) {
  VgaModeInfo info;
  info.layout = m.layout;
  info.width = m.width;
  info.height = m.height;
  info.bytes_per_line = bytes_per_line(m);
  info.has_dac = true;
  info.red_first = false;  // blue byte first: red at bit 16
  return info;
}

// 4F02h: BX bits 0-8 the mode, bit 15 keep memory. Numbers below 100h are
// the video BIOS's own modes. No linear frame buffer (bit 14).
void set_mode(Regs& r) {
  const uint16_t number = r.bx & 0x1FF;
  const bool keep = r.bx & 0x8000;
  if (r.bx & 0x4000) {
    r.ax = kFailed;
    return;
  }
  if (number < 0x100) {
    Regs bios;
    bios.ax = uint16_t((number & 0x7F) | (keep ? 0x80 : 0));
    video_int10(bios);  // the standard BIOS set-mode (no chip BIOS takes AH=00h)
    if (video_mode() != (number & 0x7F)) {
      r.ax = kFailed;
      return;
    }
    vs() = VesaState{};
    r.ax = kOk;
    return;
  }
  const VesaMode* raw = find(number);
  if (!raw) {
    r.ax = kFailed;
    return;
  }
  video_enter_extended_mode(vga_info(mode_for(*raw)), !keep);
  vs().mode = number;
  vs().window = 0;
  vs().start_x = vs().start_y = 0;
  r.ax = kOk;
}

// 4F05h: BH 0 sets window BL to DX (granularity units), BH 1 reads it back.
// Only window A exists; a position beyond the video memory is refused.
void window_control(Regs& r) {
  if (r.bl() != 0 || r.bh() > 1) {
    r.ax = kFailed;
    return;
  }
  if (r.bh() == 1) {
    r.dx = vs().window;
    r.ax = kOk;
    return;
  }
  // A window position is 64 KB of window addresses: 64 KB of memory in the
  // packed layouts, 64 KB of every plane (256 KB) in the planar ones.
  const bool planar = vga_mode().layout == VgaLayout::planar16;
  const uint64_t span = planar ? 0x40000 : 0x10000;
  if (uint64_t(r.dx) * span >= memory_bytes()) {
    r.ax = kFailed;
    return;
  }
  vs().window = r.dx;
  vga_set_bank(r.dx, r.dx);
  machine_note_draw();
  r.ax = kOk;
}

// Memory bytes a pixel takes in the packed and direct layouts.
int pixel_bytes(VgaLayout layout) {
  switch (layout) {
    case VgaLayout::direct15:
    case VgaLayout::direct16: return 2;
    case VgaLayout::direct24: return 3;
    case VgaLayout::direct32: return 4;
    default: return 1;
  }
}

// Display start (4F07h; BL 0 sets, 1 reads back): CX is the first pixel of
// a line, DX the first line. The CRT controller counts planar bytes in the
// planar modes and 4-byte units in the others; the bits above its 16 go
// where the adapter keeps the start's high bits.
void display_start(Regs& r) {
  const VgaModeInfo& m = vga_mode();
  if (version() < Vesa::v11 || m.layout == VgaLayout::text || r.bl() > 1) {
    r.ax = kFailed;
    return;
  }
  if (r.bl() == 1) {
    r.bx = 0;
    r.cx = vs().start_x;
    r.dx = vs().start_y;
    r.ax = kOk;
    return;
  }
  uint64_t units;
  if (m.layout == VgaLayout::planar16) {
    units = uint64_t(r.dx) * m.bytes_per_line + r.cx / 8;
  } else {
    const uint64_t x_bytes =
        m.layout == VgaLayout::packed16 ? r.cx / 2 : uint64_t(r.cx) * pixel_bytes(m.layout);
    units = (uint64_t(r.dx) * m.bytes_per_line + x_bytes) / 4;
  }
  vs().start_x = r.cx;
  vs().start_y = r.dx;
  vga_port_out(0x3D4, 0x0C);
  vga_port_out(0x3D5, uint8_t(units >> 8));
  vga_port_out(0x3D4, 0x0D);
  vga_port_out(0x3D5, uint8_t(units));
  vga_set_start_high(uint32_t(units >> 16));
  machine_note_draw();
  r.ax = kOk;
}

}  // namespace

void vesa_reset() {
  vs() = VesaState{};
  if (version() == Vesa::none) return;
  uint8_t* rom = ram() + kRomBase;
  std::memcpy(rom + kVesaOemStringOff, kOemString, sizeof kOemString);
  int n = 0;
  uint8_t* list = rom + kVesaModeListOff;
  for (const VesaMode& m : kModes) {
    if (!listed(m) || n == kMaxListed) continue;
    put16(list + 2 * n++, m.number);
  }
  VesaMode extra;
  if (extra_mode(extra) && listed(extra) && n < kMaxListed) put16(list + 2 * n++, extra.number);
  put16(list + 2 * n, 0xFFFF);
  rom[kVesaWindowFuncOff] = 0xCB;  // RETF
}

void vesa_int10(Regs& r) {
  if (version() == Vesa::none) return;
  switch (r.al()) {
    case 0x00: controller_info(r); break;
    case 0x01: mode_info(r); break;
    case 0x02: set_mode(r); break;
    case 0x03:
      r.bx = vesa_current_mode();
      r.ax = kOk;
      break;
    case 0x05: window_control(r); break;
    case 0x07: display_start(r); break;
    default: break;  // not supported: AL stays other than 4Fh
  }
}

bool vesa_lists_256_colours(long width, long height) {
  if (version() == Vesa::none) return false;
  VesaMode extra;
  const bool has_extra = extra_mode(extra);
  for (size_t i = 0; i <= std::size(kModes); ++i) {
    if (i == std::size(kModes) && !has_extra) break;
    const VesaMode& m = i < std::size(kModes) ? kModes[i] : extra;
    if (m.layout == VgaLayout::packed256 && listed(m) && m.width >= width && m.height >= height) return true;
  }
  return false;
}

uint16_t vesa_current_mode() {
  if (video_mode() == kExtendedModeByte) return vs().mode;
  return video_mode();
}

}  // namespace mach
