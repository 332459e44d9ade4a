// Setting the video mode and bringing the display bookkeeping in line.
#include "core/state.h"
#include "display/display.h"
#include "platform/platform.h"

namespace {
constexpr uint16_t kSeqIndex = 0x3C4, kGcIndex = 0x3CE, kCrtcIndex = 0x3D4;

void or_register(uint16_t port, uint8_t index, uint8_t bits) {
  port_write_index(port, index, uint8_t(port_read_index(port, index) | bits));
}

// Register fixes some chips need after the BIOS has set a mode.
void chip_fixups(uint16_t ax) {
  switch (state.chipset_id) {
    case 23:  // S3: unlock, then enable the extended memory and banking
      port_write_index(kCrtcIndex, 0x38, 0x48);
      or_register(kCrtcIndex, 0x32, 0x40);
      or_register(kCrtcIndex, 0x31, 0x01);
      break;
    case 24:  // NCR
      or_register(kSeqIndex, 0x05, 0x01);
      or_register(kSeqIndex, 0x1E, 0x18);
      break;
    case 26:  // QVISION, graphics modes only
      if (ax != 3) {
        port_write_index(kGcIndex, 0x0F, uint8_t((port_read_index(kGcIndex, 0x0F) & 0xF8) | 5));
        port_write_index(kGcIndex, 0x06, uint8_t(port_read_index(kGcIndex, 0x06) & 0xF3));
      }
      break;
    default:
      break;
  }
}

void set_graphics_bookkeeping(uint16_t ax) {
  state.graphics_active = 1;
  if (state.use_256 && ax == 0x13) {
    state.char_height = bios_char_height();
    display.text_font = bios_vector(0x43);
  } else {
    state.char_height = 16;
    display.text_font = kBuiltinFont;
  }
  display.linear_memory = ((state.use_256 && display.temp_16_colour == 0) || display.packed_16) ? 1 : 0;
  if (state.mode256_index > 0 || state.mode16_index > 1) {
    display.current_bank = 0;
    display.selected_bank = 99;  // none: the first selection programs the chip
  } else {
    display.selected_bank = 0;
  }
  display.plane_access = 0;
}
}  // namespace

int16_t set_video_mode(uint16_t ax, uint16_t bx, uint16_t cx, uint16_t dx) {
  if (ax == 8514) return -8;  // the 8514/A adapter interface is not present
  BiosRegs r{};
  r.ax = ax;
  r.bx = bx;
  r.cx = cx;
  r.dx = dx;
  video_bios(r);
  chip_fixups(ax);
  if (ax == 3) {
    state.graphics_active = 0;
    state.screen_height = 400;
    state.screen_width = 640;
    state.bytes_per_line = 640;
    state.pixel_bytes = 1;
  } else {
    set_graphics_bookkeeping(ax);
  }
  if (mouse_info.mouse_present && !display.ai_open) {
    mouse_set_limits(state.screen_width - 1, state.screen_height - 1);
  }
  return 0;
}
