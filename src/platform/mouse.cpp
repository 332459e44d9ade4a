// The mouse driver's services as the program uses them.
#include "state/state.h"
#include "machine/machine.h"
#include "platform/platform.h"

MouseInfo mouse_info;

namespace {
PointerHandlerFn pointer_handler_fn = nullptr;
PointerHideFn pointer_hide_fn = nullptr;
PointerHideFn pointer_show_fn = nullptr;

void call_driver(uint16_t function, uint16_t cx = 0, uint16_t dx = 0) {
  BiosRegs r{};
  r.ax = function;
  r.cx = cx;
  r.dx = dx;
  mouse_driver(r);
}

// The driver calls this between program operations when the mouse moved.
void movement_event(uint16_t, uint16_t, int16_t x, int16_t y) {
  if (pointer_handler_fn) pointer_handler_fn(x, y);
}
}  // namespace

void set_pointer_routines(PointerHandlerFn handler, PointerHideFn hide, PointerHideFn show) {
  pointer_handler_fn = handler;
  pointer_hide_fn = hide;
  pointer_show_fn = show;
}

void mouse_reset() {
  BiosRegs r{};
  r.ax = 0;
  mouse_driver(r);
  mouse_info.mouse_present = r.ax == 0xFFFF ? 1 : 0;
  mouse_info.pointer_shown = 0;
  if (pointer_hide_fn) pointer_hide_fn();
}

void mouse_show() {
  if (!mouse_info.mouse_present || mouse_info.pointer_shown) return;
  call_driver(1);
  mouse_info.pointer_shown = 1;
}

void mouse_hide() {
  if (!mouse_info.mouse_present || !mouse_info.pointer_shown) return;
  call_driver(2);
  mouse_info.pointer_shown = 0;
}

uint16_t mouse_state() {
  if (!mouse_info.mouse_present) return 0;
  BiosRegs r{};
  r.ax = 3;
  mouse_driver(r);
  mouse_info.x = int16_t(r.cx);
  mouse_info.y = int16_t(r.dx);
  mouse_info.buttons = r.bx;
  const bool standard_256 = state.screen_width == 320 && state.screen_height == 200 && state.use_256;
  uint16_t column = uint16_t(r.cx / 8);
  uint16_t row = uint16_t(r.dx / 8);
  if (state.graphics_active && !standard_256) row /= 2;
  if (r.bx & 2) column |= 0x80;
  if (r.bx & 1) row |= 0x80;
  mouse_info.packed = uint16_t((row & 0xFF) << 8 | (column & 0xFF));
  return mouse_info.packed;
}

// The top right corner of the text screen.
void mouse_set_position() {
  if (mouse_info.mouse_present) call_driver(4, 633, 2);
}

void mouse_set_handler() {
  if (!mouse_info.mouse_present) return;
  BiosRegs r{};
  r.ax = 0x0C;
  r.cx = 1;  // movement events
  r.buffer = reinterpret_cast<void*>(&movement_event);
  mouse_driver(r);
}

void mouse_set_limits(int max_x, int max_y) {
  if (!mouse_info.mouse_present) return;
  call_driver(7, 0, uint16_t(max_x));
  call_driver(8, 0, uint16_t(max_y));
}

void hide_pointer() {
  if (pointer_hide_fn) pointer_hide_fn();
}

void show_pointer() {
  if (pointer_show_fn) pointer_show_fn();
}
