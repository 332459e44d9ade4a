// The program's own mouse pointer: an 8 x 16 arrow in graphics modes, a
// marked character cell in text mode, drawn by the mouse driver's movement
// handler.
#pragma once
#include <cstdint>

struct PointerState {
  int16_t pointer_on;      // the handler draws (show_pointer sets it)
  int16_t pointer_hidden;  // the next handler call erases and draws nothing
  int16_t pointer_fresh;   // the next handler call draws without erasing first
  int16_t pointer_x, pointer_y;  // graphics: where the pointer is drawn (pixels)
  int16_t cell_x, cell_y;        // text: mouse position whose cell is marked
  uint16_t pointer_save;   // DOS block (32 paragraphs) of the bytes under the arrow
  // What the screen holds of the pointer now: 0 nothing, 1 a marked text
  // cell, 2 an arrow over saved graphics bytes. A mode set in between makes
  // the old mark meaningless, so only a mark of the current kind is erased.
  int16_t drawn;
};
extern PointerState pointer_state;

// The 16 rows of 8 cells of the arrow: 0 transparent, 1 outline, 2 fill.
extern const uint8_t kPointerShape[16][8];

// The movement handler: erases the pointer at its old place and draws it at
// (x, y) in driver coordinates (pixels; text mode 8 per column and row).
void pointer_handler(int16_t x, int16_t y);
// What hide_pointer and show_pointer do: erase at once and stop drawing;
// draw again from the next movement on.
void pointer_hide();
void pointer_show();
// Movement events go to a handler that does nothing (while the 8514/A is
// open), or to pointer_handler again.
void install_null_handler();
void install_pointer_handler();
// Hands the platform the three routines and the block for the saved bytes
// (0 when there is none: no graphics pointer is drawn).
void install_pointer_routines(uint16_t save_block);
