// The software mouse pointer.
#include "display/pointer.h"

#include <algorithm>

#include "state/state.h"
#include "display/banks.h"
#include "display/display.h"
#include "display/row_output.h"
#include "platform/platform.h"

PointerState pointer_state;

const uint8_t kPointerShape[16][8] = {
    {1, 0, 0, 0, 0, 0, 0, 0}, {1, 1, 0, 0, 0, 0, 0, 0}, {1, 2, 1, 0, 0, 0, 0, 0},
    {1, 2, 2, 1, 0, 0, 0, 0}, {1, 2, 2, 2, 1, 0, 0, 0}, {1, 2, 2, 2, 2, 1, 0, 0},
    {1, 2, 2, 2, 2, 2, 1, 0}, {1, 2, 2, 2, 1, 1, 1, 1}, {1, 2, 1, 2, 1, 0, 0, 0},
    {1, 1, 0, 1, 2, 1, 0, 0}, {1, 0, 0, 1, 2, 1, 0, 0}, {0, 0, 0, 0, 1, 2, 1, 0},
    {0, 0, 0, 0, 1, 2, 1, 0}, {0, 0, 0, 0, 0, 1, 2, 1}, {0, 0, 0, 0, 0, 1, 2, 1},
    {0, 0, 0, 0, 0, 0, 1, 0},
};

namespace {
constexpr int kLines = 16, kCells = 8;
constexpr uint16_t kTextSegment = 0xB800;
constexpr uint16_t kSeqIndex = 0x3C4, kGcIndex = 0x3CE;
constexpr uint8_t kSeqMapMask = 2, kGcReadMap = 4, kGcBitMask = 8;
constexpr int16_t kDrawnNothing = 0, kDrawnCell = 1, kDrawnArrow = 2;

PointerState& ps = pointer_state;

// ---- text mode --------------------------------------------------------------

// The mouse driver counts 8 units per text column and per text row (its
// 640 x 200 text screen), as mouse_state reads it; the cell is kept on the
// screen whatever limits the driver was given.
void toggle_cell(int16_t x, int16_t y) {
  const int column = std::clamp(x / 8, 0, 79), row = std::clamp(y / 8, 0, 24);
  const uint16_t offset = uint16_t(row * 160 + column * 2 + 1);
  far_poke(kTextSegment, offset, uint8_t(far_peek(kTextSegment, offset) ^ 0x7F));
}

void text_handler(int16_t x, int16_t y) {
  if (!ps.pointer_fresh && ps.drawn == kDrawnCell) toggle_cell(ps.cell_x, ps.cell_y);
  ps.drawn = kDrawnNothing;
  if (ps.pointer_hidden) return;
  toggle_cell(x, y);
  ps.cell_x = x;
  ps.cell_y = y;
  ps.drawn = kDrawnCell;
}

// ---- graphics modes -----------------------------------------------------------

enum class Layout { bytes, packed, planar };

Layout layout() {
  if (state.use_256) return Layout::bytes;
  if (display.packed_16) return Layout::packed;
  return Layout::planar;
}

int pixel_bytes() { return std::max<int>(1, state.pixel_bytes); }

uint32_t line_address(int16_t y) { return uint32_t(uint16_t(y)) * uint16_t(state.bytes_per_line); }

uint32_t column_byte(int16_t x, Layout l) {
  const uint32_t ux = uint16_t(x);
  switch (l) {
    case Layout::bytes: return ux * uint32_t(pixel_bytes());
    case Layout::packed: return ux / 2;
    case Layout::planar: return ux / 8;
  }
  return 0;
}

// Banks while the handler runs: any byte of display memory is reached by its
// 32-bit address; the bank shown when the handler started is shown again when
// it ends, so the main program's rows find the window as they left it. The
// pointer may lie outside the banks of the picture, so bank selection is not
// limited to them.
class WindowAccess {
 public:
  WindowAccess() : entry_bank_(display.current_bank), entry_count_(state.bank_count) {
    state.bank_count = std::max<int16_t>(state.bank_count, 2);
  }
  ~WindowAccess() {
    if (display.current_bank != entry_bank_) {
      display.current_bank = entry_bank_;
      select_bank();
    }
    state.bank_count = entry_count_;
  }
  WindowAccess(const WindowAccess&) = delete;
  WindowAccess& operator=(const WindowAccess&) = delete;

  uint8_t read(uint32_t address) { return far_peek(segment(address), uint16_t(address)); }
  void write(uint32_t address, uint8_t v) { far_poke(segment(address), uint16_t(address), v); }

 private:
  uint16_t segment(uint32_t address) {
    const int16_t bank = int16_t(address >> 16);
    if (bank != display.current_bank) {
      display.current_bank = bank;
      select_bank();
    }
    return window_segment();
  }
  int16_t entry_bank_, entry_count_;
};

// Bytes per line kept for byte and packed modes; planar modes keep 2 bytes
// of each plane per line.
int saved_bytes_per_line(Layout l) { return l == Layout::planar ? 2 : kCells * pixel_bytes(); }

void save_screen(int16_t x, int16_t y, Layout l) {
  uint8_t buffer[512];
  WindowAccess window;
  const uint32_t start = line_address(y) + column_byte(x, l);
  const uint32_t bpl = uint16_t(state.bytes_per_line);
  const int n = saved_bytes_per_line(l);
  if (l == Layout::planar) {
    set_plane_access(2);
    for (int plane = 0; plane < 4; ++plane) {
      port_write_index(kGcIndex, kGcReadMap, uint8_t(plane));
      for (int i = 0; i < kLines; ++i) {
        for (int j = 0; j < n; ++j) buffer[plane * kLines * n + i * n + j] = window.read(start + i * bpl + j);
      }
    }
    port_write_index(kGcIndex, kGcReadMap, 0);
    far_copy_in(ps.pointer_save, 0, buffer, uint32_t(4 * kLines * n));
    return;
  }
  for (int i = 0; i < kLines; ++i) {
    for (int j = 0; j < n; ++j) buffer[i * n + j] = window.read(start + i * bpl + j);
  }
  far_copy_in(ps.pointer_save, 0, buffer, uint32_t(kLines * n));
}

void restore_screen(int16_t x, int16_t y, Layout l) {
  uint8_t buffer[512];
  WindowAccess window;
  const uint32_t start = line_address(y) + column_byte(x, l);
  const uint32_t bpl = uint16_t(state.bytes_per_line);
  const int n = saved_bytes_per_line(l);
  if (l == Layout::planar) {
    far_copy_out(ps.pointer_save, 0, buffer, uint32_t(4 * kLines * n));
    set_plane_access(3);
    for (int plane = 0; plane < 4; ++plane) {
      port_write_index(kSeqIndex, kSeqMapMask, uint8_t(1 << plane));
      for (int i = 0; i < kLines; ++i) {
        for (int j = 0; j < n; ++j) window.write(start + i * bpl + j, buffer[plane * kLines * n + i * n + j]);
      }
    }
    port_write_index(kSeqIndex, kSeqMapMask, 0x0F);
    return;
  }
  far_copy_out(ps.pointer_save, 0, buffer, uint32_t(kLines * n));
  for (int i = 0; i < kLines; ++i) {
    for (int j = 0; j < n; ++j) window.write(start + i * bpl + j, buffer[i * n + j]);
  }
}

uint8_t cell_colour(uint8_t cell) { return cell == 1 ? state.text_background : state.text_colour; }

// Lines and cells of the arrow that are drawn: none on the last screen line
// or beyond it, none on the last pixel of a line or beyond it.
int visible_lines(int16_t y) { return std::clamp(int(state.screen_height) - 1 - int(y), 0, kLines); }

int visible_cells(int16_t x, Layout l) {
  const int bpl = uint16_t(state.bytes_per_line);
  const int pixels = l == Layout::bytes ? bpl / pixel_bytes() : l == Layout::packed ? bpl * 2 : bpl * 8;
  return std::clamp(pixels - 1 - int(x), 0, kCells);
}

void draw_arrow(int16_t x, int16_t y, Layout l) {
  const int lines = visible_lines(y), cells = visible_cells(x, l);
  if (lines == 0 || cells == 0) return;
  WindowAccess window;
  const uint32_t bpl = uint16_t(state.bytes_per_line);
  const uint32_t start = line_address(y) + column_byte(x, l);
  if (l == Layout::planar) {
    set_plane_access(1);
    for (int i = 0; i < lines; ++i) {
      uint32_t address = start + i * bpl;
      uint8_t mask = uint8_t(0x80 >> (x % 8));
      for (int c = 0; c < cells; ++c) {
        port_write_index(kGcIndex, kGcBitMask, mask);
        window.read(address);  // loads the latches
        if (const uint8_t cell = kPointerShape[i][c]) window.write(address, cell_colour(cell));
        mask = uint8_t(mask >> 1);
        if (mask == 0) {
          mask = 0x80;
          ++address;
        }
      }
    }
    port_write_index(kGcIndex, kGcBitMask, 0xFF);
    return;
  }
  if (l == Layout::packed) {
    const uint32_t line0 = line_address(y);
    for (int i = 0; i < lines; ++i) {
      for (int c = 0; c < cells; ++c) {
        const uint8_t cell = kPointerShape[i][c];
        if (!cell) continue;
        const uint32_t pixel = uint32_t(uint16_t(x)) + c;
        const uint32_t address = line0 + i * bpl + pixel / 2;
        const uint8_t colour = cell_colour(cell) & 0x0F, old = window.read(address);
        window.write(address, (pixel & 1) ? uint8_t((old & 0xF0) | colour) : uint8_t((old & 0x0F) | colour << 4));
      }
    }
    return;
  }
  const int pb = pixel_bytes();
  for (int i = 0; i < lines; ++i) {
    for (int c = 0; c < cells; ++c) {
      const uint8_t cell = kPointerShape[i][c];
      if (!cell) continue;
      for (int b = 0; b < pb; ++b) window.write(start + i * bpl + c * pb + b, cell_colour(cell));
    }
  }
}

void graphics_handler(int16_t x, int16_t y) {
  if (!ps.pointer_save) return;  // nowhere to keep the screen's bytes
  const Layout l = layout();
  if (!ps.pointer_fresh && ps.drawn == kDrawnArrow) restore_screen(ps.pointer_x, ps.pointer_y, l);
  ps.drawn = kDrawnNothing;
  if (!ps.pointer_hidden) {
    save_screen(x, y, l);
    draw_arrow(x, y, l);
    ps.drawn = kDrawnArrow;
  }
  ps.pointer_x = x;
  ps.pointer_y = y;
}

void null_event(uint16_t, uint16_t, int16_t, int16_t) {}

}  // namespace

void pointer_handler(int16_t x, int16_t y) {
  if (!mouse_info.mouse_present || !ps.pointer_on || display.ai_open) return;
  if (state.graphics_active) {
    graphics_handler(x, y);
  } else {
    text_handler(x, y);
  }
  ps.pointer_hidden = 0;
  ps.pointer_fresh = 0;
}

void pointer_hide() {
  if (ps.pointer_on) {
    ps.pointer_hidden = 1;
    if (state.graphics_active) {
      pointer_handler(ps.pointer_x, ps.pointer_y);
    } else {
      pointer_handler(ps.cell_x, ps.cell_y);
    }
  }
  ps.pointer_on = 0;
  ps.pointer_hidden = 0;
}

void pointer_show() {
  if (ps.pointer_on) return;  // already drawn: drawing it again would save the arrow itself
  ps.pointer_on = 1;
  ps.pointer_fresh = 1;
  ps.pointer_hidden = 0;
}

void install_null_handler() {
  if (!mouse_info.mouse_present) return;
  BiosRegs r{};
  r.ax = 0x0C;
  r.cx = 1;  // movement events
  r.buffer = reinterpret_cast<void*>(&null_event);
  mouse_driver(r);
}

void install_pointer_handler() { mouse_set_handler(); }

void install_pointer_routines(uint16_t save_block) {
  ps.pointer_save = save_block;
  set_pointer_routines(pointer_handler, pointer_hide, pointer_show);
}
