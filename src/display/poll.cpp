// Key and mouse polling: keys from the keyboard, clicks turned into keys by
// the zones of the screen they land on.
#include "display/poll.h"

#include <iterator>

#include "state/results.h"
#include "state/state.h"
#include "display/config.h"
#include "platform/platform.h"

PollState poll_state;

namespace {
constexpr int16_t kNothing = -1;  // a click on a spot that does nothing: keep waiting

// Scan codes pushed back for the caller to read as the second half of an
// extended key.
constexpr uint8_t kAltT = 0x14, kAltU = 0x16, kAltC = 0x2E, kAltM = 0x32, kAltD = 0x20,
                  kAltZ = 0x2C, kAltR = 0x13, kAltX = 0x2D, kAltF = 0x21, kAltS = 0x1F;
constexpr uint8_t kF1 = 0x3B, kF2 = 0x3C, kF3 = 0x3D, kF4 = 0x3E, kF5 = 0x3F, kF6 = 0x40,
                  kF7 = 0x41, kF8 = 0x42, kF9 = 0x43, kF10 = 0x44, kAltF9 = 0x70, kAltF10 = 0x71;
constexpr uint8_t kLeft = 0x4B, kRight = 0x4D, kPgUp = 0x49, kPgDn = 0x51;

int16_t push(uint8_t scan_code) {
  key_unget(scan_code);
  return 0;
}

int16_t upper(uint8_t c) { return (c >= 'a' && c <= 'z') ? int16_t(c - 'a' + 'A') : int16_t(c); }

enum class Act : uint8_t { push, give, lock, automatic, normal };

struct Zone {
  uint8_t row, first, last;  // columns inclusive
  Act act;
  int16_t value;
};

// The menu's help page: each label's key.
constexpr Zone kHelpZones[] = {
    {5, 0, 4, Act::push, kAltT},   {5, 26, 30, Act::push, kAltU},  {6, 0, 4, Act::push, kAltC},
    {6, 27, 31, Act::push, kAltM}, {7, 0, 4, Act::push, kAltD},    {7, 51, 55, Act::push, kAltZ},
    {8, 0, 4, Act::push, kAltR},   {9, 0, 4, Act::push, kAltX},    {14, 28, 29, Act::push, kF2},
    {15, 0, 1, Act::push, kF3},    {15, 48, 49, Act::push, kF4},   {16, 0, 1, Act::push, kF5},
    {16, 3, 4, Act::push, kF6},    {17, 0, 1, Act::push, kF7},     {18, 0, 1, Act::push, kF8},
    {19, 0, 1, Act::push, kF9},    {19, 48, 53, Act::push, kAltF9}, {20, 0, 1, Act::push, kF10},
};
// Rows of the help page with two labels, where a click between them does
// nothing; a click anywhere else off a label leaves the page (Enter).
constexpr uint8_t kHelpQuietRows[] = {5, 6, 7, 15, 16, 19};

// The menu screen's two key lines:
// "SPACE=Tag/UnTag ENTER=Show ESC=Quit F1=Help F2=Slides F3=Info F4=EGA/VGA  <-  ->"
// "F5/F6=+/-Res F7=Lock/Auto/Norm F8=Wait F9=Path AltF9=DIRS F10=ShowPath PgUp PgDn"
constexpr Zone kKeyLineZones[] = {
    {23, 0, 4, Act::give, ' '},       {23, 6, 8, Act::push, kAltT},    {23, 10, 14, Act::push, kAltU},
    {23, 16, 25, Act::give, 13},      {23, 27, 34, Act::give, 27},     {23, 36, 42, Act::push, kF1},
    {23, 44, 52, Act::push, kF2},     {23, 54, 60, Act::push, kF3},    {23, 62, 71, Act::push, kF4},
    {23, 74, 75, Act::push, kLeft},   {23, 78, 79, Act::push, kRight}, {24, 0, 1, Act::push, kF5},
    {24, 3, 4, Act::push, kF6},       {24, 13, 14, Act::push, kF7},    {24, 16, 19, Act::lock, 0},
    {24, 21, 24, Act::automatic, 0},  {24, 26, 29, Act::normal, 0},    {24, 31, 37, Act::push, kF8},
    {24, 39, 45, Act::push, kF9},     {24, 47, 56, Act::push, kAltF9}, {24, 58, 69, Act::push, kF10},
    {24, 71, 74, Act::push, kPgUp},   {24, 76, 79, Act::push, kPgDn},
};

const Zone* find_zone(const Zone* zones, int count, int row, int column) {
  for (int i = 0; i < count; ++i) {
    const Zone& z = zones[i];
    if (z.row == row && column >= z.first && column <= z.last) return &z;
  }
  return nullptr;
}

int16_t act(const Zone& z) {
  switch (z.act) {
    case Act::push: return push(uint8_t(z.value));
    case Act::give: return z.value;
    case Act::lock:
      ++state.opt_mode_lock;
      state.opt_auto_mode = 0;
      return kPollRedraw;
    case Act::automatic:
      state.opt_mode_lock = 0;
      ++state.opt_auto_mode;
      return kPollRedraw;
    case Act::normal:
      state.opt_mode_lock = 0;
      state.opt_auto_mode = 0;
      return kPollRedraw;
  }
  return kNothing;
}

// The viewer's help box in a graphics mode: its lines name the commands.
int16_t help_box_click(int row, int column, bool right) {
  if (right) return 27;
  if (column > 23 * desc->pixel_bytes) return kNothing;
  switch (row) {
    case 7:
      if (state.file_type == kTga) return 'E';
      break;
    case 14: return 'S';
    case 15: return 'T';
    case 19: return 'Z';
    case 23: return push(kAltF);
    case 24: return push(kAltX);
    default: break;
  }
  if (desc->pixel_bytes == 1) {
    // Commands offered for palette pictures only.
    static constexpr struct {
      uint8_t row;
      char key;
    } kPaletteRows[] = {{3, 'A'},  {4, 'B'},  {5, 'C'},  {6, 'D'},  {8, 'F'},  {9, 'G'},  {10, 'I'}, {11, 'M'},
                        {12, 'P'}, {13, 'R'}, {16, 'U'}, {17, 'V'}, {18, 'W'}, {20, '<'}, {21, '>'}};
    for (const auto& r : kPaletteRows) {
      if (r.row == row) return r.key;
    }
    if (row == 25) return push(kAltF10);
  }
  return 13;
}

int16_t help_page_click(int row, int column) {
  if (const Zone* z = find_zone(kHelpZones, int(std::size(kHelpZones)), row, column)) return act(*z);
  for (uint8_t quiet : kHelpQuietRows) {
    if (quiet == row) return kNothing;
  }
  return 13;
}

int16_t menu_click(int16_t kind, int row, int column) {
  if (row == 0) return push(column < 30 ? kF4 : kF9);
  if (row == 1) {
    if (kind == kPollDrives) return int16_t('A' + column / 3);
    const int d = column / 10;
    const ModeEntry* modes = state.use_256 ? config_block.modes_256 : config_block.modes_16;
    if (d >= kModesPerTable || !entry_in_use(modes[d])) return kPollEmptyMode;
    (state.use_256 ? state.mode256_index : state.mode16_index) = int16_t(d);
    return kPollRedraw;
  }
  if (row >= 2 && row <= 22) {
    return int16_t(kPollFileCell + poll_state.page_first + (row - 2) + 20 * (column / 20));
  }
  if (row == 24 && kind == kPollDrives && column <= 15) return push(kAltS);
  if (row == 23 || row == 24) {
    if (const Zone* z = find_zone(kKeyLineZones, int(std::size(kKeyLineZones)), row, column)) return act(*z);
    return kNothing;  // between the labels
  }
  return kPollNoZone;
}

int16_t click(int16_t kind, int row, int column, bool left, bool right) {
  if (left && right) return 27;
  if (kind == kPollCheck && right) return 27;
  if (state.graphics_active) {
    if (poll_state.help_shown) return help_box_click(row, column, right);
    return right ? 47 : 13;
  }
  if (right && (kind == kPollDrives || poll_state.help_shown)) return 27;
  if (poll_state.help_shown) return help_page_click(row, column);
  return menu_click(kind, row, column);
}

int16_t key_event(int16_t kind) {
  poll_state.clicked = 0;
  const uint16_t key = key_read();
  const uint8_t ascii = key & 0xFF, scan = key >> 8;
  if (kind == kPollWait || kind == kPollDrives) {
    if (ascii == 0) return push(scan);  // the caller reads the scan code next
    return upper(ascii);
  }
  if (state.slideshow_active) {
    if (ascii == ' ') {
      ++poll_state.slide_pause_key;
    } else {
      ++poll_state.slide_stop_key;
    }
  }
  // An extended key gives its scan code, which is not a character to upper-case.
  return ascii == 0 ? int16_t(scan) : upper(ascii);
}
}  // namespace

int16_t poll_key(int16_t kind) {
  for (;;) {
    if (key_available()) return key_event(kind);
    if (mouse_info.mouse_present) {
      const uint16_t m = mouse_state();
      const int column = m & 0x7F, row = (m >> 8) & 0x7F;
      const bool right = m & 0x80, left = m & 0x8000;
      if (!left && !right) {
        poll_state.button_latch = 0;
      } else if (!poll_state.button_latch) {
        poll_state.button_latch = 1;
        poll_state.clicked = 1;
        const int16_t r = click(kind, row, column, left, right);
        if (r != kNothing) return r;
      }
    }
    if (kind == kPollCheck) return 0;
    wait_idle();
  }
}
