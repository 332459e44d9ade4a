// Setting the video mode and bringing the display bookkeeping in line.
#include "state/results.h"
#include "state/state.h"
#include "display/display.h"
#include "display/pointer.h"
#include "platform/platform.h"

namespace {
constexpr uint16_t kMode8514 = 8514;  // reg_ax of the 8514/A entries (decimal)

// The 8514/A interface's parameter blocks: a length word (the bytes that
// follow), then the fields.
#pragma pack(push, 1)
struct TaskSizeBlock {
  uint16_t length;
  uint16_t bytes;  // set by the interface
  uint16_t reserved[2];
};
struct OpenBlock {
  uint16_t length;
  uint8_t flags, mode, result;  // result 0: opened
};
struct TaskStateBlock {
  uint16_t length;
  uint16_t segment;
};
struct CloseBlock {
  uint16_t length;
  uint16_t zero;
};
#pragma pack(pop)
static_assert(sizeof(TaskSizeBlock) == 8 && sizeof(OpenBlock) == 5 && sizeof(TaskStateBlock) == 4 &&
              sizeof(CloseBlock) == 4);

enum AiEntry : int { kAiOpen = 8, kAiQuerySize = 31, kAiClose = 34, kAiInit = 48 };

// Vector 7Fh is null without the interface; with it, AX=0105h answers with
// carry clear and its entry table in CX:DX (kept by the platform).
bool interface_present() {
  if (bios_vector(0x7F) == 0) return false;
  BiosRegs r{};
  r.ax = 0x0105;
  interface_8514(r);
  return !r.carry;
}

constexpr uint16_t kBiosData = 0x40, kBiosModeByte = 0x49;
constexpr uint8_t kModeNotSet = 0xFF;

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

int16_t open_8514(uint8_t mode) {
  install_null_handler();  // the adapter shows its own screen: no VGA pointer
  if (!interface_present()) return kNo8514;
  TaskSizeBlock size{6, 0, 0, 0};
  if (call_8514(kAiQuerySize, &size) != 0) return kNo8514;
  const uint16_t segment = dos_alloc(uint16_t(size.bytes / 16 + 1));
  if (segment == 0) return kNo8514;
  OpenBlock open{3, 0, mode, 0xFF};
  if (call_8514(kAiOpen, &open) != 0 || open.result != 0) {
    dos_free(segment);
    return kNo8514;
  }
  display.ai_task_segment = segment;
  TaskStateBlock task{2, segment};
  call_8514(kAiInit, &task);
  return 0;
}

void close_8514() {
  CloseBlock close{2, 0};
  call_8514(kAiClose, &close);
  if (display.ai_task_segment) dos_free(display.ai_task_segment);
  display.ai_task_segment = 0;
  display.ai_open = 0;
  install_pointer_handler();
}

int16_t set_video_mode(uint16_t ax, uint16_t bx, uint16_t cx, uint16_t dx) {
  if (display.ai_open) close_8514();
  if (ax == kMode8514) {
    if (open_8514(uint8_t(bx)) != 0) return kNo8514;
    const int16_t open = int16_t(bx + 1);
    state.graphics_active = display.linear_memory = display.ai_open = open;
    state.char_height = 16;
    display.text_font = kBuiltinFont;
    return 0;  // the mouse limits stay: the pointer is not drawn on the 8514/A
  }
  // A video BIOS that does not offer the mode (an EGA asked for 12h, too
  // little display memory for the entry) returns and changes nothing. Every
  // mode it sets writes its number into the BIOS data area, so a mark put
  // there first tells whether the mode took.
  const uint8_t kept_mode_byte = far_peek(kBiosData, kBiosModeByte);
  far_poke(kBiosData, kBiosModeByte, kModeNotSet);
  BiosRegs r{};
  r.ax = ax;
  r.bx = bx;
  r.cx = cx;
  r.dx = dx;
  video_bios(r);
  const bool took = far_peek(kBiosData, kBiosModeByte) != kModeNotSet;
  if (!took) far_poke(kBiosData, kBiosModeByte, kept_mode_byte);
  // Text mode is set at every end, whatever the adapter answers.
  if (!took && ax != 3) return kNotSupported;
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
