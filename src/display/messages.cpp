/*
 * Shows a negative result code's message, a status line, a picture's file name and help pages,
 * each on text rows or on the last text row of a graphics mode. show_result_message builds the
 * text with result_message and records it with note_message. In a graphics mode it draws the text
 * on the screen's last row; otherwise it passes the text to show_status_line.
 */
#include "display/messages.h"

#include <cstdio>
#include <cstring>

#include "platform/platform.h"
#include "state/options.h"
#include "state/results.h"
#include "state/state.h"

int16_t show_result_message(int16_t code, const char* name) {
  // Codes of 0 and above are not errors and show nothing.
  if (code >= 0) return 0;
  char message[128];
  result_message(code, name, message, sizeof message);
  note_message(message);
  if (state.graphics_active) {
    // decode_to_memory is cleared only around draw_text and put back afterwards, so the decode in
    // progress keeps its setting.
    const int16_t kept = state.decode_to_memory;
    state.decode_to_memory = 0;
    // 480 rows of 16-pixel characters give row 29; a char_height of 0 gives row 0 instead of a
    // division by zero.
    const int row = state.char_height ? state.screen_height / state.char_height - 1 : 0;
    draw_text(row, 0, state.text_colour, message);
    state.decode_to_memory = kept;
  } else {
    show_status_line(message);
  }
  return 0;
}

// Light red on the menu background, or standard output under /R.
void show_status_line(const char* text) {
  if (state.opt_return) {
    print_line(text);
    return;
  }
  // The menu attribute's background bits are kept, and 12 is added as the foreground.
  put_text_cells(22, 0, uint8_t((menu_attribute() & 0x70) + 12), text);
}

// Centred on the last text row of the mode; a name wider than the row is cut
// to the row and starts at column 0.
void show_file_name(const char* name) {
  if (state.char_height <= 0) return;
  const int row = state.screen_height / state.char_height - 1;
  const int columns = state.screen_width / 8;
  char shown[kPathBuf];
  // 640 pixels give 80 columns; the name is cut to that width or to kPathBuf - 1, whichever is
  // smaller.
  std::snprintf(shown, sizeof shown, "%.*s", columns < kPathBuf - 1 ? columns : kPathBuf - 1, name);
  // A 20-character name in 80 columns starts at column 30.
  int column = (columns - int(std::strlen(shown))) / 2;
  if (column < 0) column = 0;
  draw_text(row, column, state.text_colour, shown);
}

void show_help_screen(const char* const* lines, int count, bool exit_after) {
  const uint8_t attr = menu_attribute();
  clear_text_screen(attr & 0x70);
  char title[81];
  std::snprintf(title, sizeof title, "DORNEL ver %s A Picture File viewer for EGA/VGA,SuperVGA",
                kVersion);
  put_text_cells(0, 2, attr, title);
  // At most 23 lines are drawn, starting at row 2.
  for (int i = 0; i < count && i < 23; ++i) put_text_cells(2 + i, 0, attr & 0x70, lines[i]);
  if (exit_after) {
    set_cursor(23, 70);
    note_usage_screen();
    exit_program(0);
  }
  put_text_cells(24, 22, attr, "Press any key to return");
}
