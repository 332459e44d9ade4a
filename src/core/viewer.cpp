// The command loop while a picture is on the screen: sizes, scrolling, the
// palette keys, the help box, the name box, deleting and overlaying.
#include "core/viewer.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "state/results.h"
#include "state/state.h"
#include "core/view.h"
#include "decode/decoder.h"
#include "display/banks.h"
#include "display/display.h"
#include "display/palette.h"
#include "display/poll.h"
#include "display/row_output.h"
#include "display/boxes.h"
#include "encode/writers.h"
#include "platform/platform.h"

namespace {

const char* const kHelpLines[26] = {
    "COMMANDS:",
    "1/2 = Normal/twice size (VGA=x only)",
    "? or / = this help screen",
    "a = Animate (rotate palette)",
    "b = Make B&W palette if 256 colors",
    "c = Make a Dr. Halo CUT file",
    "d = Make a Deluxe Paint II LBM file",
    "e = Expand RLE Targa file",
    "f = Overlay new file at x,y location",
    "g = Make a GIF file",
    "i = Make an interlaced GIF file",
    "m = Make a mirror image GIF file",
    "p = Make a Pictor/PC Paint file",
    "r = Make a ColoRIX/EGA Paint file",
    "s = Make a TIFF bitmap file (Humor me)",
    "t = Make a Targa 16 or 24 file",
    "u = Make an upside down GIF file",
    "v = Invert video if EGA",
    "w = Make a Windows 3.0 BMP file",
    "z = Make a ZSoft file",
    "< = Make a CCW rotated GIF file",
    "> = Make a CW rotated GIF file",
    "F1-F10 = Dec/Inc Red,Grn,Blu,Cont,Brt",
    "Alt f = Show filename",
    "Alt x = Delete the current file",
    "Alt F10 = Restore original palette",
};
constexpr int kHelpCount = 26;

// The loop's own state for one call.
struct Viewer {
  // The file name as passed, kept here: view_file rewrites state.filespec,
  // and an overlay names another file there.
  char name[kPathBuf];
  bool reshown;  // a command showed the picture again through view_file
  int16_t picture_width;
  int16_t result;
  int16_t max_scroll;
  char out_base[kPathBuf];
  char shown_name[kPathBuf];
};

constexpr uint8_t kScanAltF = 0x21, kScanAltX = 0x2D, kScanF1 = 0x3B, kScanF10 = 0x44,
                  kScanUp = 0x48, kScanPgUp = 0x49, kScanDown = 0x50, kScanPgDn = 0x51,
                  kScanAltEnter = 0x1C, kScanAltF10 = 0x71;

// 1000 ms of the BIOS clock (about 18 ticks), ended early by nothing.
void wait_one_second() {
  const uint32_t start = tick_count();
  while (tick_count() - start < 18) {
  }
}

void build_names(Viewer& v) {
  const char* base = state.opt_default_dir ? base_name(v.name) : v.name;
  std::snprintf(v.out_base, sizeof v.out_base, "%s", base);
  char* dot = std::strrchr(v.out_base, '.');
  char* slash = std::strrchr(v.out_base, '\\');
  if (dot && (!slash || dot > slash)) *dot = 0;
  std::snprintf(v.shown_name, sizeof v.shown_name, "%s", base);
}

int16_t largest_scroll() {
  const int16_t s = int16_t(state.shown_virtual_rows - state.screen_height);
  return s > 0 ? s : 0;
}

void scroll_to(int16_t row) {
  state.scroll_row = row;
  state.message_row = state.char_height ? int16_t(row / state.char_height) : 0;
  uint32_t offset = uint32_t(row) * uint16_t(state.bytes_per_line);
  if (state.use_256) {
    offset /= 4;
    if (state.chipset_id == 3 || state.chipset_id == 4 || state.chipset_id == 16) offset /= 2;
  }
  if (display.packed_16) offset /= 8;
  set_display_start(offset);
}

void scroll_key(Viewer& v, uint8_t scan) {
  int32_t row = state.scroll_row;
  if (scan == kScanUp) row += 1;
  if (scan == kScanPgUp) row += 10;
  if (scan == kScanDown) row -= 1;
  if (scan == kScanPgDn) row -= 10;
  if (row > v.max_scroll) row = v.max_scroll;
  if (row < 0) row = 0;
  scroll_to(int16_t(row));
}

void name_box(const Viewer& v) {
  const int16_t box = open_box(state.message_row, 0, state.message_row + 1, 40);
  if (!box) return;
  draw_text(state.message_row, 0, state.text_colour, v.shown_name);
  wait_one_second();
  close_box(box);
}

// A 16-colour mode with a DAC (12h and the Super VGA 16-colour modes) shows
// the DAC, not the EGA registers: its first palette comes back from there.
// Without a DAC the registers come back as the picture was shown with them
// (remap_saved maps picture colours to screen colours: no register values).
void restore_palette() {
  palette_pending = 1;
  if (state.use_256 || state.has_dac) {
    std::memcpy(dac_palette, saved_palette, sizeof dac_palette);
  } else {
    std::memcpy(ega_palette, saved_ega_palette, sizeof saved_ega_palette);
  }
  load_palette();
}

// Reads back `count` bytes of screen line y from column x (byte-per-pixel
// modes), selecting banks as the line crosses them.
void read_back_row(int16_t x, int16_t y, int16_t count, uint8_t* out) {
  uint32_t address = uint32_t(y) * uint16_t(state.bytes_per_line) + uint16_t(x);
  int remaining = count;
  while (remaining > 0) {
    display.current_bank = int16_t(address >> 16);
    const uint16_t seg = select_bank_for_read();
    const uint16_t off = uint16_t(address & 0xFFFF);
    const int chunk = remaining < 0x10000 - off ? remaining : 0x10000 - off;
    far_copy_out(seg, off, out, uint32_t(chunk));
    out += chunk;
    remaining -= chunk;
    address += uint32_t(chunk);
  }
}

// isqrt by Newton steps from 100, stopping when a step is within 3.
int32_t isqrt(int32_t n) {
  int32_t r = 100;
  for (;;) {
    const int32_t d = (n / r - r) >> 1;
    r += d;
    if (d >= -3 && d <= 3) return r;
  }
}

void black_and_white() {
  if (!state.use_256) return;
  uint8_t levels[65];
  int level_count = 0;
  for (int i = 0; i < state.colour_count && i < 256 && level_count <= 64; ++i) {
    const uint8_t* c = &dac_palette[i * 3];
    const int32_t s = c[0] * c[0] + c[1] * c[1] + c[2] * c[2];
    const uint8_t grey = uint8_t(isqrt(s / 3) / 4);
    int j = 0;
    while (j < level_count && levels[j] != grey) ++j;
    remap_table[i] = uint8_t(j);
    if (j == level_count) levels[level_count++] = grey;
  }
  for (int j = 0; j < level_count && j < 64; ++j) {
    dac_palette[j * 3] = dac_palette[j * 3 + 1] = dac_palette[j * 3 + 2] = uint8_t(levels[j] * 4);
  }
  state.colour_count = 64;
  palette_pending = 1;
  load_palette();
  for (int y = 0; y < state.shown_virtual_rows; ++y) {
    read_back_row(state.margin_x, int16_t(state.margin_y + y), state.shown_width,
                  state.scratch_buffer);
    put_row(kVideoWindow, state.margin_x, int16_t(state.margin_y + y), 0, state.shown_width, 1);
  }
}

void invert_palette() {
  palette_pending = 1;
  if (!state.has_dac) {
    for (int i = 0; i < 16; ++i) ega_palette[i] = uint8_t(63 - ega_palette[i]);
  } else {
    for (int i = 0; i < 48; ++i) dac_palette[i] ^= 0xFF;
  }
  load_palette();
}

void delete_command(Viewer& v) {
  const int16_t box = open_box(state.message_row, 0, state.message_row + 2, 35);
  if (!box) return;
  const uint16_t answer = ask_yes_no(state.message_row, 0, "Delete this file?  ");
  // A file the system refuses to delete (read-only, gone) is not reported
  // as deleted and not counted.
  if ((answer & 0xFF) == 'Y' && delete_file(v.name) < 0) {
    draw_text(state.message_row + 1, 0, state.text_colour, "Not deleted");
    wait_one_second();
  } else if ((answer & 0xFF) == 'Y') {
    draw_text(state.message_row + 1, 0, state.text_colour, "Deleted");
    wait_one_second();
    ++state.files_written;
    ++viewer_state.viewer_deleted;
    v.result = 0;
    if (viewer_state.menu_file_count > 0) --viewer_state.menu_file_count;
  }
  close_box(box);
}

// Reads a decimal answer of up to four characters; false after Escape.
bool prompt_number(const char* prompt, int row, int16_t& value) {
  char answer[8] = "";
  if (prompt_line(prompt, row, 4, answer) < 0) return false;
  int v = 0;
  for (const char* p = answer; *p >= '0' && *p <= '9'; ++p) v = v * 10 + (*p - '0');
  value = int16_t(v);
  return true;
}

// Returns a negative result or 27 to leave the viewer with, else 0.
int16_t overlay_command() {
  hide_pointer();
  int16_t kept_x = state.margin_x, kept_y = state.margin_y;
  int16_t r = 0;
  const int16_t box = open_box(state.message_row, 0, state.message_row + 3, 32);
  if (!box) return 0;
  char path[kPathBuf];
  std::snprintf(path, sizeof path, "%s", state.opt_default_dir ? "" : state.spec_dir);
  const size_t dir_len = std::strlen(path);
  bool go = prompt_line("Filename: ", 0, 12, path) == 0;
  if (go) {
    if (!std::strchr(path + dir_len, '.')) std::strncat(path, ".gif", sizeof path - std::strlen(path) - 1);
    for (char* p = path; *p; ++p) *p = char(std::toupper(uint8_t(*p)));
    go = prompt_number("X Offset: ", 1, state.margin_x) && prompt_number("Y Offset: ", 2, state.margin_y);
  }
  close_box(box);
  if (go) {
    release_resources(kReleasePreload);
    const int16_t kept_resumed = state.resumed, kept_xm = state.opt_x_margin,
                  kept_ym = state.opt_y_margin, kept_lock = state.opt_mode_lock;
    state.resumed = state.opt_x_margin = state.opt_y_margin = state.opt_mode_lock = 1;
    hide_pointer();
    // The viewed picture stays the current file: its name and type come
    // back after the overlay's view_file has named the overlay there.
    char viewed[kPathBuf];
    std::snprintf(viewed, sizeof viewed, "%s", state.filespec);
    const int16_t viewed_type = state.file_type;
    // The mode stays: + and - step on from the entry in use, not from the
    // one the overlay's mode choice named.
    const ModeEntry* viewed_mode = state.mode_entry;
    r = view_file(path, kStageShow, 0);
    std::snprintf(state.filespec, kPathBuf, "%s", viewed);
    state.file_type = viewed_type;
    state.mode_entry = viewed_mode;
    if (r >= 0 && r != kEscape) {
      // The screen now holds a composite picture: the whole screen, from its
      // top left corner, as after /L. The writers read that rectangle back;
      // with the viewed picture's margins kept it would run past the screen.
      state.image_height = state.shown_virtual_rows = state.screen_height;
      state.image_width = state.shown_width = state.screen_width;
      kept_x = kept_y = 0;
      r = 0;
    }
    state.opt_x_margin = kept_xm;
    state.opt_y_margin = kept_ym;
    state.opt_mode_lock = kept_lock;
    state.resumed = kept_resumed ? kept_resumed : 0;
  }
  state.margin_x = kept_x;
  state.margin_y = kept_y;
  return r;
}

// Shows the help box and returns the key that closed it (0 for an extended
// key, whose scan code is still to be read).
int16_t help_box() {
  hide_pointer();
  int longest = 0;
  for (const char* line : kHelpLines) longest = std::max<int>(longest, int(std::strlen(line)));
  const int16_t box = open_box(state.message_row, 0, state.message_row + 26, longest);
  if (!box) return 13;
  for (int i = 0; i < kHelpCount; ++i) {
    const bool wide = desc->pixel_bytes != 1;
    if (wide && !(i == 0 || i == 2 || i == 7 || i == 14 || i == 15 || i == 19 || i == 23 || i == 24))
      continue;
    if (i == 7 && state.file_type != kTga) continue;
    draw_text(state.message_row + i, 0, state.text_colour, kHelpLines[i]);
  }
  show_pointer();
  poll_state.help_shown = 1;
  const int16_t key = poll_key(kPollWait);
  poll_state.help_shown = 0;
  hide_pointer();
  close_box(box);
  show_pointer();
  return key;
}

// The writer keys: each runs its writer on a copy of out_base (the writer
// turns it into the output path). False for a key that is no writer's.
bool run_writer(const Viewer& v, int16_t key, int16_t& result) {
  const WriterKey* w = find_writer_key(key);
  if (!w) return false;
  view_flags.writer_ran = 1;
  hide_pointer();
  char path[kPathBuf];
  std::snprintf(path, sizeof path, "%s", v.out_base);
  result = w->run(path, w->interlace, w->variant);
  ++state.files_written;
  return true;
}

// E: an uncompressed copy of the run-length Targa file being shown. The
// Targa decoder writes it, taking the base of the copy's name from
// info_text; the picture on the screen stays as it is.
int16_t expand_command(const Viewer& v) {
  hide_pointer();
  view_flags.expand_in_progress = 1;
  view_flags.expand_written = 0;
  std::snprintf(picture.info_text, sizeof picture.info_text, "%s", v.out_base);
  const int16_t r = view_file(v.name, kStageShow, 0);
  view_flags.expand_in_progress = 0;
  if (r < 0 || r == kEscape) return r;
  // Once written, E has nothing more to do for this picture.
  if (view_flags.expand_written) {
    view_flags.targa_rle = 0;
    ++state.files_written;
  }
  return r;
}

enum class Step { next, leave, escape, value };

// Runs the command of `key` (scan code already read for extended keys).
// Returns Step::value with `out` set when the viewer must return at once.
Step run_command(Viewer& v, int16_t key, uint8_t scan, int16_t& out) {
  if (key == 0) {
    if (scan == kScanAltF) name_box(v);
    if (scan == kScanAltX) delete_command(v);
    if (scan >= kScanF1 && scan <= kScanF10) {
      hide_pointer();
      // The palette commands load the tables they change even when no
      // decoder raised palette_pending (a screen resumed with /C).
      palette_pending = 1;
      adjust_palette(scan);
      show_pointer();
    }
    if (scan == kScanUp || scan == kScanPgUp || scan == kScanDown || scan == kScanPgDn)
      scroll_key(v, scan);
    if (scan == kScanAltF10) restore_palette();
    if (scan == kScanAltF || scan == kScanAltX || (scan >= kScanF1 && scan <= kScanF10) ||
        scan == kScanUp || scan == kScanPgUp || scan == kScanDown || scan == kScanPgDn ||
        scan == kScanAltF10) {
      if (scan != kScanAltX) v.result = 0;
    }
    return Step::next;
  }
  int16_t r = 0;
  bool ran = true;
  // On a resumed screen (/C, /L) the picture was not decoded by this run and
  // its mode was not set by it: showing it again in another size or mode
  // would decode over that screen in a geometry it does not have. The size
  // and mode keys do nothing there.
  if (state.resumed && (key == '+' || key == '-' || key == '1' || key == '2')) return Step::next;
  switch (key) {
    case '+':
    case '-':
      v.reshown = true;
      r = view_file(v.name, key == '+' ? kStageUp : kStageDown, 0);
      if (r < 0 || r == kEscape) {
        out = r;
        return Step::value;
      }
      v.max_scroll = largest_scroll();
      break;
    case '1':
    case '2':
      if (key == '2' && state.screen_width / 2 >= v.picture_width) {
        state.double_size = 1;
      } else if (state.double_size) {
        state.double_size = 0;
      } else {
        ran = false;
        break;
      }
      state.scroll_row = 0;
      v.reshown = true;
      r = view_file(v.name, kStageShow, 0);
      if (r < 0 || r == kEscape) {
        out = r;
        return Step::value;
      }
      break;
    case 'A':
      if (cycle_colours(0, 8) == kViewerAnimationStopped) {
        out = kViewerAnimationStopped;
        return Step::value;
      }
      break;
    case 'B':
      black_and_white();
      v.result = 0;
      break;
    case 'F':
      v.reshown = true;
      r = overlay_command();
      if (r < 0 || r == kEscape) {
        out = r;
        return Step::value;
      }
      break;
    case 'V':
      invert_palette();
      break;
    case 'E':
      if (state.file_type != kTga || !view_flags.targa_rle) {
        ran = false;
        break;
      }
      r = expand_command(v);
      if (r < 0 || r == kEscape) {
        out = r;
        return Step::value;
      }
      break;
    default:
      if (!run_writer(v, key, r)) ran = false;
      break;
  }
  if (ran && key != 'B') v.result = r;
  return Step::next;
}

void leave() {
  close_all_boxes();
  set_plane_access(0);
}

}  // namespace

int16_t viewer_commands(const char* name, int16_t picture_width) {
  Viewer v{};
  std::snprintf(v.name, sizeof v.name, "%s", name);
  v.picture_width = picture_width;
  close_all_boxes();
  v.max_scroll = largest_scroll();
  build_names(v);
  if (state.slideshow_active) return kViewerSlideshow;
  state.scroll_row = 0;
  state.message_row = 0;
  show_pointer();
  v.result = kViewerEnter;
  int16_t key = poll_key(kPollWait);
  for (;;) {
    if (key == 13) break;
    if (key == 27) return kViewerEscape;
    if (mouse_info.mouse_present) {
      show_pointer();
      if (poll_state.clicked && (mouse_info.buttons & 1)) break;
      if (poll_state.clicked && (mouse_info.buttons & 2)) key = '/';
    }
    if (box_table.boxes_open) close_all_boxes();
    state.message_row = state.char_height
                            ? int16_t(state.scroll_row / state.char_height +
                                      (state.scroll_row % state.char_height ? 1 : 0))
                            : 0;
    uint8_t scan = 0;
    if (key == 0) scan = uint8_t(key_read() >> 8);
    if (key == '/' || key == '?') {
      // A command key pressed in the help box is carried out at once.
      key = help_box();
      if (key == 13 || key == 27) {
        key = poll_key(kPollWait);
        continue;
      }
      continue;
    }
    int16_t out = 0;
    if (run_command(v, key, scan, out) == Step::value) return out;
    // Between the images of a multi-image GIF (/W) the decoder that called
    // the viewer still reads through these buffers and the open file: they
    // stay. A command that showed the picture again released them itself.
    if (!view_flags.decoding)
      release_resources(kReleaseDecode | kReleaseLzw | kReleaseAux | kReleaseFile | kReleasePreload);
    if (v.result == kEscape) v.result = 0;
    if (v.result == 0) show_pointer();
    if (key == 0 && scan == kScanAltEnter) {
      v.result = kViewerPrevious;
      break;
    }
    key = poll_key(kPollWait);
  }
  leave();
  // 13 tells a decoder waiting under /W that no command ran and that it may
  // read on; after a command that showed a picture its buffers are gone.
  if (view_flags.decoding && v.reshown && v.result == kViewerEnter) return 0;
  return v.result;
}
