// The cursor and the tags: the highlight moved over the list on the menu
// screen (the files, or the directory tree's lines), and files tagged.
#pragma once
#include <cstdint>

// The list the cursor walks: its line texts and its page drawing.
struct MenuList {
  void (*line_text)(int16_t index, char* out);
  void (*draw_page)();
  bool files;  // the file list: the highlight stops at its last entry, and at none when it is empty
};
extern const MenuList kFileList;

void toggle_highlight(int16_t index, int16_t page_first, const MenuList& list);
void move_cursor(int16_t delta, const MenuList& list);
void tag(int16_t index);
void untag(int16_t index, int16_t position);
// Space or the right button on a file: tags it, or takes its tag away.
void tag_or_untag(int16_t index);
