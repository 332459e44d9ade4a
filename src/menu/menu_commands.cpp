// The menu's commands: the key dispatch, and the commands that prompt on the
// status line (path, rename, delete, copy and move, slide delay, margins,
// slide file, hi-colour class, directory tree).
#include "menu/menu_commands.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "display/config.h"
#include "display/mode_choice.h"
#include "display/poll.h"
#include "menu/file_list.h"
#include "menu/file_ops.h"
#include "menu/menu_cursor.h"
#include "menu/menu_screen.h"
#include "menu/menu_show.h"
#include "menu/tree.h"
#include "platform/drives.h"
#include "platform/platform.h"
#include "state/options.h"
#include "state/results.h"

namespace {
enum Scan : int {
  kUp = 0x48, kDown = 0x50, kLeft = 0x4B, kRight = 0x4D, kPgUp = 0x49, kPgDn = 0x51,
  kF1 = 0x3B, kF2 = 0x3C, kF3 = 0x3D, kF4 = 0x3E, kF5 = 0x3F, kF6 = 0x40, kF7 = 0x41,
  kF8 = 0x42, kF9 = 0x43, kF10 = 0x44, kAltF6 = 0x6D, kAltF7 = 0x6E, kAltF9 = 0x70,
  kAltC = 0x2E, kAltM = 0x32, kAltR = 0x13, kAltD = 0x20, kAltL = 0x26, kAltS = 0x1F,
  kAltT = 0x14, kAltU = 0x16, kAltX = 0x2D, kAltZ = 0x2C,
};

int decimal(const char* text) {
  int v = 0;
  for (const char* p = text; *p >= '0' && *p <= '9' && v < 10000; ++p) v = v * 10 + (*p - '0');
  return v;
}

void upper_case(char* text) {
  for (char* p = text; *p; ++p) *p = char(std::toupper(uint8_t(*p)));
}

// ---- Commands with prompts ------------------------------------------------------------

Command new_path() {
  char typed[kPathBuf] = "";
  if (status_prompt("New path? ", 45, typed) < 0 || !typed[0]) {
    clear_status();
    return next_key();
  }
  upper_case(typed);
  char dir[kPathBuf];
  split_spec(typed, dir);
  if (std::strchr(dir, ':')) {
    std::snprintf(state.spec_dir, kPathBuf, "%s", dir);
  } else {
    // A path without a drive is on the current drive.
    std::snprintf(state.spec_dir, kPathBuf, "%c:%.76s", char('A' + current_drive()), dir);
  }
  if (std::strcmp(state.spec_name, "*") == 0) {
    std::snprintf(state.spec_name, kPathBuf, "*.*");
  } else if (!std::strchr(state.spec_name, '.') && !std::strchr(state.spec_name, '*')) {
    const size_t n = std::strlen(state.spec_dir);
    std::snprintf(state.spec_dir + n, kPathBuf - n, "%s\\", state.spec_name);
    std::snprintf(state.spec_name, kPathBuf, "*.*");
  }
  std::snprintf(menu.menu_spec, kPathBuf, "%s%s", state.spec_dir, state.spec_name);
  menu_run.new_position = true;
  menu.tag_count = 0;
  ++state.files_written;
  return {kReread, 0, -1};
}

// A refusal: its message stays on the status line.
void refused(const char* text) {
  menu_status(text);
  menu.status_dirty = 1;
}

bool plain_file_name(const char* name) {
  if (!*name) return false;
  for (const char* p = name; *p; ++p) {
    if (std::strchr("\\/:*?\"<>| ", *p)) return false;
  }
  return std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0;
}

Command rename_command() {
  if (file_list.file_count == 0) return next_key();
  entry_name(menu.cursor_index);
  char old_path[kPathBuf];
  std::snprintf(old_path, sizeof old_path, "%s", state.spec_name);
  char typed[16] = "";
  const int16_t r = status_prompt("New filename? ", 12, typed);
  clear_status(64);
  upper_case(typed);
  // Escape cancels; the new name is a name in the same directory, nothing more.
  if (r < 0) return next_key();
  if (!plain_file_name(typed)) {
    if (typed[0]) refused("Can't rename: not a file name.");
    return next_key();
  }
  char new_path[kPathBuf + 16];
  const char* ext = find_extension(base_name(old_path));
  if (!std::strchr(typed, '.') && ext) {
    std::snprintf(new_path, sizeof new_path, "%s%s.%s", state.spec_dir, typed, ext);
  } else {
    std::snprintf(new_path, sizeof new_path, "%s%s", state.spec_dir, typed);
  }
  FindData found;
  char line[kPathBuf + 48];
  if (find_first(new_path, kAttrHidden | kAttrSystem | kAttrDirectory, found) == 0) {
    std::snprintf(line, sizeof line, "Can't rename: %s exists.", found.name);
    refused(line);
    return next_key();
  }
  if (rename_file(old_path, new_path) != 0) {
    const int16_t e = last_file_error();
    std::snprintf(line, sizeof line, "Can't rename %s: %s.", base_name(old_path),
                  e == mach::kErrPathNotFound ? "not a valid DOS name" : "access denied");
    refused(line);
    return next_key();
  }
  ++state.files_written;
  return {kReread, 0, -1};
}

Command delete_command() {
  if (file_list.file_count == 0) return next_key();
  int16_t list[kTagLimit];
  int16_t count = 0;
  if (menu.tag_count) {
    for (int16_t t = 0; t < menu.tag_count; ++t) list[count++] = menu.tagged[t];
  } else {
    list[count++] = menu.cursor_index;
  }
  int failed = 0;
  const char* reason = "";
  char first[kPathBuf] = "";
  for (int16_t i = 0; i < count; ++i) {
    entry_name(list[i]);
    char question[kPathBuf + 16];
    std::snprintf(question, sizeof question, "Delete %s? ", state.spec_name);
    clear_status();
    menu_status(question);
    const int k = read_menu_key(kPollWait);
    clear_status();
    if (k == 27) break;
    if (k != 'Y') continue;
    if (delete_file(state.spec_name) == 0) {
      ++state.files_written;
      continue;
    }
    FindData f;
    const bool read_only = find_first(state.spec_name, kAttrHidden | kAttrSystem, f) == 0 &&
                           (f.attr & mach::kAttrReadOnly);
    if (!failed++) {
      const int16_t e = last_file_error();
      reason = read_only ? "it is read-only"
               : e == mach::kErrFileNotFound || e == mach::kErrPathNotFound ? "file not found"
                                                                              : "access denied";
      std::snprintf(first, sizeof first, "%s", state.spec_name);
    }
  }
  if (failed) {
    char line[kPathBuf + 48];
    if (failed == 1) {
      std::snprintf(line, sizeof line, "Can't delete %s: %s.", first, reason);
    } else {
      std::snprintf(line, sizeof line, "%d files not deleted: %s.", failed, reason);
    }
    refused(line);
  }
  menu_run.new_position = true;
  ++state.files_written;
  return {kReread, 0, -1};
}

Command copy_or_move(bool move) {
  if (file_list.file_count == 0) return next_key();
  char path[kPathBuf] = "";
  const char* prompt = move ? "Move file(s) to path: " : "Copy file(s) to path: ";
  // The path stays on the status row, left of the "Memory=" field's row end.
  if (status_prompt(prompt, 79 - int(std::strlen(prompt)), path) < 0) {
    clear_status();
    return next_key();
  }
  upper_case(path);
  const int16_t r = copy_or_move_files(path, move ? 1 : 0);
  menu.status_dirty = 1;
  if (move && r == 0) {
    menu_run.new_position = true;
    ++state.files_written;
  }
  return state.files_written ? Command{kReread, 0, -1} : next_key();
}

Command slide_delay_command() {
  char typed[8] = "";
  if (status_prompt("New slide delay? ", 3, typed) == 0) menu.slide_delay = int16_t(decimal(typed));
  clear_status(59);
  return next_key();
}

Command margins_command() {
  char typed[8] = "";
  if (status_prompt("New left margin (a=auto)? ", 3, typed) < 0) {
    clear_status(59);
    return next_key();
  }
  if (std::isalpha(uint8_t(typed[0]))) {
    state.opt_x_margin = 0;
  } else {
    ++state.opt_x_margin;
    state.margin_x = int16_t(decimal(typed));
  }
  typed[0] = 0;
  if (status_prompt("New top margin (a=auto)? ", 3, typed) == 0) {
    if (std::isalpha(uint8_t(typed[0]))) {
      state.opt_y_margin = 0;
    } else {
      ++state.opt_y_margin;
      state.margin_y = int16_t(decimal(typed));
    }
  }
  clear_status(59);
  return next_key();
}

// The folder the menu lists, as a full path with its drive and a final
// backslash, so that a slide file naming it plays from wherever it is started.
constexpr int kFolderSize = 2 * kPathBuf;

void listed_folder(char* out) {
  char dir[kPathBuf];
  std::snprintf(dir, sizeof dir, "%s", menu.menu_spec);
  char* cut = std::strrchr(dir, '\\');
  if (!cut) cut = std::strchr(dir, ':');
  if (cut) {
    cut[1] = 0;
  } else {
    dir[0] = 0;
  }
  char drive = char('A' + current_drive());
  const char* rest = dir;
  if (std::isalpha(uint8_t(dir[0])) && dir[1] == ':') {
    drive = dir[0];
    rest = dir + 2;
  }
  char cwd[kPathBuf] = "";
  if (rest[0] != '\\' && drive >= 'C') current_directory(drive - 'A' + 1, cwd, kPathBuf);
  std::snprintf(out, kFolderSize, "%c:\\%s%s%s", drive, cwd, cwd[0] ? "\\" : "", rest[0] == '\\' ? rest + 1 : rest);
}

Command slide_file_command() {
  char name[16] = "";
  const int16_t r = status_prompt("Slidefile name? ", 13, name);
  clear_status(59);
  upper_case(name);
  if (r < 0 || !name[0]) return next_key();  // Escape cancels
  if (!std::strchr(name, '.')) std::strncat(name, ".SLD", sizeof name - std::strlen(name) - 1);
  // A bare name is saved beside the pictures it lists.
  char folder[kFolderSize], path[kFolderSize + 16];
  listed_folder(folder);
  if (std::strchr(name, '\\') || std::strchr(name, ':')) {
    std::snprintf(path, sizeof path, "%s", name);
  } else {
    std::snprintf(path, sizeof path, "%s%s", folder, name);
  }
  const int16_t h = open_file(path, 1);
  if (!h) {
    menu_status("Can't open slide file.");
    menu.status_dirty = 1;
    return next_key();
  }
  char line[kFolderSize + 8];
  auto put = [h, &line](int n) { return write_file(h, line, uint16_t(n)) == n; };
  bool whole = put(std::snprintf(line, sizeof line, "d %d\r\n", menu.slide_delay)) &&
               put(std::snprintf(line, sizeof line, "p %s\r\n", folder));
  for (int16_t t = 0; whole && t < menu.tag_count; ++t) {
    char entry[13];
    entry_file_name(menu.tagged[t], entry);
    whole = put(std::snprintf(line, sizeof line, "%s\r\n", entry));
  }
  close_file(h);
  if (!whole) {
    std::snprintf(state.filespec, kPathBuf, "%.*s", kPathBuf - 1, path);
    menu_run.leave_code_set = true;
    menu_run.leave_code = kFileError;
    return {kLeave, 0, -1};
  }
  char saved[kFolderSize + 32];
  std::snprintf(saved, sizeof saved, "File saved as %s", path);
  menu_status(saved);
  menu.status_dirty = 1;
  return next_key();
}

Command hicolour_command() {
  clear_status(59);
  const uint16_t cursor = get_cursor();
  const char* prompt = "Hi-Color Mode (0=Auto, 1=256, 2=32K, 3=64K, 4=24 bit)? ";
  put_text_cells(22, 0, status_attr(), prompt);
  set_cursor(22, int(std::strlen(prompt)));
  for (;;) {
    const int k = read_menu_key(kPollWait);
    if (k >= '0' && k <= '4') {
      set_mode_lock_class(k - '0');
      break;
    }
    if (k == 27) break;  // Escape keeps the class as it is
  }
  set_cursor(cursor >> 8, cursor & 0xFF);
  clear_status(59);
  return next_key();
}

Command tree_command() {
  const int16_t r = directory_tree();
  if (r == kNoMemory) {
    menu_run.leave_code_set = true;
    menu_run.leave_code = kNoMemory;
    return {kLeave, 0, -1};
  }
  std::snprintf(state.spec_name, kPathBuf, "*.*");
  join(menu.menu_spec, kPathBuf, state.spec_dir, "*.*");
  menu_run.new_position = true;
  menu.tag_count = 0;
  ++state.files_written;
  return {kReread, 0, -1};
}

void first_letter(int ch) {
  if (file_list.file_count == 0) return;
  char e[kEntrySize];
  read_entry(menu.cursor_index, e);
  int16_t i = e[0] == ch ? int16_t(menu.cursor_index + 1) : int16_t(0);
  for (; i < file_list.file_count; ++i) {
    read_entry(i, e);
    if (e[0] == ch) {
      move_cursor(int16_t(i - menu.highlight_index), kFileList);
      return;
    }
  }
}

}  // namespace

Command run_command(int key) {
  if (key >= kPollFileCell) {
    const int16_t index = int16_t(key - kPollFileCell);
    const int mouse_row = (mouse_info.packed >> 8) & 0x7F;
    if (mouse_row > 21 || index > menu.page_last || file_list.file_count == 0) return next_key();
    if (mouse_info.buttons & 2) {
      tag_or_untag(index);
      return next_key();
    }
    move_cursor(int16_t(index - menu.highlight_index), kFileList);
    return show_files();
  }
  if (key < kExtended) {
    switch (key) {
      case 13: return show_files();
      case 27: return {kLeave, 0, -1};
      case ' ':
        if (file_list.file_count == 0) return next_key();
        tag_or_untag(menu.cursor_index);
        if (menu.cursor_index < menu.last_index) move_cursor(1, kFileList);
        return next_key();
      case kPollRedraw:
        apply_mode_entry(&current_table()[current_index()]);
        return redraw();
      default:
        if (key > ' ' && key < 127) first_letter(key);
        return next_key();
    }
  }
  switch (key - kExtended) {
    case kUp: move_cursor(-1, kFileList); break;
    case kDown: move_cursor(1, kFileList); break;
    case kLeft: move_cursor(-20, kFileList); break;
    case kRight: move_cursor(20, kFileList); break;
    case kPgUp: move_cursor(-80, kFileList); break;
    case kPgDn: move_cursor(80, kFileList); break;
    case kF1: return help_page();
    case kF2: return slideshow();
    case kF3: information(); break;
    case kF4:
      toggle_colour_class();
      apply_mode_entry(&current_table()[current_index()]);
      return redraw();
    case kF5:
    case kF6:
      step_index(key - kExtended == kF6);
      return redraw();
    case kF7: cycle_resolution_policy(); return redraw();
    case kF8:
      state.opt_wait_multi = state.opt_wait_multi ? 0 : 1;
      return redraw();
    case kF9: return new_path();
    case kF10:
      menu_status(menu.menu_spec);
      menu.status_dirty = 1;
      break;
    case kAltF6: return modes_page();
    case kAltF7: return hicolour_command();
    case kAltF9: return tree_command();
    case kAltC: return copy_or_move(false);
    case kAltM: return copy_or_move(true);
    case kAltR: return rename_command();
    case kAltD: return slide_delay_command();
    case kAltL: return margins_command();
    case kAltS: return slide_file_command();
    case kAltT:
      if (file_list.file_count == 0) break;
      menu.tag_count = 0;
      for (int16_t i = 0; i <= menu.last_index && menu.tag_count < kTagLimit; ++i) menu.tagged[menu.tag_count++] = i;
      menu.cursor_index = menu.highlight_index = menu.page_first = 0;
      if (menu.tag_count < file_list.file_count) {
        std::snprintf(menu_run.redraw_status, sizeof menu_run.redraw_status, "First %d of %d files tagged.", menu.tag_count,
                      file_list.file_count);
      }
      return redraw();
    case kAltU: menu.tag_count = 0; return redraw();
    case kAltX: return delete_command();
    case kAltZ:
      state.opt_no_name = state.opt_no_name ? 0 : 1;
      menu_status(state.opt_no_name ? "Name display now off" : "Name display now on");
      menu.status_dirty = 1;
      break;
    default: break;
  }
  return next_key();
}
