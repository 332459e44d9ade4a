// Text boxes over the picture, the yes/no question, EGA register colours.
#include "display/boxes.h"

#include <algorithm>
#include <cstring>

#include "state/state.h"
#include "display/display.h"
#include "display/row_output.h"
#include "platform/platform.h"

// Keeps up to ten boxes over the picture, each saving the screen under it in a DOS memory block
// until it is closed. open_box turns text rows and columns into display units, sizes and allocates
// a block, then saves the rectangle through save_screen_rect. save_screen_rect and
// restore_screen_rect choose text cells, 8514, linear bytes or planar copying from the mode state.
// close_box puts the rectangle back, frees the block and recomputes boxes_open. Handles are slot
// index plus one, with 0 meaning none.
BoxTable box_table;

namespace {

constexpr uint16_t kTextSeg = 0xB800;
constexpr int kTextRows = 25, kTextColumns = 80;
constexpr int kTextCellHeight = 16;  // the text screen's cells are 8 x 16 pixels

int cell_height() {
  if (!state.graphics_active) return kTextCellHeight;
  return state.char_height > 0 ? state.char_height : kTextCellHeight;
}

// Bytes per text column. In text mode this is 8, so copy_text_cells gets the column back with x /
// 8. Otherwise it is 8 pixels times the pixel bytes, with at least 1.
int column_bytes() {
  if (!state.graphics_active) return 8;
  return 8 * std::max<int>(desc->pixel_bytes, 1);
}

// Text mode: the cells of the rectangle, row by row, character and attribute.
void copy_text_cells(uint16_t segment, int16_t x0, int16_t y0, int16_t x1, int16_t y1, bool save) {
  // The rectangle is clamped to the 80 x 25 screen. Rows are packed in the block with no gap; for
  // example, x 16..40 gives columns 2..5, which is 8 bytes per row.
  const int c0 = std::clamp(x0 / 8, 0, kTextColumns - 1),
            c1 = std::clamp(x1 / 8, 0, kTextColumns - 1);
  const int r0 = std::clamp(y0 / kTextCellHeight, 0, kTextRows - 1);
  const int r1 = std::clamp(y1 / kTextCellHeight, 0, kTextRows - 1);
  if (c1 < c0 || r1 < r0) return;
  const uint32_t width = uint32_t(c1 - c0 + 1) * 2;
  uint8_t line[kTextColumns * 2];
  uint16_t at = 0;
  for (int r = r0; r <= r1; ++r, at = uint16_t(at + width)) {
    const uint16_t cell = uint16_t(r * kTextColumns * 2 + c0 * 2);
    if (save) {
      far_copy_out(kTextSeg, cell, line, width);
      far_copy_in(segment, at, line, width);
    } else {
      far_copy_out(segment, at, line, width);
      far_copy_in(kTextSeg, cell, line, width);
    }
  }
}

// Handles 1..10 map to slots 0..9; any other handle gives null, which close_box ignores.
BoxSlot* slot_of(int16_t handle) {
  if (handle < 1 || handle > kBoxSlots) return nullptr;
  return &box_table.slots[handle - 1];
}

}  // namespace

void reset_boxes() {
  box_table = BoxTable{};
}

void save_screen_rect(uint16_t segment, int16_t x0, int16_t y0, int16_t x1, int16_t y1) {
  if (!state.graphics_active)
    copy_text_cells(segment, x0, y0, x1, y1, true);
  else if (display.ai_open)
    save_rect_8514(segment, 0, x0, y0, x1, y1);
  else if (display.linear_memory)
    save_rect_bytes(segment, 0, x0, y0, x1, y1);
  else
    save_rect_planar(segment, 0, x0, y0, x1, y1);
}

void restore_screen_rect(uint16_t segment, int16_t x0, int16_t y0, int16_t x1, int16_t y1) {
  if (!state.graphics_active)
    copy_text_cells(segment, x0, y0, x1, y1, false);
  else if (display.ai_open)
    restore_rect_8514(segment, 0, x0, y0, x1, y1);
  else if (display.linear_memory)
    restore_rect_bytes(segment, 0, x0, y0, x1, y1, 0);
  else
    restore_rect_planar(segment, 0, x0, y0, x1, y1);
}

int16_t next_box_handle() {
  for (int i = 0; i < kBoxSlots; ++i)
    if (!box_table.slots[i].in_use) return int16_t(i + 1);
  return 0;
}

int16_t open_box(int row0, int col0, int row1, int col1) {
  const int16_t handle = next_box_handle();
  if (!handle) return 0;
  BoxSlot& slot = box_table.slots[handle - 1];
  const int step = column_bytes(), height = cell_height();
  slot.x0 = int16_t(col0 * step);
  slot.y0 = int16_t(row0 * height);
  slot.x1 = int16_t(col1 * step);
  slot.y1 = int16_t(row1 * height);
  // Worked example: columns 10..20 at step 8 and rows 2..3 at height 16 give x 80..160 and y
  // 32..48. That is width 82 and 18 lines, so (1476 + 15) / 16 = 93 paragraphs.
  const int32_t width = int32_t(slot.x1) - slot.x0 + 2, lines = int32_t(slot.y1) - slot.y0 + 2;
  if (width <= 0 || lines <= 0) return 0;
  const uint32_t paragraphs = (uint32_t(width) * uint32_t(lines) + 15) / 16;
  // dos_alloc takes a 16-bit paragraph count. On any early return the slot's edges are already
  // written but in_use stays 0, so the slot remains free.
  if (paragraphs > 0xFFFF) return 0;
  slot.segment = dos_alloc(uint16_t(paragraphs));
  if (!slot.segment) return 0;
  slot.in_use = 1;
  save_screen_rect(slot.segment, slot.x0, slot.y0, slot.x1, slot.y1);
  box_table.boxes_open = 1;
  return handle;
}

int16_t show_message_line(int row, int col, const char* text) {
  const int16_t handle = open_box(row, col, row + 1, col + int(std::strlen(text)));
  if (handle) draw_text(row, col, state.text_colour, text);
  return handle;
}

void close_box(int16_t handle) {
  BoxSlot* slot = slot_of(handle);
  if (!slot || !slot->in_use) return;
  restore_screen_rect(slot->segment, slot->x0, slot->y0, slot->x1, slot->y1);
  dos_free(slot->segment);
  slot->segment = 0;
  slot->in_use = 0;
  box_table.boxes_open = std::any_of(box_table.slots, box_table.slots + kBoxSlots,
                                     [](const BoxSlot& s) { return s.in_use != 0; });
}

void close_all_boxes() {
  // open_box takes the lowest free slot, so counting down closes later boxes first and overlapping
  // rectangles unwind in reverse order.
  for (int16_t handle = kBoxSlots; handle >= 1; --handle) close_box(handle);
}

uint16_t ask_yes_no(int row, int column, const char* text) {
  const int length = int(std::strlen(text));
  // Five extra columns leave room for the echoed key. Unlike show_message_line, the text is drawn
  // even when no box could be opened (handle 0).
  const int16_t handle = open_box(row, column, row + 1, column + length + 5);
  draw_text(row, column, state.text_colour, text);
  for (;;) {
    const uint16_t word = key_read();
    // No key at all means the input has ended: answer as Escape.
    uint8_t key = word == 0 ? 27 : uint8_t(word & 0xFF);
    if (key >= 'a' && key <= 'z') key = uint8_t(key - 'a' + 'A');
    // Only printable keys are echoed; Escape and other control keys are not.
    if (key >= ' ') {
      const char echo[2] = {char(key), 0};
      draw_text(row, column + length, state.text_colour, echo);
    }
    if (key == 'Y' || key == 'N' || key == 27) return uint16_t(handle << 8 | key);
  }
}

void ega_palette_to_rgb(uint8_t* out) {
  for (int i = 0; i < 16; ++i) {
    const uint8_t v = ega_palette[i];
    // Bits 2, 1 and 0 give two thirds of red, green and blue, and bits 5, 4 and 3 give one third.
    // For example, v = 0x14 gives red 170, green 85 and blue 0.
    const auto level = [v](int primary, int secondary) {
      return uint8_t(85 * (2 * ((v >> primary) & 1) + ((v >> secondary) & 1)));
    };
    out[3 * i] = level(2, 5);
    out[3 * i + 1] = level(1, 4);
    out[3 * i + 2] = level(0, 3);
  }
}
