// The menu's text screen: the page of file cells, the mode line, the status
// line and the page of modes.
#include "menu/menu_screen.h"

#include <cstdio>
#include <cstring>

#include "display/config.h"
#include "display/poll.h"
#include "menu/file_list.h"
#include "platform/platform.h"
#include "state/results.h"

MenuState menu;

namespace {
const char* const kKeyLine1 =
    "SPACE=Tag/UnTag ENTER=Show ESC=Quit F1=Help F2=Slides F3=Info F4=EGA/VGA  <-  ->";
const char* const kKeyLine2 =
    "F5/F6=+/-Res F7=Lock/Auto/Norm F8=Wait F9=Path AltF9=DIRS F10=ShowPath PgUp PgDn";

void draw_memory_field() {
  char text[24];
  // The largest free block is shown as its count times 16, so 4096 shows as Memory=65536; the
  // width of 8 blanks what a longer earlier number left.
  std::snprintf(text, sizeof text, "Memory=%-8u", unsigned(uint32_t(dos_largest_free()) * 16));
  put_text_cells(22, 65, status_attr(), text);
}
}  // namespace

uint8_t status_attr() { return uint8_t(menu.menu_bg + 12); }

// Both follow state.use_256, so the table and its selected index always change together;
// current_index hands back a reference so callers can change the selection.
const ModeEntry* current_table() { return state.use_256 ? config_block.modes_256 : config_block.modes_16; }
int16_t& current_index() { return state.use_256 ? state.mode256_index : state.mode16_index; }

// The first match in tagging order wins, and position is written only on a match.
bool is_tagged(int16_t index, int16_t* position) {
  for (int16_t i = 0; i < menu.tag_count; ++i) {
    if (menu.tagged[i] == index) {
      if (position) *position = i;
      return true;
    }
  }
  return false;
}

// Cells fill columns of 20 rows from row 2, each column 20 characters wide: index 45 on a page
// starting at 0 is row 7, column 40.
void cell_position(int16_t index, int16_t page_first, int& row, int& column) {
  const int i = index - page_first;
  row = 2 + i % 20;
  column = 20 * (i / 20);
}

void menu_status(const char* text) {
  // One row at most; a shorter text blanks what an earlier message left,
  // up to the "Memory=" field.
  char line[81];
  size_t n = 0;
  for (; n < 80 && text[n]; ++n) line[n] = text[n];
  // A 20-character text gets 45 blanks; a text of 65 characters or more is not padded and may
  // cover the Memory field.
  for (; n < 65; ++n) line[n] = ' ';
  line[n] = 0;
  put_text_cells(22, 0, status_attr(), line);
}

void clear_status(int last_column) {
  char blanks[81];
  std::memset(blanks, ' ', 80);
  // last_column is the last column blanked, so the terminator goes one past it; the Memory field
  // is drawn again only when the blanking reached column 65.
  blanks[last_column + 1] = 0;
  put_text_cells(22, 0, status_attr(), blanks);
  if (last_column >= 65) draw_memory_field();
}

void draw_menu(int16_t page_first, int16_t page_last) {
  const uint8_t bg = menu.menu_bg;
  clear_text_screen(menu.menu_attr);
  char text[96];
  // head is the length snprintf reports for the header, which keeps the title from overlapping it.
  const int head = std::snprintf(text, sizeof text, "%uK %s %s", unsigned(config_block.video_memory_64k) * 64,
                                 config_block.chip_name, state.use_256 ? "256 Color" : "16 Color");
  text[80] = 0;
  put_text_cells(0, 0, uint8_t(bg + 12), text);
  if (state.opt_mode_lock) put_text_cells(0, 70, uint8_t(bg + 12), "LOCK");
  else if (state.opt_auto_mode) put_text_cells(0, 70, uint8_t(bg + 12), "AUTO");
  if (state.opt_wait_multi) put_text_cells(0, 75, uint8_t(bg + 12), "WAIT");
  // The title: the pattern (after the last backslash, or else after the
  // drive's colon) and " FILES", centred on column 40 but clear of the text
  // before it.
  const char* name = base_name(menu.menu_spec);
  if (const char* colon = std::strrchr(name, ':')) name = colon + 1;
  char title[96];
  std::snprintf(title, sizeof title, "%s FILES", name);
  const int len = int(std::strlen(title));
  // The 9-character title "*.* FILES" starts at 40 - 4 = 36, unless the header is longer than 34
  // characters.
  int at = 40 - len / 2;
  if (at < head + 2) at = head + 2;
  if (at < 80) {
    // The title is cut where it would pass column 79.
    title[80 - at] = 0;
    put_text_cells(0, at, menu.menu_attr, title);
  }
  const ModeEntry* table = current_table();
  const int16_t current = current_index();
  for (int i = 0; i < kModesPerTable; ++i) {
    if (!entry_in_use(table[i])) continue;
    std::snprintf(text, sizeof text, "%ux%u", table[i].width, table[i].height);
    // Each mode in use gets a 10-column slot on row 1, the selected one in attribute bg+14 and the
    // others in bg+9.
    put_text_cells(1, 10 * i, uint8_t(bg + (i == current ? 14 : 9)), text);
  }
  // The selected mode's size becomes the screen size; an index outside the table leaves the old
  // size.
  if (current >= 0 && current < kModesPerTable) {
    state.screen_width = int16_t(table[current].width);
    state.screen_height = int16_t(table[current].height);
  }
  poll_state.page_first = page_first;
  // Cells past file_count stay blank, and tagged entries use bg+13, the attribute tag() draws
  // with.
  for (int16_t i = page_first; i <= page_last && i < file_list.file_count; ++i) {
    int row, column;
    cell_position(i, page_first, row, column);
    read_entry(i, text);
    put_text_cells(row, column, is_tagged(i) ? uint8_t(bg + 13) : menu.menu_attr, text);
  }
  draw_memory_field();
  put_text_cells(23, 0, menu.menu_attr, kKeyLine1);
  put_text_cells(24, 0, menu.menu_attr, kKeyLine2);
}

void show_modes(int table, int kind) {
  static const char* const kTitles[3] = {"16 ", "256 ", "hi-"};
  // kind picks the title and the block of rows (0, 3 or 6) and table picks the mode table;
  // modes_page passes the same number for both.
  const ModeEntry* modes = table == 0 ? config_block.modes_16 : table == 1 ? config_block.modes_256
                                                                           : config_block.modes_hi;
  char line[400];
  std::snprintf(line, sizeof line, "The following %scolor modes are in effect:", kTitles[kind]);
  put_text_cells(3 * kind, 0, menu.menu_attr, line);
  int n = 0;
  line[0] = 0;
  // The list stops at the first unused entry, where draw_menu only skips unused ones.
  for (int i = 0; i < kModesPerTable && entry_in_use(modes[i]); ++i) {
    const char* tail = "   ";
    if (kind == 2) {
      // Only the hi-colour list gives a colour count: mode_kind 2 gives 32K, 3 gives 64K, and any
      // other 16.7M.
      tail = modes[i].mode_kind == 2 ? "x32K  " : modes[i].mode_kind == 3 ? "x64K  " : "x16.7M  ";
    }
    n += std::snprintf(line + n, sizeof line - size_t(n), "%ux%u%s", modes[i].width, modes[i].height, tail);
  }
  // 240 characters fill three 80-column rows starting at row 3*kind+1.
  line[240] = 0;  // three rows at most
  put_text_cells(3 * kind + 1, 0, menu.menu_attr, line);
}
