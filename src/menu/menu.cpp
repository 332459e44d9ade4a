// The file menu's key loop: the list read, the screen drawn again, keys
// carried out until one leaves.
#include "menu/menu.h"

#include <cstdio>
#include <cstring>

#include "decode/decoder.h"
#include "display/display.h"
#include "display/messages.h"
#include "display/poll.h"
#include "menu/file_list.h"
#include "menu/menu_commands.h"
#include "menu/menu_cursor.h"
#include "menu/menu_keys.h"
#include "menu/menu_screen.h"
#include "platform/platform.h"
#include "state/state.h"

namespace {
void show_comments() {
  const char* text = reinterpret_cast<const char*>(work_buffers.aux);
  clear_text_screen(0);
  int row = 0;
  auto page_end = [&row]() {
    put_text_cells(row, 28, 7, "Press Enter to continue");
    poll_key(kPollSlides);
    clear_text_screen(0);
    row = 0;
  };
  const char* p = text;
  while (*p) {
    char line[81];
    int n = 0;
    while (*p && *p != '\r' && n < 80) line[n++] = *p++;
    line[n] = 0;
    if (*p == '\r') {
      ++p;
      if (*p == '\n') ++p;
    }
    put_text_cells(row, 0, 7, line);
    if (++row == 24) page_end();
  }
  if (row > 0) page_end();
}

// Keeps the tags whose files are still in the list after it was read again,
// each at its file's new place; tags of files that are gone are dropped.
void carry_tags(const char (*names)[13], int16_t count) {
  int16_t kept = 0;
  for (int16_t t = 0; t < count; ++t) {
    int16_t lo = 0, hi = int16_t(file_list.file_count - 1);
    while (lo <= hi) {
      const int16_t mid = int16_t((lo + hi) / 2);
      char name[13];
      entry_file_name(mid, name);
      const int c = std::strcmp(name, names[t]);
      if (c == 0) {
        menu.tagged[kept++] = mid;
        break;
      }
      // The list is in the byte order of the whole entry: names filled up
      // with spaces.
      char a[14], b[14];
      std::memset(a, ' ', 13);
      std::memset(b, ' ', 13);
      a[13] = b[13] = 0;
      std::memcpy(a, name, std::strlen(name));
      std::memcpy(b, names[t], strnlen(names[t], 12));
      if (std::strcmp(a, b) < 0) {
        lo = int16_t(mid + 1);
      } else {
        hi = int16_t(mid - 1);
      }
    }
  }
  menu.tag_count = kept;
}

void read_list() {
  static char names[kTagLimit][13];
  const int16_t count = menu.tag_count;
  for (int16_t t = 0; t < count; ++t) entry_file_name(menu.tagged[t], names[t]);
  build_file_list(menu.menu_spec);
  carry_tags(names, count);
  menu.last_index = file_list.last_index;
  if (menu_run.new_position) {
    menu.page_first = menu.cursor_index = menu.highlight_index = 0;
    menu_run.new_position = false;
  }
  if (menu.cursor_index > menu.last_index) menu.cursor_index = menu.last_index;
  menu.highlight_index = menu.cursor_index;
  if (menu.page_first > menu.cursor_index) menu.page_first = int16_t(menu.cursor_index / 20 * 20);
  state.files_written = 0;
}

void fix_page_last() {
  menu.page_last = int16_t(menu.page_first + 79);
  if (menu.page_last > menu.last_index) menu.page_last = menu.last_index;
}

// The status line's text left of the "Memory=" field, without trailing blanks.
void read_status(char* out) {
  int n = 0;
  for (int c = 0; c < 65; ++c) out[n++] = char(far_peek(kTextSeg, uint16_t(22 * 160 + c * 2)));
  while (n > 0 && out[n - 1] == ' ') --n;
  out[n] = 0;
}

// Step 3 of the loop: text mode, the screen, and the comments question.
// `status` is a message to show again on the new screen (may be empty).
// Returns a key to carry out, or -1.
int redraw_menu(const char* status = "") {
  set_video_mode(3, 0, 0, 0);
  state.double_size = 0;
  if (!menu.pointer_placed) {
    mouse_set_position();
    menu.pointer_placed = 1;
  }
  fix_page_last();
  draw_menu(menu.page_first, menu.page_last);
  char shown[66];
  std::snprintf(shown, sizeof shown, "%s", status[0] ? status : menu_run.redraw_status);
  menu_run.redraw_status[0] = 0;
  if (shown[0]) {
    menu_status(shown);
    menu.status_dirty = 1;
  }
  int pending = -1;
  if (file_list.file_count == 0) {
    // What the last command reported (a move's count) stays in front.
    char line[96];
    std::snprintf(line, sizeof line, "%s%sNo files found.", shown, shown[0] ? " " : "");
    menu_status(std::strlen(line) < 65 ? line : "No files found.");
    menu.status_dirty = 1;
    const int k = read_menu_key(kPollWait);
    return k == 13 ? 27 : k;  // Enter on an empty list leaves
  }
  toggle_highlight(menu.highlight_index, menu.page_first, kFileList);
  if (work_buffers.aux && work_buffers.aux[0]) {
    menu_status("Want to see comments?");
    menu.status_dirty = 1;
    const int k = read_menu_key(kPollWait);
    if (k == 'Y') {
      show_comments();
      release_resources(kReleaseAux);
      return redraw_menu();
    }
    if (k != 'N') pending = k;
    clear_status();
    menu.status_dirty = 0;
  }
  release_resources(kReleaseAux);
  return pending;
}
}  // namespace

int16_t file_menu(const char* spec) {
  menu.menu_attr = menu_attribute();
  menu.menu_bg = uint8_t(menu.menu_attr & 0x70);
  if (!menu.slide_delay) menu.slide_delay = 5;
  std::snprintf(menu.menu_spec, kPathBuf, "%s", spec);
  state.files_written = 1;
  menu_run.new_position = true;
  menu_run.leave_code_set = false;
  char kept_status[66] = "";
  for (;;) {
    if (state.files_written) {
      read_list();
      if (file_list.found_count > file_list.file_count && !kept_status[0]) {
        std::snprintf(kept_status, sizeof kept_status, "First %d of %ld files listed.", file_list.file_count,
                      long(file_list.found_count));
      }
    }
    int pending = redraw_menu(kept_status);
    kept_status[0] = 0;
    Command c{kNextKey, 0, -1};
    for (;;) {
      int key = pending;
      pending = -1;
      if (key < 0) key = read_menu_key(kPollWait);
      if (key < 0) continue;
      if (menu.status_dirty) {
        clear_status();
        menu.status_dirty = 0;
      }
      c = run_command(key);
      if (c.outcome == kLeave) break;
      if (c.outcome == kReread || state.files_written) {
        // What the command reported (a copy's count, say) stays on the new screen.
        if (menu.status_dirty) read_status(kept_status);
        break;
      }
      if (c.outcome == kRedraw) {
        if (c.pending_key < 0 && c.result >= 0) {
          pending = redraw_menu();
          continue;
        }
        pending = redraw_menu();
        if (c.result < 0) {
          show_result_message(c.result, state.spec_name);
          menu.status_dirty = 1;
        }
        if (c.pending_key >= 0) pending = c.pending_key;
      }
    }
    if (c.outcome == kLeave) break;
  }
  release_resources(0xFF);
  menu.tag_count = 0;
  return menu_run.leave_code_set ? menu_run.leave_code : 0;
}
