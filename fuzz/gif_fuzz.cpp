// libFuzzer target: the GIF decoder's header and pixel phases on arbitrary
// bytes, against the emulated PC in mode 13h. Any crash, sanitizer report or
// endless loop is a finding.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "state/state.h"
#include "decode/decoder.h"
#include "decode/gif.h"
#include "decode/lzw.h"
#include "display/display.h"
#include "machine/dos.h"
#include "machine/keyboard.h"
#include "machine/machine.h"
#include "platform/platform.h"

namespace {

std::filesystem::path dir;
std::vector<uint8_t> scratch(kScratchSize), lzw(kLzwBlockSize), read_buffer(4096);

// A user who presses Enter whenever the decoder waits for a key: at a
// blocking read, or when it keeps polling an empty keyboard (a wait loop; a
// decoder draws a row between its polls, so polls with nothing drawn mean
// waiting).
int idle_polls = 0;
uint32_t last_draws = 0;
void answer_input(mach::InputCheck kind) {
  if (mach::kbd_count() != 0) return;
  if (mach::machine_draw_count() != last_draws) {
    last_draws = mach::machine_draw_count();
    idle_polls = 0;
  }
  if (kind == mach::InputCheck::key_peek && ++idle_polls < 50) return;
  if (kind == mach::InputCheck::key_read || kind == mach::InputCheck::key_peek) {
    idle_polls = 0;
    mach::kbd_push(0x1C0D);
  }
}

// A host that keeps the picture for a PNG: it takes every pixel of the rows
// handed to it, so that a row handed from beyond its buffer is a finding.
volatile uint8_t taken;
void take_row(int, int, int, int, const uint8_t* rgb, int count) {
  for (int i = 0; i < 3 * count; ++i) taken = uint8_t(taken + rgb[i]);
}
void take_area(mach::PictureArea, int, int, int, int, int, int) {}

void start_machine() {
  dir = std::filesystem::temp_directory_path() / ("dornel_gif_fuzz_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::atexit([] {  // the fuzzer ends with exit(): leave nothing in the temporary folder
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  });
  mach::machine_init(mach::MachineConfig{});
  mach::host_hooks().input_check = answer_input;
  mach::host_hooks().picture_row = take_row;
  mach::host_hooks().picture_area = take_area;
  mach::dos_mount('C', dir.string());
  mach::dos_set_drive(2);
  reset_program_state();
  reset_display_state();
  install_gif_text_renderer();
  state.use_256 = 1;
  set_video_mode(0x13, 0, 0, 0);
}

void screen_state() {
  state.scratch_buffer = scratch.data();
  state.use_256 = 1;
  state.screen_width = 320;
  state.screen_height = 200;
  state.bytes_per_line = 320;
  state.virtual_rows = 200;
  state.pixel_bytes = 1;
  state.display_pending = 0;
  state.margin_x = state.margin_y = 0;
  state.char_height = 16;
  display.text_font = kBuiltinFont;
  for (int i = 0; i < 256; ++i) remap_table[i] = remap_saved[i] = uint8_t(i);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool started = false;
  if (!started) {
    start_machine();
    started = true;
  }
  if (FILE* f = std::fopen((dir / "F.GIF").c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  screen_state();
  work_buffers.lzw = lzw.data();
  work_buffers.picture_file = open_file("F.GIF", 0);
  picture = PictureFields{};
  reader.read_buffer = read_buffer.data();
  reader.read_buffer_size = uint16_t(read_buffer.size());
  reader.read_count = 0;
  // Small reads now and then, so refills fall everywhere in the stream.
  if (size > 0 && data[size - 1] == 0x5A) reader.read_buffer_size = 7;
  if (decode_gif(0, 0, 0) >= 0) {
    state.double_size = 0;
    decode_gif(1, kVideoWindow, 0);
  }
  release_resources(kReleaseFile | kReleaseAux);
  work_buffers.lzw = nullptr;
  return 0;
}
