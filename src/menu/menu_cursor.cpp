// The cursor and the tags on the menu screen.
#include "menu/menu_cursor.h"

#include <cstdio>

#include "menu/file_list.h"
#include "menu/menu_screen.h"
#include "platform/platform.h"

namespace {
// Redraws one entry in the given attribute, but only when it is on the shown page; an entry off
// the page keeps its tag in menu.tagged and gets the tag attribute when draw_menu draws that page.
void draw_cell(int16_t index, uint8_t attr) {
  if (index < menu.page_first || index > menu.page_last) return;
  int row, column;
  cell_position(index, menu.page_first, row, column);
  char text[kEntrySize];
  read_entry(index, text);
  put_text_cells(row, column, attr, text);
}

void draw_file_page() { draw_menu(menu.page_first, menu.page_last); }
}  // namespace

const MenuList kFileList = {read_entry, draw_file_page, true};

void toggle_highlight(int16_t index, int16_t page_first, const MenuList& list) {
  const int16_t last = list.files ? file_list.last_index : menu.last_index;
  // The page holds 80 cells, four columns of 20, and the highlight also stops at the last index of
  // whichever list is shown.
  if (index < page_first || index > page_first + 79 || index > last) return;
  if (list.files && file_list.file_count == 0) return;
  int row, column;
  cell_position(index, page_first, row, column);
  // The attribute is read back from text memory, where a row is 160 bytes with the attribute
  // second in each cell; XOR with 77 hex means a second call on the same cell gives back the first
  // attribute.
  const uint8_t attr = far_peek(kTextSeg, uint16_t(row * 160 + column * 2 + 1)) ^ 0x77;
  char text[kEntrySize + 2];
  list.line_text(index, text);
  put_text_cells(row, column, attr, text);
}

void move_cursor(int16_t delta, const MenuList& list) {
  if (delta != 0) {
    // A delta counts from the highlighted entry and is clamped to 0..last_index; a delta of 0
    // keeps a cursor_index that the caller set.
    int c = menu.highlight_index + delta;
    if (c > menu.last_index) c = menu.last_index;
    if (c < 0) c = 0;
    menu.cursor_index = int16_t(c);
  }
  bool redrawn = false;
  if (menu.cursor_index < menu.page_first || menu.cursor_index > menu.page_last) {
    // A step of one column or less scrolls by one column of 20; any other jump puts the cursor's
    // column first, so cursor 137 gives page_first 120.
    if (delta > 0 && delta <= 20) {
      menu.page_first = int16_t(menu.page_first + 20);
    } else {
      menu.page_first = int16_t(menu.cursor_index / 20 * 20);
    }
    menu.page_last = int16_t(menu.page_first + 79);
    if (menu.page_last > menu.last_index) {
      menu.page_last = menu.last_index;
      // The last column is filled with the final entries: last_index 130 gives page_first 120 - 60
      // = 60 and page_last 130.
      menu.page_first = int16_t(menu.last_index / 20 * 20 - 60);
      if (menu.page_first < 0) menu.page_first = 0;
    }
    list.draw_page();
    redrawn = true;
  }
  // A redraw leaves no highlight, so only the cursor cell is toggled; otherwise the old highlight
  // is toggled off as well.
  if (menu.cursor_index != menu.highlight_index || redrawn) {
    toggle_highlight(menu.cursor_index, menu.page_first, list);
    if (!redrawn) toggle_highlight(menu.highlight_index, menu.page_first, list);
    menu.highlight_index = menu.cursor_index;
  }
}

void tag(int16_t index) {
  if (menu.tag_count >= kTagLimit) return;
  draw_cell(index, uint8_t(menu.menu_bg + 13));
  menu.tagged[menu.tag_count++] = index;
}

void untag(int16_t index, int16_t position) {
  draw_cell(index, menu.menu_attr);
  if (position < 0 || position >= menu.tag_count) return;
  // The cell is redrawn even when position is out of range; the later tags move down one to keep
  // tagging order.
  for (int16_t i = position; i + 1 < menu.tag_count; ++i) menu.tagged[i] = menu.tagged[i + 1];
  --menu.tag_count;
}

void tag_or_untag(int16_t index) {
  int16_t position;
  if (is_tagged(index, &position)) {
    untag(index, position);
  } else if (menu.tag_count < kTagLimit) {
    tag(index);
  } else {
    char line[48];
    std::snprintf(line, sizeof line, "No more tags: %d files are tagged.", kTagLimit);
    menu_status(line);
    menu.status_dirty = 1;
  }
  // Redrawing the cell in its tag attribute removed the highlight, so it is toggled back on.
  if (index == menu.highlight_index) toggle_highlight(index, menu.page_first, kFileList);
}
