// The shared body of the decoder fuzz targets: arbitrary bytes as a picture
// file, the decoder's header phase and, when it succeeds, its pixel phase,
// against the emulated PC in mode 13h, drawing to the screen or into a
// memory block. Any crash, sanitizer report or endless loop is a finding.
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
#include "display/display.h"
#include "machine/dos.h"
#include "machine/machine.h"
#include "platform/platform.h"

namespace fuzz {

inline std::filesystem::path& dir() {
  static std::filesystem::path d;
  return d;
}

inline void remove_dir() {
  std::error_code ec;
  std::filesystem::remove_all(dir(), ec);
}

// The drive's folder is removed when the fuzzer exits, so runs leave nothing
// behind in the temporary directory.
inline void start_machine(const char* tag) {
  dir() = std::filesystem::temp_directory_path() / (std::string("dornel_") + tag + "_fuzz_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir());
  std::atexit(remove_dir);
  mach::machine_init(mach::MachineConfig{});
  mach::dos_mount('C', dir().string());
  mach::dos_set_drive(2);
  reset_program_state();
  reset_display_state();
  state.use_256 = 1;
  set_video_mode(0x13, 0, 0, 0);
}

inline void write_file(const char* name, const uint8_t* data, size_t size) {
  if (FILE* f = std::fopen((dir() / name).c_str(), "wb")) {
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
}

inline void remove_file(const char* name) {
  std::error_code ec;
  std::filesystem::remove(dir() / name, ec);
}

// Runs both phases of `decode` on the file `name` already written. The last
// byte of the input chooses the small read buffer (so refills fall anywhere)
// and the memory path.
inline void run_decoder(DecodeFn decode, const char* name, const uint8_t* data, size_t size) {
  static std::vector<uint8_t> scratch(kScratchSize), read_buffer(4096);
  static uint16_t block = 0;
  if (!block) block = dos_alloc(uint16_t((320 * 200 + 16) / 16));
  const uint8_t last = size ? data[size - 1] : 0;
  state.scratch_buffer = scratch.data();
  state.use_256 = 1;
  state.screen_width = 320;
  state.screen_height = 200;
  state.bytes_per_line = 320;
  state.virtual_rows = 200;
  state.pixel_bytes = 1;
  state.double_size = 0;
  state.margin_x = state.margin_y = 0;
  state.opt_no_name = 1;
  state.decode_to_memory = 0;
  for (int i = 0; i < 256; ++i) remap_table[i] = uint8_t(i);
  std::snprintf(state.filespec, kPathBuf, "%s", name);
  work_buffers.picture_file = open_file(name, 0);
  picture = PictureFields{};
  reader.read_buffer = read_buffer.data();
  reader.read_buffer_size = uint16_t((last & 0x0E) == 0x0E ? 7 : read_buffer.size());
  reader.read_count = 0;
  if (decode(0, 0, 0) >= 0) {
    state.shown_width = state.image_width < 0 ? 0 : std::min<int16_t>(state.image_width, 320);
    state.shown_height = state.image_height < 0 ? 0 : std::min<int16_t>(state.image_height, 200);
    if (last & 1) {
      state.decode_to_memory = 1;
      decode(1, block, 1);
      state.decode_to_memory = 0;
    } else {
      decode(1, kVideoWindow, 0);
    }
  }
  release_resources(kReleaseFile | kReleaseAux);
}

}  // namespace fuzz
