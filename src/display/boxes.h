// Text boxes drawn over the picture: each saves the screen rectangle under it
// in a DOS memory block and puts it back when closed. Also the yes/no
// question and the conversion of EGA palette register values to RGB.
#pragma once
#include <cstdint>

// One saved screen rectangle. Edges are in display memory units: x in bytes
// (column * 8 * pixel bytes), y in pixel rows (row * character height).
struct BoxSlot {
  uint16_t segment;
  int16_t in_use;
  int16_t x0, y0, x1, y1;
};
static_assert(sizeof(BoxSlot) == 12, "a box slot is 12 bytes");

constexpr int kBoxSlots = 10;

struct BoxTable {
  BoxSlot slots[kBoxSlots];
  int16_t boxes_open;  // a box was opened; the viewer closes all on its next key
};
extern BoxTable box_table;

// Frees nothing: zeroes the table (program start; tests).
void reset_boxes();

// A box over text rows row0..row1 and columns col0..col1. Returns its handle
// (slot + 1), or 0 when all slots are in use or there is no memory.
int16_t open_box(int row0, int col0, int row1, int col1);
// A box just big enough for `text` at (row, col), with the text drawn in it
// in the text colour. Returns the handle (0: neither box nor text).
int16_t show_message_line(int row, int col, const char* text);
void close_box(int16_t handle);
void close_all_boxes();     // slots 10 down to 1
int16_t next_box_handle();  // 0 when every slot is in use

// Screen rectangle (x0, y0)-(x1, y1), corners included, to a memory block
// at offset 0 and back. In text mode the rectangle's text cells are copied.
void save_screen_rect(uint16_t segment, int16_t x0, int16_t y0, int16_t x1, int16_t y1);
void restore_screen_rect(uint16_t segment, int16_t x0, int16_t y0, int16_t x1, int16_t y1);

// Draws `text` in a box at (row, column) and reads keys, echoing each one
// upper-cased after the text, until Y, N or Escape. Returns the key in the
// low byte and the box handle in the high byte.
uint16_t ask_yes_no(int row, int column, const char* text);

// 16 RGB triples (components 0, 85, 170, 255) from the EGA palette register
// values in the first 16 bytes of ega_palette.
void ega_palette_to_rgb(uint8_t* out);
