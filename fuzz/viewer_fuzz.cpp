// libFuzzer target: the viewing flow past the decoder. A fuzzed GIF is shown
// with view_file and the viewer command loop is driven by fuzzed keys; or a
// fuzzed resume record ("picdata") is read over a screen left in some mode
// and the viewer (/C) or another file (/L) works on it. A fresh emulated PC
// per input. Any crash, sanitizer report, endless loop or heap left in use is
// a finding.
//
// Input: byte 0 chooses the path (bits 0-1: view, view under /W, /C, /L),
// the options (bit 2 /E, bit 3 /D, bit 4 /A) and the mode on the screen
// before a resume (bits 5-7); byte 1 is the number of key bytes that follow;
// for the resume paths the next 102 bytes are the record; the rest is the
// GIF file (also offered to the F command as O.GIF).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "state/results.h"
#include "core/resume.h"
#include "state/state.h"
#include "core/single_file.h"
#include "core/view.h"
#include "core/viewer.h"
#include "decode/decoder.h"
#include "decode/gif.h"
#include "display/display.h"
#include "display/poll.h"
#include "display/boxes.h"
#include "machine/dos.h"
#include "machine/keyboard.h"
#include "machine/machine.h"
#include "platform/platform.h"

namespace {

std::filesystem::path dir;

// Keys a user presses in the viewer and its prompts: (scan << 8 | ASCII).
constexpr uint16_t kKeys[] = {
    0x1C0D, 0x011B, 0x0D2B, 0x0C2D, 0x352F, 0x353F, 0x0231, 0x0332, 0x1E41, 0x3042, 0x2146,
    0x2F56, 0x2247, 0x1749, 0x3249, 0x1559, 0x314E, 0x184F, 0x0B30, 0x0433, 0x0635, 0x0938,
    0x344E, 0x0E08, 0x2D00, 0x2100, 0x3B00, 0x3C00, 0x3D00, 0x3E00, 0x3F00, 0x4000, 0x4100,
    0x4200, 0x4300, 0x4400, 0x4800, 0x4900, 0x5000, 0x5100, 0x1C00, 0x7100, 0x2E43, 0x2044,
    0x1245, 0x3247, 0x1950, 0x1352, 0x1F53, 0x1454, 0x1655, 0x1157, 0x2C5A, 0x333C, 0x343E,
    0x2E2E, 0x3920, 0x2448, 0x264C, 0x1E61, 0x1F73, 0x2D58, 0x1A5B, 0x0F09,
};
constexpr size_t kKeyCount = sizeof kKeys / sizeof kKeys[0];

const uint8_t* keys = nullptr;
size_t key_count = 0, key_next = 0;
int idle_polls = 0, escapes = 0;
bool idle_said = false;
uint32_t last_draws = 0;

// The user: each fuzzed key when the program waits (at a blocking read, or
// after polling an empty keyboard without drawing); a key byte with bit 7
// set arrives at the very next check, during drawing too. When the keys run
// out, Escape until the run ends.
void answer_input(mach::InputCheck kind) {
  if (mach::kbd_count() != 0) return;
  if (mach::machine_draw_count() != last_draws) {
    last_draws = mach::machine_draw_count();
    idle_polls = 0;
  }
  // A loop that says it waits (the colour cycling does, between its steps)
  // gets the next key at its next look, whatever it drew meanwhile.
  if (kind == mach::InputCheck::idle) {
    idle_said = true;
    return;
  }
  const bool now = (key_next < key_count && (keys[key_next] & 0x80)) || idle_said;
  if (kind == mach::InputCheck::key_peek && !now && ++idle_polls < 50) return;
  if (kind != mach::InputCheck::key_read && kind != mach::InputCheck::key_peek) return;
  idle_polls = 0;
  idle_said = false;
  if (key_next < key_count) {
    mach::kbd_push(kKeys[(keys[key_next++] & 0x7F) % kKeyCount]);
  } else {
    // A program that never takes Escape as the end would spin here forever.
    if (++escapes > 10000) std::abort();
    mach::kbd_push(0x011B);
  }
}

void write_file(const char* name, const uint8_t* data, size_t size) {
  if (FILE* f = std::fopen((dir / name).c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
}

// The mode left on the screen by an earlier run, before a resume.
void screen_before_resume(int choice) {
  static const uint16_t kModes[8] = {0x03, 0x13, 0x12, 0x2E, 0x10, 0x30, 0x29, 0x13};
  const uint16_t mode = kModes[choice & 7];
  state.use_256 = (mode == 0x13 || mode == 0x2E || mode == 0x30) ? 1 : 0;
  set_video_mode(mode, 0, 0, 0);
}

void start_run(uint8_t options) {
  mach::machine_init(mach::MachineConfig{});
  mach::host_hooks().input_check = answer_input;
  mach::dos_mount('C', dir.string());
  mach::dos_set_drive(2);
  reset_program_state();
  reset_display_state();
  reset_boxes();
  work_buffers = WorkBuffers{};
  view_flags = ViewFlags{};
  viewer_state = ViewerState{};
  viewing_calls = {view_file, viewer_commands};
  poll_state = PollState{};
  picture = PictureFields{};
  install_gif_text_renderer();
  detect_adapter();
  state.opt_ega = (options >> 2) & 1;
  state.opt_default_dir = (options >> 3) & 1;
  state.opt_auto_mode = (options >> 4) & 1;
  std::snprintf(state.spec_dir, kPathBuf, "C:\\");
  init_mode_state();
  if (state.opt_ega || !state.vga_present) state.use_256 = 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (dir.empty()) {
    dir = std::filesystem::temp_directory_path() / ("dornel_viewer_fuzz_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
  }
  if (size < 2) return 0;
  const uint8_t options = data[0];
  const int path = options & 3;
  key_count = std::min<size_t>(data[1], size - 2);
  keys = data + 2;
  key_next = 0;
  idle_polls = escapes = 0;
  idle_said = false;
  last_draws = 0;
  size_t at = 2 + key_count;
  std::error_code ec;
  std::filesystem::remove(dir / "PICDATA", ec);
  if (path >= 2) {
    const size_t record = std::min<size_t>(kResumeSize, size - at);
    write_file("PICDATA", data + at, record);
    at += record;
  }
  write_file("F.GIF", data + at, size - at);
  write_file("O.GIF", data + at, size - at);

  start_run(options);
  const uint32_t heap_at_start = heap_free();
  state.scratch_buffer = static_cast<uint8_t*>(allocate(kScratchSize));
  std::snprintf(state.filespec, kPathBuf, "C:\\F.GIF");
  if (path <= 1) {
    state.opt_wait_multi = path;
    view_single(state.filespec);
  } else {
    screen_before_resume(options >> 5);
    if (read_resume_file() == 3) {
      if (path == 2) {
        viewer_commands(state.resume_name, state.image_width);
      } else {
        std::snprintf(state.filespec, kPathBuf, "C:\\F.GIF");
        view_single(state.filespec);
      }
    }
  }
  close_all_boxes();
  release_resources(0xFF);
  release(state.scratch_buffer);
  // Every buffer the flow took has been given back.
  if (heap_free() != heap_at_start) std::abort();
  return 0;
}
