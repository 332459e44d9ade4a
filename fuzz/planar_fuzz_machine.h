// The emulated PC the fuzz targets of decoders with planar pictures share: a VGA with its delivered
// configuration, drive C: on a temporary directory, a user who answers every
// wait with Enter. decode_file runs one decoder on one input: the header
// phase, then the pixel phase in the mode the header asks for (a planar
// picture in mode 12h, any other in mode 13h), to the screen or, for some
// inputs, into a memory image; now and then twice size or a small reader
// buffer, so refills fall everywhere.
#pragma once
#include <algorithm>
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
#include "display/mode_choice.h"
#include "display/palette.h"
#include "display/row_output.h"
#include "machine/dos.h"
#include "machine/keyboard.h"
#include "machine/machine.h"
#include "platform/platform.h"

namespace fuzzing {

inline std::filesystem::path& dir() {
  static std::filesystem::path d;
  return d;
}

// A user who presses Enter whenever the program waits for a key.
inline void answer_input(mach::InputCheck kind) {
  if (mach::kbd_count() != 0) return;
  if (kind == mach::InputCheck::key_read) mach::kbd_push(0x1C0D);
}

inline void start_machine() {
  dir() = std::filesystem::temp_directory_path() / ("dornel_planar_fuzz_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir());
  std::atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(dir(), ec);
  });
  mach::machine_init(mach::MachineConfig{});
  mach::host_hooks().input_check = answer_input;
  mach::dos_mount('C', dir().string());
  mach::dos_set_drive(2);
  reset_program_state();
  reset_display_state();
  detect_adapter();
  init_mode_state();
}

// The screen of a planar picture (mode 12h) or of any other (mode 13h), the
// picture centred as the viewing flow centres it.
inline void screen(bool planar) {
  // The mode is set when it changes (setting it clears display memory, the
  // slowest step of a run); what a picture leaves on the screen stays.
  static int mode = -1;
  const int wanted = planar ? 0x12 : 0x13;
  if (mode != wanted) {
    state.use_256 = planar ? 0 : 1;
    set_video_mode(uint16_t(wanted), 0, 0, 0);
    mode = wanted;
  }
  if (planar) {
    state.use_256 = 0;
    state.screen_width = 640;
    state.screen_height = 480;
    state.bytes_per_line = 80;
    state.virtual_rows = 819;
  } else {
    state.use_256 = 1;
    state.screen_width = 320;
    state.screen_height = 200;
    state.bytes_per_line = 320;
    state.virtual_rows = 200;
  }
  state.memory_units = 1;
  state.pixel_bytes = 1;
  display.packed_16 = 0;
  const int16_t w = std::max<int16_t>(state.image_width, 0), h = std::max<int16_t>(state.image_height, 0);
  state.shown_width = std::min(w, state.screen_width);
  state.shown_height = std::min(h, state.screen_height);
  state.margin_x = w < state.screen_width ? int16_t((state.screen_width - w) / 2) : 0;
  state.margin_y = h < state.screen_height ? int16_t((state.screen_height - h) / 2) : 0;
  if (planar) state.margin_x = int16_t(state.margin_x & ~7);
  for (int i = 0; i < 256; ++i) remap_table[i] = uint8_t(i);
}

inline void decode_file(const uint8_t* data, size_t size, const char* name, DecodeFn decode) {
  static bool started = false;
  static std::vector<uint8_t> scratch(kScratchSize), read_buffer(32767);
  if (!started) {
    start_machine();
    started = true;
  }
  if (FILE* f = std::fopen((dir() / name).c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  state.scratch_buffer = scratch.data();
  std::snprintf(state.filespec, kPathBuf, "%s", name);
  state.use_256 = 1;
  display.temp_16_colour = 0;
  state.double_size = 0;
  state.decode_to_memory = 0;
  picture = PictureFields{};
  palette_pending = has_palette = 0;
  work_buffers.picture_file = open_file(name, 0);
  reader.read_buffer = read_buffer.data();
  reader.read_buffer_size = uint16_t(size % 7 == 3 ? 61 : read_buffer.size());
  reader.read_count = 0;
  if (decode(0, 0, 0) >= 0) {
    screen(picture.planar_picture != 0);
    uint16_t segment = kVideoWindow;
    if (size % 3 == 1) {
      const uint32_t bytes = uint32_t(uint16_t(state.shown_width)) * uint16_t(state.shown_height) + 16;
      if (bytes / 16 <= dos_largest_free()) segment = dos_alloc(uint16_t(bytes / 16));
      if (segment == 0) segment = kVideoWindow;
    }
    state.decode_to_memory = segment != kVideoWindow;
    if (state.decode_to_memory) {
      state.virtual_rows = state.screen_height;
    } else if (size % 5 == 2 && state.image_width <= state.screen_width / 2 &&
               state.image_height <= state.screen_height / 2) {
      state.double_size = 1;
    }
    decode(1, segment, state.decode_to_memory);
    if (segment != kVideoWindow) dos_free(segment);
  }
  set_plane_access(0);
  state.decode_to_memory = 0;
  state.double_size = 0;
  release_resources(kReleaseFile);
}

}  // namespace fuzzing
