// The mouse driver: position and buttons in the driver's coordinates, the
// pointer's show count, the movement ranges and the event handler of
// function 0Ch, which runs between program operations.
#include "machine/mouse.h"

#include <algorithm>

#include "machine/bus.h"
#include "machine/vga_core.h"
#include "machine/video.h"

namespace mach {
namespace {

// Event bits of function 0Ch beyond kMouseMoved.
constexpr uint16_t kLeftPressed = 0x02, kLeftReleased = 0x04;
constexpr uint16_t kRightPressed = 0x08, kRightReleased = 0x10;

MouseState& state() {
  static MouseState m;
  return m;
}

// The driver's coordinate space for the current mode: text and mode 13h are
// 640 x 200 (the driver doubles x in 13h); other modes are their pixels.
void screen_extent(int& width, int& height) {
  width = 640;
  height = 200;
  const uint8_t mode = video_mode();
  if (mode == 0x03 || mode == 0x13) return;
  const VgaModeInfo& info = vga_mode();
  if (info.layout != VgaLayout::text && info.width && info.height) {
    width = info.width;
    height = info.height;
  }
}

void clip_position(MouseState& m) {
  m.x = std::clamp<int16_t>(m.x, m.min_x, m.max_x);
  m.y = std::clamp<int16_t>(m.y, m.min_y, m.max_y);
}

void reset_state(MouseState& m) {
  int width, height;
  screen_extent(width, height);
  m.min_x = 0;
  m.max_x = int16_t(width - 1);
  m.min_y = 0;
  m.max_y = int16_t(height - 1);
  m.x = int16_t(width / 2);
  m.y = int16_t(height / 2);
  m.show_count = -1;
  m.handler = nullptr;
  m.handler_mask = 0;
  m.pending_events = 0;
}

void set_range(int16_t a, int16_t b, int16_t& lo, int16_t& hi) {
  lo = std::min(a, b);  // the driver accepts the limits in either order
  hi = std::max(a, b);
}

// In text mode the driver's virtual screen is 640 x 200 (8 units a cell);
// a range beyond it is cut to it, so the pointer stays on the text screen.
void limit_to_text_screen(MouseState& m) {
  if (video_mode() != 0x03) return;
  m.max_x = std::min<int16_t>(m.max_x, 639);
  m.max_y = std::min<int16_t>(m.max_y, 199);
  m.min_x = std::min(m.min_x, m.max_x);
  m.min_y = std::min(m.min_y, m.max_y);
}

}  // namespace

void mouse_reset_driver(bool installed) {
  state() = MouseState{};
  state().installed = installed;
  if (installed) reset_state(state());
}

MouseState& mouse() { return state(); }

void int33(Regs& r, MouseHandler handler) {
  MouseState& m = state();
  if (r.ax == 0x0000) {
    if (!m.installed) return;  // no driver: AX stays 0
    reset_state(m);
    r.ax = 0xFFFF;
    r.bx = 2;  // two buttons
    return;
  }
  if (!m.installed) return;
  switch (r.ax) {
    case 0x0001:
      m.show_count = std::min(m.show_count + 1, 0);
      break;
    case 0x0002:
      --m.show_count;
      break;
    case 0x0003:
      r.bx = m.buttons;
      r.cx = uint16_t(m.x);
      r.dx = uint16_t(m.y);
      break;
    case 0x0004:
      m.x = int16_t(r.cx);
      m.y = int16_t(r.dx);
      clip_position(m);
      break;
    case 0x0007:
      set_range(int16_t(r.cx), int16_t(r.dx), m.min_x, m.max_x);
      limit_to_text_screen(m);
      clip_position(m);
      break;
    case 0x0008:
      set_range(int16_t(r.cx), int16_t(r.dx), m.min_y, m.max_y);
      limit_to_text_screen(m);
      clip_position(m);
      break;
    case 0x000C:
      m.handler_mask = r.cx;
      m.handler = handler;
      break;
    default:
      break;
  }
}

void mouse_host_move(int x, int y) {
  MouseState& m = state();
  if (!m.installed) return;
  const int16_t nx = int16_t(std::clamp<int>(x, m.min_x, m.max_x));
  const int16_t ny = int16_t(std::clamp<int>(y, m.min_y, m.max_y));
  if (nx == m.x && ny == m.y) return;
  m.x = nx;
  m.y = ny;
  m.pending_events |= kMouseMoved;
}

void mouse_host_buttons(uint16_t buttons) {
  MouseState& m = state();
  if (!m.installed) return;
  buttons &= 0x03;
  const uint16_t pressed = buttons & ~m.buttons, released = m.buttons & ~buttons;
  if (pressed & 1) m.pending_events |= kLeftPressed;
  if (released & 1) m.pending_events |= kLeftReleased;
  if (pressed & 2) m.pending_events |= kRightPressed;
  if (released & 2) m.pending_events |= kRightReleased;
  m.buttons = buttons;
}

void mouse_dispatch_events() {
  MouseState& m = state();
  const uint16_t events = m.pending_events & m.handler_mask;
  // Events outside the mask are dropped, as the driver never reports them.
  m.pending_events = 0;
  if (events && m.handler) m.handler(events, m.buttons, m.x, m.y);
}

int mouse_text_pointer_cell() {
  const MouseState& m = state();
  if (!m.installed || m.show_count < 0) return -1;
  const int col = std::clamp(m.x / 8, 0, kTextCols - 1), row = std::clamp(m.y / 8, 0, kTextRows - 1);
  return row * kTextCols + col;
}

}  // namespace mach
