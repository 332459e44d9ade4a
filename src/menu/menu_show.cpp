// The menu's commands that show pictures, and its pages of help and modes.
#include "menu/menu_show.h"

#include <cstdio>
#include <cstring>

#include "decode/decoder.h"
#include "display/display.h"
#include "display/messages.h"
#include "display/mode_choice.h"
#include "display/poll.h"
#include "menu/file_list.h"
#include "menu/menu_cursor.h"
#include "menu/menu_screen.h"
#include "platform/platform.h"
#include "slides/slides.h"
#include "state/results.h"
#include "state/viewing.h"

namespace {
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

}  // namespace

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

namespace {

Command page_then_key(bool help) {
  poll_state.help_shown = help ? 1 : 0;
  int k = read_menu_key(kPollWait);
  // A click on the modes page, away from any label, returns to the menu.
  if (!help && poll_state.clicked) k = 13;
  poll_state.help_shown = 0;
  if (k == 13 || k == 27 || k < 0) return redraw();
  return {kRedraw, 0, k};
}

}  // namespace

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
