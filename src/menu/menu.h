// The file menu: the text screen of picture files, its keys and mouse zones.
#pragma once
#include <cstdint>

#include "state/state.h"

constexpr int kTagLimit = 500;

struct MenuState {
  char menu_spec[kPathBuf];  // directory + pattern listed
  int16_t cursor_index;
  int16_t highlight_index;
  int16_t page_first, page_last;
  int16_t last_index;  // of the list on the screen: the files, or the tree's lines
  int16_t tag_count;
  int16_t tagged[kTagLimit];  // list indices in tagging order
  int16_t slide_delay;        // seconds per picture (Alt D)
  uint8_t menu_attr, menu_bg;
  int16_t status_dirty;
  int16_t pointer_placed;  // the pointer was put at the top right once
};
extern MenuState menu;

int16_t file_menu(const char* spec);
void draw_menu(int16_t page_first, int16_t page_last);
void move_cursor(int16_t delta, bool in_tree);
void toggle_highlight(int16_t index, int16_t page_first, bool from_list);
void tag(int16_t index);
void untag(int16_t index, int16_t position);
void show_modes(int table, int kind);

// The status line (row 22): text in the status attribute, and clearing it
// (columns 0 to `last_column`) with the "Memory=" field drawn again.
void menu_status(const char* text);
void clear_status(int last_column = 79);
// Where entry `index` of the page starting at `page_first` stands.
void cell_position(int16_t index, int16_t page_first, int& row, int& column);
