// The file menu: the screen, the cursor and tags, and the menu's commands.
#include "menu/menu.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "state/options.h"
#include "state/results.h"
#include "display/messages.h"
#include "state/viewing.h"
#include "decode/decoder.h"
#include "display/config.h"
#include "display/display.h"
#include "display/mode_choice.h"
#include "display/poll.h"
#include "menu/file_list.h"
#include "menu/file_ops.h"
#include "menu/tree.h"
#include "platform/platform.h"
#include "platform/drives.h"
#include "slides/slides.h"

MenuState menu;

namespace {
constexpr uint16_t kTextSeg = 0xB800;

// Keys as the menu handles them: characters as they are, extended keys as
// 100 hex + scan code, clicks on a file cell as kPollFileCell + index.
constexpr int kExtended = 0x100;
enum Scan : int {
  kUp = 0x48, kDown = 0x50, kLeft = 0x4B, kRight = 0x4D, kPgUp = 0x49, kPgDn = 0x51,
  kF1 = 0x3B, kF2 = 0x3C, kF3 = 0x3D, kF4 = 0x3E, kF5 = 0x3F, kF6 = 0x40, kF7 = 0x41,
  kF8 = 0x42, kF9 = 0x43, kF10 = 0x44, kAltF6 = 0x6D, kAltF7 = 0x6E, kAltF9 = 0x70,
  kAltC = 0x2E, kAltM = 0x32, kAltR = 0x13, kAltD = 0x20, kAltL = 0x26, kAltS = 0x1F,
  kAltT = 0x14, kAltU = 0x16, kAltX = 0x2D, kAltZ = 0x2C,
};

const char* const kKeyLine1 =
    "SPACE=Tag/UnTag ENTER=Show ESC=Quit F1=Help F2=Slides F3=Info F4=EGA/VGA  <-  ->";
const char* const kKeyLine2 =
    "F5/F6=+/-Res F7=Lock/Auto/Norm F8=Wait F9=Path AltF9=DIRS F10=ShowPath PgUp PgDn";

const char* const kMenuHelp[23] = {
    "Handles up to 2000 files using mouse or keyboard.",
    "Cursor moved with arrow keys, PgUp, PgDn, or first letter of filename.",
    "Single files are Tagged/Untagged with Spacebar or right mouse button.",
    "Alt_T tags all files, and Alt_U untags all files in the menu.",
    "Alt_C copy file(s). Alt_M move file(s).",
    "Alt_D prompts for a new slideshow delay (seconds). Alt_Z toggles name display.",
    "Alt_R prompts for new filename to rename the file at the cursor; uses old ext.",
    "Alt_X prompts if you want to delete the file at the cursor; ESC or N aborts.",
    "Enter shows tagged files individually in the order they were tagged, or the",
    "   file at the cursor if no files are tagged. Left mouse button same as Enter",
    "   right mouse button same as ESC. Left mouse button shows file clicked on.",
    "Alt_Enter shows previous file if viewing marked file with Enter",
    "F1 gives this help screen.  F2 does a slideshow of the tagged files.",
    "F3 gives info about the file at the cursor.     F4 is 16/256 color mode toggle.",
    "F5/F6 decrease/increase resolution for normal and locked modes.",
    "F7 selects between Normal, Locked, and Auto resolution modes.",
    "Alt_F6 shows all modes. Alt_F7 sets hi-color mode.",
    "F8 toggles Wait, which waits for a keypress between images in multi-image GIFs.",
    "F9 prompts for a new path/ filespec for files.  Alt_F9 gives directory tree.",
    "F10 momentarily shows the current directory.",
    "Enter DORNEL /? from the DOS command line for DORNEL modes and command line help.",
    "For commands while viewing, press / or ? while picture is on the screen.",
    "Configuring DORNEL: 'config' or 'dorncfg configfile[.ext]' where default ext is CFG",
};

// What a command asks of the main loop.
enum Outcome { kNextKey, kRedraw, kReread, kLeave };

struct Command {
  Outcome outcome;
  int16_t result;   // a negative ResultCode to show after the redraw
  int pending_key;  // a key to carry out next (help and modes pages), or -1
};

Command next_key() { return {kNextKey, 0, -1}; }
Command redraw() { return {kRedraw, 0, -1}; }

bool new_position = true;  // the next list read starts at the top
char redraw_status[66] = "";  // a message for the status line of the next redrawn screen
bool leave_code_set = false;
int16_t leave_code = 0;

uint8_t status_attr() { return uint8_t(menu.menu_bg + 12); }

void text_cell_text(int16_t index, bool in_tree, char* out) {
  if (in_tree) {
    tree_line(index, out);
  } else {
    read_entry(index, out);
  }
}

const ModeEntry* current_table() { return state.use_256 ? config_block.modes_256 : config_block.modes_16; }
int16_t& current_index() { return state.use_256 ? state.mode256_index : state.mode16_index; }

// Reads a key: plain characters, 100 hex + scan code for extended keys,
// mouse codes as poll_key gives them (clicks on no zone come back as -1).
int read_menu_key(int16_t kind) {
  const int16_t k = poll_key(kind);
  if (k == 0) return kExtended + (key_read() >> 8);
  if (poll_state.clicked && (k == kPollNoZone || k == kPollEmptyMode)) return -1;
  return k;
}

void draw_memory_field() {
  char text[24];
  std::snprintf(text, sizeof text, "Memory=%-8u", unsigned(uint32_t(dos_largest_free()) * 16));
  put_text_cells(22, 65, status_attr(), text);
}

bool is_tagged(int16_t index, int16_t* position = nullptr) {
  for (int16_t i = 0; i < menu.tag_count; ++i) {
    if (menu.tagged[i] == index) {
      if (position) *position = i;
      return true;
    }
  }
  return false;
}

void draw_cell(int16_t index, uint8_t attr) {
  if (index < menu.page_first || index > menu.page_last) return;
  int row, column;
  cell_position(index, menu.page_first, row, column);
  char text[kEntrySize];
  read_entry(index, text);
  put_text_cells(row, column, attr, text);
}

// ---- Prompts on the status line ------------------------------------------------

// A prompt on row 22; -1 after Escape. The text cursor goes back where it was.
int16_t status_prompt(const char* prompt, int max_chars, char* buffer) {
  const uint16_t cursor = get_cursor();
  clear_status(64);
  const int16_t r = prompt_line(prompt, 22, max_chars, buffer);
  set_cursor(cursor >> 8, cursor & 0xFF);
  return r;
}

int decimal(const char* text) {
  int v = 0;
  for (const char* p = text; *p >= '0' && *p <= '9' && v < 10000; ++p) v = v * 10 + (*p - '0');
  return v;
}

void upper_case(char* text) {
  for (char* p = text; *p; ++p) *p = char(std::toupper(uint8_t(*p)));
}

// ---- Showing pictures ------------------------------------------------------------

void clear_view_flags() {
  if (display.ai_open) close_8514();
  display.packed_16 = 0;
  state.double_size = 0;
}

// A picture that failed before any graphics mode was set: its message on the
// status line and a key, so that a ring of failing files cannot spin.
int wait_after_failure(int16_t r) {
  show_result_message(r, state.spec_name);
  menu.status_dirty = 1;
  const int k = read_menu_key(kPollWait);
  clear_status();
  return k;
}

// Shows one picture and runs the viewer on it. Returns the viewer's result.
int16_t show_one(bool in_ring) {
  viewer_state.viewer_deleted = 0;
  viewer_state.menu_file_count = file_list.file_count;
  int16_t r = viewing_calls.view_file(state.spec_name, kStageShow, 0);
  if (in_ring && r == kEscape) return r;
  if (in_ring) release_resources(kReleaseAux);
  if (state.opt_beep) print_char(7);
  // Shown alone, the failure goes back to the menu, which puts its message on
  // the status line and carries out the next key.
  if (r < 0 && !state.graphics_active && !in_ring) return r;
  if (r < 0 && !state.graphics_active) return wait_after_failure(r) == 27 ? int16_t(kEscape) : int16_t(0);
  if (r < 0) show_result_message(r, state.spec_name);
  if ((in_ring || r != kEscape) && state.graphics_active) r = viewing_calls.viewer_commands(state.spec_name, state.image_width);
  return r;
}

Command show_files() {
  if (file_list.file_count == 0) return {kLeave, 0, -1};
  hide_pointer();
  if (menu.tag_count == 0) {
    entry_name(menu.cursor_index);
    state.double_size = 0;
    const int16_t kept_256 = state.use_256, kept_256_index = state.mode256_index,
                  kept_16_index = state.mode16_index;
    const int16_t r = show_one(false);
    state.use_256 = kept_256;
    state.mode256_index = kept_256_index;
    state.mode16_index = kept_16_index;
    clear_view_flags();
    if (viewer_state.viewer_deleted && viewer_state.menu_file_count == 0) return {kLeave, 0, -1};
    restore_256_flag();
    if (r < 0 && !state.graphics_active) return {kRedraw, r, -1};
    return redraw();
  }
  // The tagged files in tagging order, round and round until Escape; the
  // viewer's Alt Enter goes back one.
  int i = -1, step = 1;
  while (menu.tag_count > 0) {
    i = (i + step + menu.tag_count) % menu.tag_count;
    entry_name(menu.tagged[i]);
    clear_view_flags();
    const int16_t r = show_one(true);
    restore_256_flag();
    if (viewer_state.viewer_deleted) {
      // The file is gone: it leaves the ring.
      viewer_state.viewer_deleted = 0;
      untag(menu.tagged[i], int16_t(i));
      if (step > 0) --i;
    }
    if (r == kEscape) break;
    step = r == kViewerPrevious ? -1 : 1;
  }
  return redraw();
}

// ---- The slideshow of the tagged files (F2) -----------------------------------------

Command slideshow() {
  if (menu.tag_count == 0) {
    menu_status("No files marked for slides");
    menu.status_dirty = 1;
    return next_key();
  }
  state.double_size = 0;
  const int16_t kept_auto = state.opt_auto_mode;
  ++state.slideshow_active;
  menu_status("Setting up for slides; please wait");
  auto* list = static_cast<SlideEntry*>(allocate(uint32_t(menu.tag_count) * sizeof(SlideEntry)));
  if (list) {
    std::memset(list, 0, size_t(menu.tag_count) * sizeof(SlideEntry));
    for (int16_t t = 0; t < menu.tag_count; ++t) {
      entry_file_name(menu.tagged[t], list[t].name);
      list[t].delay = menu.slide_delay;
    }
    hide_pointer();
    poll_state.slide_pause_key = 0;
    play_slides(list, menu.tag_count);
    poll_state.slide_stop_key = 0;
    release(list);
  }
  state.slideshow_active = 0;
  state.opt_auto_mode = kept_auto;
  return redraw();
}

// ---- The information line (F3) ----------------------------------------------------

void information() {
  if (file_list.file_count == 0) return;
  entry_name(menu.cursor_index);
  picture.info_text[0] = 0;
  state.colour_count = 0;
  const int16_t r = viewing_calls.view_file(state.spec_name, kStageHeader, 0);
  if (r < 0) {
    show_result_message(r, state.spec_name);
  } else {
    char line[160];
    int n = std::snprintf(line, sizeof line, "Pic = %dx%d", state.image_width, state.image_height);
    if (state.colour_count) {
      n += std::snprintf(line + n, sizeof line - size_t(n), "x%d colors ", state.colour_count);
    } else {
      n += std::snprintf(line + n, sizeof line - size_t(n), " ");
    }
    n += std::snprintf(line + n, sizeof line - size_t(n), "%s", picture.info_text);
    if (picture.mac_header) std::snprintf(line + n, sizeof line - size_t(n), " and a MAC header");
    line[79] = 0;  // one row
    menu_status(line);
  }
  menu.status_dirty = 1;
}

// ---- Pages over the menu ------------------------------------------------------------

Command page_then_key(bool help) {
  poll_state.help_shown = help ? 1 : 0;
  int k = read_menu_key(kPollWait);
  // A click on the modes page, away from any label, returns to the menu.
  if (!help && poll_state.clicked) k = 13;
  poll_state.help_shown = 0;
  if (k == 13 || k == 27 || k < 0) return redraw();
  return {kRedraw, 0, k};
}

Command modes_page() {
  clear_text_screen(menu.menu_bg);
  show_modes(0, 0);
  show_modes(1, 1);
  show_modes(2, 2);
  return page_then_key(false);
}

Command help_page() {
  show_help_screen(kMenuHelp, 23, false);
  return page_then_key(true);
}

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

// ---- Tags -----------------------------------------------------------------------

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
  if (index == menu.highlight_index) toggle_highlight(index, menu.page_first, true);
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
  if (new_position) {
    menu.page_first = menu.cursor_index = menu.highlight_index = 0;
    new_position = false;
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
  new_position = true;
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
  new_position = true;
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
    new_position = true;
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
    leave_code_set = true;
    leave_code = kFileError;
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
    leave_code_set = true;
    leave_code = kNoMemory;
    return {kLeave, 0, -1};
  }
  std::snprintf(state.spec_name, kPathBuf, "*.*");
  join(menu.menu_spec, kPathBuf, state.spec_dir, "*.*");
  new_position = true;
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
      move_cursor(int16_t(i - menu.highlight_index), false);
      return;
    }
  }
}

Command run_command(int key) {
  if (key >= kPollFileCell) {
    const int16_t index = int16_t(key - kPollFileCell);
    const int mouse_row = (mouse_info.packed >> 8) & 0x7F;
    if (mouse_row > 21 || index > menu.page_last || file_list.file_count == 0) return next_key();
    if (mouse_info.buttons & 2) {
      tag_or_untag(index);
      return next_key();
    }
    move_cursor(int16_t(index - menu.highlight_index), false);
    return show_files();
  }
  if (key < kExtended) {
    switch (key) {
      case 13: return show_files();
      case 27: return {kLeave, 0, -1};
      case ' ':
        if (file_list.file_count == 0) return next_key();
        tag_or_untag(menu.cursor_index);
        if (menu.cursor_index < menu.last_index) move_cursor(1, false);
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
    case kUp: move_cursor(-1, false); break;
    case kDown: move_cursor(1, false); break;
    case kLeft: move_cursor(-20, false); break;
    case kRight: move_cursor(20, false); break;
    case kPgUp: move_cursor(-80, false); break;
    case kPgDn: move_cursor(80, false); break;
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
        std::snprintf(redraw_status, sizeof redraw_status, "First %d of %d files tagged.", menu.tag_count,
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
  std::snprintf(shown, sizeof shown, "%s", status[0] ? status : redraw_status);
  redraw_status[0] = 0;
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
  toggle_highlight(menu.highlight_index, menu.page_first, true);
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
  for (; n < 65; ++n) line[n] = ' ';
  line[n] = 0;
  put_text_cells(22, 0, status_attr(), line);
}

void clear_status(int last_column) {
  char blanks[81];
  std::memset(blanks, ' ', 80);
  blanks[last_column + 1] = 0;
  put_text_cells(22, 0, status_attr(), blanks);
  if (last_column >= 65) draw_memory_field();
}

void draw_menu(int16_t page_first, int16_t page_last) {
  const uint8_t bg = menu.menu_bg;
  clear_text_screen(menu.menu_attr);
  char text[96];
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
  int at = 40 - len / 2;
  if (at < head + 2) at = head + 2;
  if (at < 80) {
    title[80 - at] = 0;
    put_text_cells(0, at, menu.menu_attr, title);
  }
  const ModeEntry* table = current_table();
  const int16_t current = current_index();
  for (int i = 0; i < kModesPerTable; ++i) {
    if (!entry_in_use(table[i])) continue;
    std::snprintf(text, sizeof text, "%ux%u", table[i].width, table[i].height);
    put_text_cells(1, 10 * i, uint8_t(bg + (i == current ? 14 : 9)), text);
  }
  if (current >= 0 && current < kModesPerTable) {
    state.screen_width = int16_t(table[current].width);
    state.screen_height = int16_t(table[current].height);
  }
  poll_state.page_first = page_first;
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

void toggle_highlight(int16_t index, int16_t page_first, bool from_list) {
  const int16_t last = from_list ? file_list.last_index : menu.last_index;
  if (index < page_first || index > page_first + 79 || index > last) return;
  if (from_list && file_list.file_count == 0) return;
  int row, column;
  cell_position(index, page_first, row, column);
  const uint8_t attr = far_peek(kTextSeg, uint16_t(row * 160 + column * 2 + 1)) ^ 0x77;
  char text[kEntrySize + 2];
  text_cell_text(index, !from_list, text);
  put_text_cells(row, column, attr, text);
}

void move_cursor(int16_t delta, bool in_tree) {
  if (delta != 0) {
    int c = menu.highlight_index + delta;
    if (c > menu.last_index) c = menu.last_index;
    if (c < 0) c = 0;
    menu.cursor_index = int16_t(c);
  }
  bool redrawn = false;
  if (menu.cursor_index < menu.page_first || menu.cursor_index > menu.page_last) {
    if (delta > 0 && delta <= 20) {
      menu.page_first = int16_t(menu.page_first + 20);
    } else {
      menu.page_first = int16_t(menu.cursor_index / 20 * 20);
    }
    menu.page_last = int16_t(menu.page_first + 79);
    if (menu.page_last > menu.last_index) {
      menu.page_last = menu.last_index;
      menu.page_first = int16_t(menu.last_index / 20 * 20 - 60);
      if (menu.page_first < 0) menu.page_first = 0;
    }
    if (in_tree) {
      draw_tree_screen();
    } else {
      draw_menu(menu.page_first, menu.page_last);
    }
    redrawn = true;
  }
  if (menu.cursor_index != menu.highlight_index || redrawn) {
    toggle_highlight(menu.cursor_index, menu.page_first, !in_tree);
    if (!redrawn) toggle_highlight(menu.highlight_index, menu.page_first, !in_tree);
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
  for (int16_t i = position; i + 1 < menu.tag_count; ++i) menu.tagged[i] = menu.tagged[i + 1];
  --menu.tag_count;
}

void show_modes(int table, int kind) {
  static const char* const kTitles[3] = {"16 ", "256 ", "hi-"};
  const ModeEntry* modes = table == 0 ? config_block.modes_16 : table == 1 ? config_block.modes_256
                                                                           : config_block.modes_hi;
  char line[400];
  std::snprintf(line, sizeof line, "The following %scolor modes are in effect:", kTitles[kind]);
  put_text_cells(3 * kind, 0, menu.menu_attr, line);
  int n = 0;
  line[0] = 0;
  for (int i = 0; i < kModesPerTable && entry_in_use(modes[i]); ++i) {
    const char* tail = "   ";
    if (kind == 2) {
      tail = modes[i].mode_kind == 2 ? "x32K  " : modes[i].mode_kind == 3 ? "x64K  " : "x16.7M  ";
    }
    n += std::snprintf(line + n, sizeof line - size_t(n), "%ux%u%s", modes[i].width, modes[i].height, tail);
  }
  line[240] = 0;  // three rows at most
  put_text_cells(3 * kind + 1, 0, menu.menu_attr, line);
}

int16_t file_menu(const char* spec) {
  menu.menu_attr = menu_attribute();
  menu.menu_bg = uint8_t(menu.menu_attr & 0x70);
  if (!menu.slide_delay) menu.slide_delay = 5;
  std::snprintf(menu.menu_spec, kPathBuf, "%s", spec);
  state.files_written = 1;
  new_position = true;
  leave_code_set = false;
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
  return leave_code_set ? leave_code : 0;
}
