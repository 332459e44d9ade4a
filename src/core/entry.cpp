// The program's entry: shared state, command line, adapter test, run modes
// and the end of the run.
#include "core/entry.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "state/options.h"
#include "state/results.h"
#include "core/resume.h"
#include "state/state.h"
#include "core/single_file.h"
#include "core/view.h"
#include "core/viewer.h"
#include "decode/gif.h"
#include "display/display.h"
#include "display/messages.h"
#include "display/pointer.h"
#include "encode/pcx_writer.h"
#include "menu/menu.h"
#include "menu/tree.h"
#include "platform/platform.h"
#include "slides/slides.h"

const char* const kUsageLines[22] = {
    "DORNEL has 3 modes of operation from the DOS command line:",
    "   Menu:           dornex [[path\\]filespec] [options]",
    "   Single File:    dornex [path\\]filename[.ext] [options]",
    "   Slideshow:      dornex /@[path\\]slidefile[.ext]",
    "The Menu mode is selected if you just enter DORNEL.  The entries inside [] are",
    "optional, and path specifies drive/directory. The default extensions are GIF",
    "for a single file (can include wildcards),  and SLD for  the  slidefile.",
    "Slidefile is an ASCII command file for the Slideshow, where the pictures are",
    "shown in the order listed and you can spec delay, resolution,  and animation",
    "for each picture. ESC ends the slideshow, and Spacebar pauses.",
    "Options: the following can be entered in any order with a space between them.",
    "   /a specs auto resulution.     /b beeps after decoding the image.",
    "   /d saves to default directory.      /e uses 16 color (EGA) mode.",
    "   /h lists hidden files in Menu; great for R or X rated pictures.",
    "   /l doesn't set the video mode for a Single File; great for multi images.",
    "   /mN locks DORNEL in resolution mode N; see CONFIG.DOC for details on N.",
    "   /o doesn't check for EGA/VGA. /p inhibits swapping GIF bkgnd color.",
    "   /r returns to calling program leaving picture on the screen.",
    "   /w waits for a keypress between images in a multi-image GIF.",
    "   /xN & /yM spec a left and top (x & y) margin for pictures.",
    "   /v tells DORNEL to ignore VESA information.",
    "   /z inhibits printing the filename as a picture is displayed.",
};

namespace {
constexpr int kUsageCount = 22;
uint16_t pointer_block = 0;  // DOS block for the graphics pointer's saved bytes

void copy_bounded(char* dst, const char* src, size_t size = kPathBuf) {
  std::snprintf(dst, size, "%s", src);
}

void append_bounded(char* dst, const char* src, size_t size = kPathBuf) {
  const size_t n = std::strlen(dst);
  if (n < size) std::snprintf(dst + n, size - n, "%s", src);
}

// The decimal number at the start of `text` (0 when it has no digits).
int leading_number(const char* text) {
  int v = 0;
  for (const char* p = text; *p >= '0' && *p <= '9' && v < 10000; ++p) v = v * 10 + (*p - '0');
  return v;
}

char current_drive_letter() { return char('A' + current_drive()); }

// The current drive, ":\", its current directory and a trailing backslash.
void current_directory_spec(char* out) {
  char cwd[kPathBuf];
  ::current_directory(0, cwd, sizeof cwd);
  std::snprintf(out, kPathBuf, "%c:\\%.70s", current_drive_letter(), cwd);
  const size_t n = std::strlen(out);
  if (out[n - 1] != '\\') append_bounded(out, "\\");
}

bool any_file_matches(const char* pattern) {
  FindData f;
  return find_first(pattern, kAttrHidden | kAttrSystem, f) == 0;
}

// /M N: lock resolution mode N. Numbers outside 1..50 name no mode of the
// tables and leave the option out.
void option_mode_lock(const char* rest) {
  const int v = (*rest ? leading_number(rest) : 0) - 1;
  if (v < 0 || v >= 50) return;
  ++state.opt_mode_lock;
  state.use_256 = 1;
  state.mode_lock_class = 0;
  state.mode256_index = int16_t(v);
  if (v < 10) state.mode_lock_class = 1;
  if (v >= 10 && v < 20) {
    state.use_256 = 0;
    state.mode16_index = int16_t(v - 10);
  }
  if (v >= 20) state.mode_lock_class = int16_t(v / 10);
}

// A file argument (a name, a pattern or a directory). Ends the program when
// the resulting file spec is too long.
int16_t file_argument(const char* arg, int16_t run_mode) {
  char temp_dir[kPathBuf];
  char work[kPathBuf];
  split_spec(arg, temp_dir);
  if (std::strchr(temp_dir, ':')) {
    copy_bounded(state.spec_dir, temp_dir);
  } else {
    std::snprintf(state.spec_dir, kPathBuf, "%c:%.76s", current_drive_letter(), temp_dir);
  }
  if (std::strlen(state.filespec) > size_t(kFilespecMax)) {
    print_line(kFilespecTooLong);
    exit_program(255);
  }
  copy_bounded(work, state.filespec);
  if (!std::strchr(state.spec_name, '.')) append_bounded(work, ".GIF");
  if (!any_file_matches(work) || state.spec_name[0] == '*') {
    run_mode = kRunMenu;
    if (std::strcmp(state.spec_name, "*") == 0) {
      copy_bounded(state.spec_name, "*.*");
    } else if (!std::strchr(state.spec_name, '.') && !std::strchr(state.spec_name, '*')) {
      // A name without a dot or a star names a directory: list all its files.
      append_bounded(state.spec_dir, state.spec_name);
      append_bounded(state.spec_dir, "\\");
      copy_bounded(state.spec_name, "*.*");
    }
    std::snprintf(work, kPathBuf, "%s%s", state.spec_dir, state.spec_name);
  } else {
    run_mode = std::strchr(state.spec_name, '*') ? kRunMenu : kRunSingle;
  }
  copy_bounded(state.filespec, work);
  return run_mode;
}
}  // namespace

int16_t parse_options(int argc, char** argv) {
  split_spec(argv[0], state.program_dir);
  state.spec_dir[0] = 0;
  copy_bounded(state.filespec, "*.*");
  copy_bounded(state.spec_name, "*.*");  // not the program's own name
  int16_t run_mode = kRunMenu;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (arg[0] != '/') {
      run_mode = file_argument(arg, run_mode);
      continue;
    }
    const char letter = arg[1];
    const char* rest = letter ? arg + 2 : arg + 1;
    switch (letter) {
      case '?': show_help_screen(kUsageLines, kUsageCount, true); break;
      case '@':
        if (std::strlen(rest) > size_t(kFilespecMax)) {
          print_line(kFilespecTooLong);
          exit_program(255);
        }
        copy_bounded(state.filespec, rest);
        run_mode = kRunSlideshow;
        break;
      case 'A': ++state.opt_auto_mode; break;
      case 'B': ++state.opt_beep; break;
      case 'C': {
        const int16_t r = read_resume_file();
        state.opt_return = 0;
        return r;  // later arguments are not read
      }
      case 'D': ++state.opt_default_dir; break;
      case 'E': ++state.opt_ega; break;
      case 'H': ++state.opt_hidden; break;
      case 'L': {
        const int16_t r = read_resume_file();
        if (r < 0) return r;
        run_mode = kRunSingle;
        break;
      }
      case 'M': option_mode_lock(rest); break;
      case 'P': ++state.opt_no_bg_swap; break;
      case 'R': ++state.opt_return; break;
      case 'S':
        // Without a file name to save to, /S is left out.
        if (i + 1 >= argc) break;
        ++state.opt_save_pcx;
        copy_bounded(state.save_pcx_name, argv[++i]);
        run_mode = read_resume_file();
        state.opt_return = 0;
        break;
      case 'W': ++state.opt_wait_multi; break;
      case 'X':
        ++state.opt_x_margin;
        state.margin_x = int16_t(leading_number(rest));
        break;
      case 'Y':
        ++state.opt_y_margin;
        state.margin_y = int16_t(leading_number(rest));
        break;
      case 'Z': ++state.opt_no_name; break;
      default: break;  // other letters (O and V act in the pre-scan) and other characters
    }
  }
  if (!state.spec_dir[0]) current_directory_spec(state.spec_dir);
  if (state.opt_return) run_mode = kRunSingle;
  return run_mode;
}

namespace {
void upper_case_arguments(int argc, char** argv) {
  for (int i = 0; i < argc; ++i) {
    for (char* p = argv[i]; *p; ++p) *p = char(std::toupper(uint8_t(*p)));
  }
}

void pre_scan(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "/V") == 0) ++state.opt_ignore_vesa;
    if (std::strcmp(argv[i], "/O") == 0) state.check_adapter = 0;
  }
}

void set_up_mouse() {
  mouse_reset();
  mouse_set_handler();
  mouse_set_limits(639, 399);  // the text screen, as the text mode describes it
  if (mouse_info.mouse_present) pointer_block = dos_alloc(32);
  install_pointer_routines(pointer_block);  // the graphics pointer and text cell marking
}

// The run mode chosen by the command line.
int16_t run(int16_t run_mode) {
  switch (run_mode) {
    case kRunSingle:
      return view_single(state.filespec);
    case kRunResume:
      if (state.opt_save_pcx) return write_pcx_resumed(state.save_pcx_name);
      return viewer_commands(state.resume_name, state.image_width);
    case kRunMenu:
      return file_menu(state.filespec);
    case kRunSlideshow:
      return run_slide_file(state.filespec);
    default:
      return run_mode;
  }
}

[[noreturn]] void end_run(int16_t result, const char* name) {
  if (result < 0) {
    show_result_message(result, name);
    exit_program(1);
  }
  char banner[81];
  std::snprintf(banner, sizeof banner, "DORNEL ver %s, A Picture File Viewer for EGA/VGA/SuperVGA",
                kVersion);
  print_line(banner);
  exit_program(0);
}
}  // namespace

int dornel_main(int argc, char** argv) {
  viewing_calls = {view_file, viewer_commands};
  reset_program_state();
  reset_display_state();
  work_buffers = WorkBuffers{};
  state.row_capacity = row_buffer_bytes();
  state.scratch_buffer = static_cast<uint8_t*>(allocate(state.row_capacity));
  if (!state.scratch_buffer) end_run(kNoMemory, "");
  install_break_handlers();
  install_gif_text_renderer();
  upper_case_arguments(argc, argv);
  pre_scan(argc, argv);
  detect_adapter();
  state.mode_lock_class = 0;
  const int16_t run_mode = parse_options(argc, argv);
  if (run_mode < 0) end_run(run_mode, "picdata");
  init_mode_state();
  if (state.opt_ega || !state.vga_present) state.use_256 = 0;
  if (!state.opt_return) {
    set_up_mouse();
    if (run_mode == kRunMenu) scan_drives();
  }
  const int16_t result = run(run_mode);
  if (state.opt_return) {
    if (result < 0) {
      show_result_message(result, state.filespec);
    } else {
      write_resume_file();
    }
    exit_program(result);
  }
  set_video_mode(3, 0, 0, 0);
  mouse_reset();
  if (pointer_block) dos_free(pointer_block);
  end_run(result, state.filespec);
}
