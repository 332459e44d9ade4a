// Adapter detection and the start-up mode-choice state.
#include <cstring>

#include "state/state.h"
#include "display/display.h"
#include "display/vesa_probe.h"
#include "platform/platform.h"

DisplayState display;

void reset_display_state() { std::memset(&display, 0, sizeof display); }

namespace {
// Functionality/state (1B00h): AL = 1Bh, and byte 2 of the static table the
// answer points to has bit 2 or 3 set (modes 12h or 13h).
bool bios_reports_vga() {
  uint8_t area[64] = {};
  BiosRegs r{};
  r.ax = 0x1B00;
  r.buffer = area;
  video_bios(r);
  if ((r.ax & 0xFF) != 0x1B) return false;
  const uint16_t off = uint16_t(area[0] | area[1] << 8);
  const uint16_t seg = uint16_t(area[2] | area[3] << 8);
  return (far_peek(seg, uint16_t(off + 2)) & 0x0C) != 0;
}

// EGA information (AH=12h, BL=10h): BL comes back changed on an EGA or better.
bool bios_reports_ega() {
  BiosRegs r{};
  r.ax = 0x1200;
  r.bx = 0x0010;
  video_bios(r);
  return (r.bx & 0xFF) != 0x10;
}
}  // namespace

int16_t detect_adapter() {
  if (state.check_adapter) {
    if (bios_reports_vga()) {
      state.vga_present = 1;
    } else if (!bios_reports_ega()) {
      print_line(kNeedEgaMessage);
      exit_program(255);
    }
  } else if (entry_in_use(config_block.modes_256[0])) {
    state.vga_present = 1;
  }
  const int16_t probed = probe_vesa_modes();
  if (probed < 0) return probed;  // the configured tables stand
  lookup_chipset(config_block.chip_key);  // an unknown key leaves chipset_id 0 (GENERIC)
  display.memory_units = config_block.video_memory_64k & 0xFF;
  state.memory_units = int16_t(display.memory_units);
  if (state.chipset_id == 13) display.odd_bank_window = 1;  // TRI88BR
  if (entry_in_use(config_block.modes_hi[0])) display.hicolour_available = 1;
  return 0;
}

// The default index of each class is its last entry with at most 480 lines.
void init_mode_state() {
  display.max256_height = display.max16_height = 0;
  if (state.vga_present && !state.opt_mode_lock && !state.use_256) state.use_256 = 1;
  for (int i = 0; i < kModesPerTable; ++i) {
    const ModeEntry& e = config_block.modes_256[i];
    if (!entry_in_use(e)) continue;
    if (e.height > 200) display.tall_256_modes = 1;
    if (!state.opt_mode_lock && e.height <= 480) state.mode256_index = int16_t(i);
    if (e.height > display.max256_height) display.max256_height = int16_t(e.height);
  }
  for (int i = 0; i < kModesPerTable; ++i) {
    const ModeEntry& e = config_block.modes_16[i];
    if (!entry_in_use(e)) continue;
    if (!state.opt_mode_lock && e.height <= 480) state.mode16_index = int16_t(i);
    if (e.height > display.max16_height) display.max16_height = int16_t(e.height);
  }
}
