// The video BIOS (INT 10h), the colour text buffer and its scanout, and the
// routing of the display window and adapter ports to the VGA core.
#include "machine/bios_data.h"
#include "machine/video.h"

#include <algorithm>
#include <cstring>

#include "machine/chips.h"
#include "machine/vga_core.h"

namespace mach {
namespace {

constexpr uint32_t kTextBase = uint32_t(kTextSegment) << 4;
constexpr uint32_t kTextBytes = kTextCols * kTextRows * 2;
constexpr int kCellHeight = 16;  // the 8 x 16 font of the text scanout
constexpr uint8_t kBlankAttr = 0x07;

// The video ROM: where the BIOS's own tables live.
using bios::kRomSegment;
constexpr uint16_t kFunctionalityOff = 0x0100;  // 16 bytes, for AX=1B00h
constexpr uint16_t kFont8x8Off = 0x3000;         // 2048 bytes
constexpr uint16_t kFont8x14Off = 0x3800;        // 3584 bytes
constexpr uint16_t kFont8x16Off = 0x4800;        // 4096 bytes
constexpr uint32_t kRomBase = uint32_t(kRomSegment) << 4;

// BIOS data area fields of the video BIOS (segment 0040h).
namespace bda {
constexpr uint32_t mode = 0x449, columns = 0x44A, page_size = 0x44C, page_start = 0x44E;
constexpr uint32_t cursor_pos = 0x450, cursor_end = 0x460, cursor_start = 0x461;
constexpr uint32_t active_page = 0x462, crtc_port = 0x463, rows_minus_1 = 0x484;
constexpr uint32_t char_height = 0x485;
}  // namespace bda

// The colour CRT controller's cursor registers, mirrored into the cursor.
constexpr uint16_t kCrtcIndex = 0x3D4, kCrtcData = 0x3D5;
constexpr uint8_t kCrtcCursorStart = 0x0A, kCrtcCursorEnd = 0x0B;
constexpr uint8_t kCrtcCursorHigh = 0x0E, kCrtcCursorLow = 0x0F;
constexpr uint8_t kCursorHidden = 0x20;  // bit 5 of the cursor start

struct BiosMode {
  uint8_t number;
  VgaLayout layout;
  uint16_t width, height;
  uint32_t bytes_per_line;
  uint8_t columns, rows, char_height;
  uint16_t page_size, colours;
  uint8_t pages, scan_line_code;  // AX=1B00h: 0 = 200, 1 = 350, 2 = 400, 3 = 480 lines
  uint16_t font_off;              // what vector 43h points at
  bool on_ega;
};

// clang-format off
constexpr BiosMode kModes[] = {
  // mode  layout                  width height bpl  cols rows cell page     colours pages lines font        EGA
  {0x03, VgaLayout::text,        640, 400, 160,  80, 25, 16, 0x1000,  16,    8, 2, kFont8x8Off,  true},
  {0x10, VgaLayout::planar16,    640, 350,  80,  80, 25, 14, 0x8000,  16,    2, 1, kFont8x14Off, true},
  {0x12, VgaLayout::planar16,    640, 480,  80,  80, 30, 16, 0xA000,  16,    1, 3, kFont8x16Off, false},
  {0x13, VgaLayout::chain4_256,  320, 200, 320,  40, 25,  8, 0xFA00, 256,    1, 0, kFont8x8Off,  false},
  // Super VGA modes, offered whatever the chip (the configured tables name
  // these numbers): banked 256 colours and planar 16 colours. The page size
  // word cannot hold their sizes and is 0; 600 and 768 lines report as 480.
  {0x2D, VgaLayout::packed256,   640, 350, 640,  80, 25, 14, 0,       256,    1, 1, kFont8x14Off, false},
  {0x2E, VgaLayout::packed256,   640, 480, 640,  80, 30, 16, 0,       256,    1, 3, kFont8x16Off, false},
  {0x2F, VgaLayout::packed256,   640, 400, 640,  80, 25, 16, 0,       256,    1, 2, kFont8x16Off, false},
  {0x30, VgaLayout::packed256,   800, 600, 800, 100, 37, 16, 0,       256,    1, 3, kFont8x16Off, false},
  {0x38, VgaLayout::packed256,  1024, 768, 1024, 128, 48, 16, 0,      256,    1, 3, kFont8x16Off, false},
  {0x29, VgaLayout::planar16,    800, 600, 100, 100, 37, 16, 0,        16,    1, 3, kFont8x16Off, false},
  {0x37, VgaLayout::planar16,   1024, 768, 128, 128, 48, 16, 0,        16,    1, 3, kFont8x16Off, false},
};
// clang-format on

struct VideoState {
  uint8_t mode = 0x03;
  CursorState cursor;
  uint8_t crtc_index = 0;
};

constinit VideoState g_video;
VideoState& vs() { return g_video; }

Adapter adapter() { return machine_config().adapter; }

const BiosMode* find_mode(uint8_t number) {
  for (const BiosMode& m : kModes)
    if (m.number == number) return &m;
  return nullptr;
}

const BiosMode& current_mode() {
  const BiosMode* m = find_mode(vs().mode);
  return m ? *m : kModes[0];
}

using bios::put16;
using bios::put32;
using bios::rom_pointer;
using bios::to_caller;
using bios::from_caller;

// The BIOS's static functionality table (AX=1B00h), modes 00h-13h.
void write_functionality_table() {
  uint8_t* t = ram() + kRomBase + kFunctionalityOff;
  std::memset(t, 0, 16);
  t[0] = 0xFF;        // modes 00h-07h
  t[1] = 0xE0;        // modes 0Dh-0Fh
  t[2] = 0x0F;        // modes 10h-13h
  t[7] = 0x07;        // 200, 350 and 400 scan lines in text modes
  t[8] = 8;           // character blocks
  t[9] = 2;           // active character blocks
  t[10] = 0xFF;       // palette, DAC, cursor emulation and the other functions
  t[11] = 0x0E;
  t[14] = 0x3F;       // save pointer functions
}

void write_rom() {
  uint8_t* rom = ram() + kRomBase;
  rom[0] = 0x55;  // option ROM signature, 32 KB
  rom[1] = 0xAA;
  rom[2] = 0x40;
  write_functionality_table();
  std::memcpy(rom + kFont8x8Off, kFont8x8, sizeof kFont8x8);
  // The 8 x 14 cells of mode 10h: the 8 x 16 glyphs without their outer rows.
  for (int c = 0; c < 256; ++c)
    std::memcpy(rom + kFont8x14Off + c * 14, kFont8x16 + c * 16 + 1, 14);
  std::memcpy(rom + kFont8x16Off, kFont8x16, sizeof kFont8x16);
}

void write_bda_cursor() {
  const CursorState& c = vs().cursor;
  uint8_t* b = ram();
  b[bda::cursor_pos] = c.col;
  b[bda::cursor_pos + 1] = c.row;
  b[bda::cursor_end] = c.end;
  b[bda::cursor_start] = c.start;
}

void write_bda_mode(const BiosMode& m) {
  uint8_t* b = ram();
  b[bda::mode] = m.number;
  put16(b + bda::columns, m.columns);
  put16(b + bda::page_size, m.page_size);
  put16(b + bda::page_start, 0);
  std::memset(b + bda::cursor_pos, 0, 16);
  b[bda::active_page] = 0;
  put16(b + bda::crtc_port, 0x3D4);
  b[bda::rows_minus_1] = uint8_t(m.rows - 1);
  put16(b + bda::char_height, m.char_height);
  write_bda_cursor();
}

// Everything of a mode outside the adapter: BIOS data, font vector.
void enter_mode(const BiosMode& m) {
  vs().mode = m.number;
  write_bda_mode(m);
  vector_set(0x43, rom_pointer(m.font_off));
  if (m.font_off == kFont8x8Off) vector_set(0x1F, rom_pointer(kFont8x8Off + 1024));
}

void clear_text_buffer() {
  uint8_t* cells = ram() + kTextBase;
  for (uint32_t i = 0; i < kTextBytes; i += 2) {
    cells[i] = ' ';
    cells[i + 1] = kBlankAttr;
  }
}

VgaModeInfo vga_info(const BiosMode& m) {
  VgaModeInfo info;
  info.layout = m.layout;
  info.width = m.width;
  info.height = m.height;
  info.bytes_per_line = m.bytes_per_line;
  info.has_dac = adapter() == Adapter::vga;
  return info;
}

void set_mode(const BiosMode& m, bool clear) {
  VideoState& v = vs();
  v.cursor.row = v.cursor.col = 0;
  if (m.layout == VgaLayout::text) {
    if (clear) clear_text_buffer();
    v.cursor.start = 0x0D;
    v.cursor.end = 0x0E;
  }
  vga_set_mode(vga_info(m), clear);
  chips_mode_set();  // the Super VGA chip's own registers go back to bank 0 too
  enter_mode(m);
  machine_note_draw();
}

void set_cursor_location(uint16_t location) {
  vs().cursor.row = uint8_t(std::min<int>(location / kTextCols, 255));
  vs().cursor.col = uint8_t(location % kTextCols);
}

// ---- INT 10h functions -------------------------------------------------------

// Bytes of video memory a mode needs: planar modes store four planes.
uint64_t mode_memory(const BiosMode& m) {
  switch (m.layout) {
    case VgaLayout::text: return 0;  // the text buffer at B800h
    case VgaLayout::planar16: return uint64_t(m.bytes_per_line) * m.height * 4;
    default: return uint64_t(m.bytes_per_line) * m.height;
  }
}

void int10_set_mode(Regs& r) {
  const BiosMode* m = find_mode(r.al() & 0x7F);
  if (!m || (adapter() == Adapter::ega && !m->on_ega)) return;  // absent: nothing changes
  if (mode_memory(*m) > vga_memory().size()) return;             // does not fit: absent too
  set_mode(*m, !(r.al() & 0x80));
}

void int10_cursor_shape(const Regs& r) {
  vs().cursor.start = (r.cx >> 8) & 0x3F;
  vs().cursor.end = r.cx & 0x1F;
  write_bda_cursor();
  machine_note_draw();
}

void int10_set_cursor(const Regs& r) {
  if (r.bh() != 0) return;  // one display page
  vs().cursor.row = r.dx >> 8;
  vs().cursor.col = r.dx & 0xFF;
  write_bda_cursor();
  machine_note_draw();
}

void int10_get_cursor(Regs& r) {
  const CursorState& c = vs().cursor;
  r.dx = uint16_t(c.row << 8 | c.col);
  r.cx = uint16_t(c.start << 8 | c.end);
}

void int10_get_mode(Regs& r) {
  r.set_al(vs().mode);
  r.set_ah(current_mode().columns);
  r.set_bh(0);
}

void int10_palette(Regs& r) {
  const bool dac = adapter() == Adapter::vga;
  switch (r.al()) {
    case 0x00: vga_palette_reg_set(r.bl() & 0x0F, r.bh()); break;
    case 0x01: vga_palette_reg_set(16, r.bh()); break;
    case 0x02: {
      uint8_t regs[17];
      from_caller(r, regs, sizeof regs);
      for (int i = 0; i < 17; ++i) vga_palette_reg_set(i, regs[i]);
      break;
    }
    case 0x07: if (r.bl() <= 16) r.set_bh(vga_palette_reg_get(r.bl())); break;
    case 0x10: if (dac) vga_dac_set(r.bx & 0xFF, r.dx >> 8, r.cx >> 8, r.cx & 0xFF); break;
    case 0x12: {
      if (!dac) break;
      const int first = r.bx & 0xFF, count = std::min<int>(r.cx, 256 - first);
      std::vector<uint8_t> rgb(std::max(count, 0) * 3);
      from_caller(r, rgb.data(), uint32_t(rgb.size()));
      for (int i = 0; i < count; ++i) vga_dac_set(first + i, rgb[i * 3], rgb[i * 3 + 1], rgb[i * 3 + 2]);
      break;
    }
    case 0x15: {
      if (!dac) break;
      uint8_t red, green, blue;
      vga_dac_get(r.bx & 0xFF, red, green, blue);
      r.dx = uint16_t(red << 8 | (r.dx & 0xFF));
      r.cx = uint16_t(green << 8 | blue);
      break;
    }
    case 0x17: {
      if (!dac) break;
      const int first = r.bx & 0xFF, count = std::min<int>(r.cx, 256 - first);
      std::vector<uint8_t> rgb(std::max(count, 0) * 3);
      for (int i = 0; i < count; ++i) vga_dac_get(first + i, rgb[i * 3], rgb[i * 3 + 1], rgb[i * 3 + 2]);
      to_caller(r, rgb.data(), uint32_t(rgb.size()));
      break;
    }
    default: break;
  }
  machine_note_draw();
}

void int10_ega_info(Regs& r) {
  if (r.bl() != 0x10) return;
  r.set_bh(0);  // colour
  r.set_bl(3);  // 256 KB
  r.cx = 0;     // feature bits and switch settings
}

void int10_display_combination(Regs& r) {
  if (r.al() != 0x00 || adapter() != Adapter::vga) return;
  r.set_al(0x1A);
  r.bx = 0x0008;  // VGA with colour display, no second display
}

// AX=1B00h: the 64-byte state block.
void int10_state(Regs& r) {
  if (r.bx != 0x0000 || adapter() != Adapter::vga) return;
  const BiosMode& m = current_mode();
  const CursorState& c = vs().cursor;
  uint8_t b[64] = {};
  put32(b + 0x00, rom_pointer(kFunctionalityOff));
  b[0x04] = vs().mode;
  put16(b + 0x05, m.columns);
  put16(b + 0x07, m.page_size);
  b[0x0B] = c.col;
  b[0x0C] = c.row;
  b[0x1B] = c.end;
  b[0x1C] = c.start;
  put16(b + 0x1E, 0x3D4);
  b[0x22] = m.rows;
  put16(b + 0x23, m.char_height);
  b[0x25] = 0x08;  // VGA with colour display
  put16(b + 0x27, m.colours);
  b[0x29] = m.pages;
  b[0x2A] = m.scan_line_code;
  b[0x2D] = 0x20;  // blink attribute bit: background intensity off
  b[0x31] = 3;     // 256 KB
  to_caller(r, b, sizeof b);
  r.set_al(0x1B);
}

// ---- Scanout -------------------------------------------------------------------

struct Rgb {
  uint8_t r, g, b;
};

// clang-format off
constexpr Rgb kCgaPalette[16] = {
  {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
  {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
  {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
  {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
};
// clang-format on

constexpr uint8_t kPointerXor = 0x77;  // the driver's text pointer inverts both colours

// The scan lines the cursor covers in its cell; false when it is not drawn.
bool cursor_lines(int& first, int& last) {
  const CursorState& c = vs().cursor;
  first = c.start & 0x1F;
  last = std::min<int>(c.end, kCellHeight - 1);
  return !(c.start & kCursorHidden) && first <= last && c.row < kTextRows && c.col < kTextCols;
}

void draw_cell(Frame& f, int row, int col, uint8_t ch, uint8_t attr, int cursor_first, int cursor_last) {
  const Rgb fg = kCgaPalette[attr & 0x0F], bg = kCgaPalette[attr >> 4 & 0x07];
  const uint8_t* glyph = kFont8x16 + ch * kCellHeight;
  for (int y = 0; y < kCellHeight; ++y) {
    const uint8_t bits = (y >= cursor_first && y <= cursor_last) ? 0xFF : glyph[y];
    const int n = f.channels;
    uint8_t* px = f.rgb.data() + ((size_t(row) * kCellHeight + y) * f.width + col * 8) * n;
    for (int x = 0; x < 8; ++x, px += n) {
      const Rgb& c = bits & (0x80 >> x) ? fg : bg;
      px[0] = c.r;
      px[1] = c.g;
      px[2] = c.b;
      if (n == 4) px[3] = 255;
    }
  }
}

void scan_text(Frame& f, int pointer) {
  f.width = kTextCols * 8;
  f.height = kTextRows * kCellHeight;
  f.rgb.resize(size_t(f.width) * f.height * f.channels);  // every cell is drawn whole
  const uint8_t* cells = ram() + kTextBase;
  int first, last;
  const int cursor = cursor_lines(first, last) ? vs().cursor.row * kTextCols + vs().cursor.col : -1;
  for (int i = 0; i < kTextCols * kTextRows; ++i) {
    uint8_t attr = cells[i * 2 + 1];
    if (i == pointer) attr ^= kPointerXor;
    draw_cell(f, i / kTextCols, i % kTextCols, cells[i * 2], attr, i == cursor ? first : 1, i == cursor ? last : 0);
  }
}

void append_utf8(std::string& out, uint32_t u) {
  if (u < 0x80) {
    out += char(u);
  } else if (u < 0x800) {
    out += char(0xC0 | u >> 6);
    out += char(0x80 | (u & 0x3F));
  } else {
    out += char(0xE0 | u >> 12);
    out += char(0x80 | (u >> 6 & 0x3F));
    out += char(0x80 | (u & 0x3F));
  }
}

// ---- Kept state ------------------------------------------------------------------

constexpr uint8_t kStateVersion = 1;
constexpr size_t kStateHeader = 7;  // version, mode, row, column, start, end, CRTC index

}  // namespace

// ---- Modes set by the VESA BIOS ------------------------------------------------

namespace {
void enter_extended(const VgaModeInfo& info) {
  vs().mode = kExtendedModeByte;
  uint8_t* b = ram();
  b[bda::mode] = kExtendedModeByte;
  put16(b + bda::columns, uint16_t(info.width / 8));
  put16(b + bda::page_size, 0);
  put16(b + bda::page_start, 0);
  std::memset(b + bda::cursor_pos, 0, 16);
  b[bda::active_page] = 0;
  put16(b + bda::crtc_port, 0x3D4);
  b[bda::rows_minus_1] = uint8_t(std::min(info.height / 16, 256) - 1);
  put16(b + bda::char_height, 16);
  write_bda_cursor();
  vector_set(0x43, rom_pointer(kFont8x16Off));
}
}  // namespace

void video_enter_extended_mode(const VgaModeInfo& info, bool clear_memory) {
  vs().cursor.row = vs().cursor.col = 0;
  vga_set_mode(info, clear_memory);
  chips_mode_set();
  enter_extended(info);
  machine_note_draw();
}

void video_reset() {
  vs() = VideoState{};
  if (adapter() != Adapter::none) write_rom();
  clear_text_buffer();
  const BiosMode& text = kModes[0];
  if (adapter() != Adapter::none) {
    vga_set_mode(vga_info(text), false);
    chips_mode_set();
  }
  enter_mode(text);
}

void video_int10(Regs& r) {
  if (adapter() == Adapter::none) return;
  switch (r.ah()) {
    case 0x00: int10_set_mode(r); break;
    case 0x01: int10_cursor_shape(r); break;
    case 0x02: int10_set_cursor(r); break;
    case 0x03: int10_get_cursor(r); break;
    case 0x0F: int10_get_mode(r); break;
    case 0x10: int10_palette(r); break;
    case 0x12: int10_ega_info(r); break;
    case 0x1A: int10_display_combination(r); break;
    case 0x1B: int10_state(r); break;
    default: break;
  }
}

uint8_t video_mode() { return vs().mode; }
CursorState& video_cursor() { return vs().cursor; }

uint8_t video_port_in(uint16_t port) {
  if (adapter() == Adapter::none || port < 0x3C0 || port > 0x3DF) return 0xFF;
  return vga_port_in(port);
}

void video_port_out(uint16_t port, uint8_t v) {
  if (adapter() == Adapter::none || port < 0x3C0 || port > 0x3DF) return;
  VideoState& s = vs();
  if (port == kCrtcIndex) s.crtc_index = v;
  if (port == kCrtcData) {
    const uint16_t location = uint16_t(s.cursor.row * kTextCols + s.cursor.col);
    switch (s.crtc_index) {
      case kCrtcCursorStart: s.cursor.start = v & 0x3F; break;
      case kCrtcCursorEnd: s.cursor.end = v & 0x1F; break;
      case kCrtcCursorHigh: set_cursor_location(uint16_t(v << 8 | (location & 0xFF))); break;
      case kCrtcCursorLow: set_cursor_location(uint16_t((location & 0xFF00) | v)); break;
      default: break;
    }
  }
  vga_port_out(port, v);
}

void video_vga_scanout(Frame& f, int pointer_cell) {
  if (adapter() == Adapter::none || vga_mode().layout == VgaLayout::text) {
    scan_text(f, pointer_cell);
    return;
  }
  vga_scanout(f);
}

std::string video_text_dump() {
  const uint8_t* cells = ram() + kTextBase;
  std::string out;
  for (int row = 0; row < kTextRows; ++row) {
    for (int col = 0; col < kTextCols; ++col) append_utf8(out, kCp437ToUnicode[cells[(row * kTextCols + col) * 2]]);
    out += '\n';
  }
  return out;
}

void video_save_state(std::vector<uint8_t>& out) {
  const VideoState& s = vs();
  const uint8_t header[kStateHeader] = {kStateVersion, s.mode, s.cursor.row, s.cursor.col,
                                        s.cursor.start, s.cursor.end, s.crtc_index};
  out.insert(out.end(), header, header + kStateHeader);
  out.insert(out.end(), ram() + kTextBase, ram() + kTextBase + kTextBytes);
  vga_save_state(out);
}

// Checks the whole record before changing anything of the text side.
bool video_load_state(const std::vector<uint8_t>& in) {
  if (in.size() < kStateHeader + kTextBytes || in[0] != kStateVersion) return false;
  const BiosMode* mode = find_mode(in[1]);
  const bool extended = in[1] == kExtendedModeByte;  // a VESA mode: its layout is in the VGA state
  if (!mode && !extended) return false;
  const uint8_t* p = in.data() + kStateHeader + kTextBytes;
  if (!vga_load_state(p, in.data() + in.size())) return false;
  if (extended) {
    VideoState& s = vs();
    s.cursor = CursorState{in[2], in[3], in[4], in[5]};
    s.crtc_index = in[6];
    std::memcpy(ram() + kTextBase, in.data() + kStateHeader, kTextBytes);
    enter_extended(vga_mode());
    machine_note_draw();
    return true;
  }
  VideoState& s = vs();
  s.cursor = CursorState{in[2], in[3], in[4], in[5]};
  s.crtc_index = in[6];
  std::memcpy(ram() + kTextBase, in.data() + kStateHeader, kTextBytes);
  enter_mode(*mode);
  machine_note_draw();
  return true;
}

}  // namespace mach
