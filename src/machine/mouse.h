// Mouse driver (INT 33h) functions 0, 1, 2, 3, 4, 7, 8 and 0Ch.
#pragma once
#include <cstdint>
#include "machine/board.h"

namespace mach {

// Event mask bits of function 0Ch.
constexpr uint16_t kMouseMoved = 0x01;

using MouseHandler = void (*)(uint16_t events, uint16_t buttons, int16_t x, int16_t y);

struct MouseState {
  bool installed = false;  // a driver is present
  int16_t x = 0, y = 0;    // driver coordinates (pixels; text mode 640 x 200)
  uint16_t buttons = 0;    // bit 0 left, bit 1 right
  int show_count = -1;     // pointer visible while >= 0
  int16_t min_x = 0, max_x = 639, min_y = 0, max_y = 199;
  uint16_t handler_mask = 0;
  MouseHandler handler = nullptr;
  uint16_t pending_events = 0;
};

void mouse_reset_driver(bool installed);
MouseState& mouse();
// INT 33h by register image; function 0Ch takes its routine through `handler`.
void int33(Regs& r, MouseHandler handler = nullptr);
// Host side: the pointer moved to driver coordinates / buttons changed.
void mouse_host_move(int x, int y);
void mouse_host_buttons(uint16_t buttons);
// Called between program operations: runs the handler for pending events.
void mouse_dispatch_events();
// The text cell (row * 80 + column) the driver's text pointer covers, or -1
// when it is hidden.
int mouse_text_pointer_cell();

}  // namespace mach
