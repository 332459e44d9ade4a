// The emulated PC the decoder fuzz targets draw into: mode 13h, drive C: on a
// temporary directory, and a user who presses Enter whenever a decoder waits
// for a key. One file of fuzz input is written as C:\F.<extension> and shown
// through a decoder's two phases.
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "state/state.h"
#include "decode/decoder.h"
#include "decode/lzw.h"
#include "display/display.h"
#include "display/mode_choice.h"
#include "machine/dos.h"
#include "machine/keyboard.h"
#include "machine/machine.h"
#include "platform/platform.h"

namespace fuzzpc {

inline std::filesystem::path dir;
inline std::vector<uint8_t> scratch(kScratchSize), lzw(kLzwBlockSize), read_buffer(4096);
inline int idle_polls = 0;
inline uint32_t last_draws = 0;

inline void answer_input(mach::InputCheck kind) {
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

inline void start_machine(const char* name) {
  dir = std::filesystem::temp_directory_path() / (std::string(name) + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  });
  mach::machine_init(mach::MachineConfig{});
  mach::host_hooks().input_check = answer_input;
  mach::dos_mount('C', dir.string());
  mach::dos_set_drive(2);
  reset_program_state();
  reset_display_state();
  state.use_256 = 1;
  set_video_mode(0x13, 0, 0, 0);
}

inline void screen_state() {
  state.scratch_buffer = scratch.data();
  state.use_256 = 1;
  state.screen_width = 320;
  state.screen_height = 200;
  state.bytes_per_line = 320;
  state.virtual_rows = 200;
  state.pixel_bytes = 1;
  state.display_pending = 0;
  state.double_size = 0;
  state.margin_x = state.margin_y = 0;
  state.opt_no_name = 1;
  row_source = &row_source_record;
  for (int i = 0; i < 256; ++i) remap_table[i] = remap_saved[i] = uint8_t(i);
}

// Both phases of `decode` on the input; the header's sizes are clipped to
// the screen as the viewing flow does.
inline void show(const uint8_t* data, size_t size, const char* file_name, DecodeFn decode) {
  if (FILE* f = std::fopen((dir / file_name).c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  screen_state();
  work_buffers.lzw = lzw.data();
  work_buffers.picture_file = open_file(file_name, 0);
  picture = PictureFields{};
  reader.read_buffer = read_buffer.data();
  reader.read_buffer_size = uint16_t(read_buffer.size());
  reader.read_count = 0;
  // Small reads now and then, so refills fall everywhere in the data.
  if (size > 0 && data[size - 1] == 0x5A) reader.read_buffer_size = 7;
  if (decode(0, 0, 0) >= 0) {
    state.shown_width = std::min<int16_t>(state.image_width, 320);
    state.shown_height = std::min<int16_t>(state.image_height, 200);
    decode(1, kVideoWindow, 0);
  }
  release_resources(kReleaseFile);
  work_buffers.lzw = nullptr;
}

}  // namespace fuzzpc
