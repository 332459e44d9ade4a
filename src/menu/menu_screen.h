// The menu's text screen: the page of file cells, the mode line, the status
// line with its "Memory=" field, and the page of modes.
#pragma once
#include <cstdint>

#include "state/state.h"

struct ModeEntry;

constexpr int kTagLimit = 500;
constexpr uint16_t kTextSeg = 0xB800;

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

void draw_menu(int16_t page_first, int16_t page_last);
void show_modes(int table, int kind);

// The status line (row 22): text in the status attribute, and clearing it
// (columns 0 to `last_column`) with the "Memory=" field drawn again.
void menu_status(const char* text);
void clear_status(int last_column = 79);
uint8_t status_attr();
// Where entry `index` of the page starting at `page_first` stands.
void cell_position(int16_t index, int16_t page_first, int& row, int& column);
// Whether list entry `index` is tagged, and at which place of the tags.
bool is_tagged(int16_t index, int16_t* position = nullptr);

// The mode table of the current colour class and its selected entry.
const ModeEntry* current_table();
int16_t& current_index();
