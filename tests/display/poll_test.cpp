// poll_key: keys, the click latch and the zones of the menu screen, its help
// page and the viewer's help box.
#include "display/poll.h"

#include "state/results.h"
#include "machine/keyboard.h"
#include "machine/mouse.h"
#include "unit/fixture.h"

namespace {

// Button masks for the emulated mouse, one bit per button: bit 0 is left, bit 1 is right, and
// kBoth sets both bits.
constexpr uint16_t kLeft = 1, kRight = 2, kBoth = 3;

// Each test starts from an empty PollState and a freshly reset mouse driver whose pointer is
// limited to x 0..639 and y 0..399. Tests that switch to graphics widen the y limit themselves.
class PollTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    // Dropping the previous test's poll state keeps its click latch, help flag and slideshow
    // counts from leaking into this one.
    poll_state = PollState{};
    mouse_reset();
    // Every test but the no-mouse one needs a driver. That test re-initialises the machine without
    // a mouse after this set-up has run.
    ASSERT_TRUE(mouse_info.mouse_present);
    mouse_set_limits(639, 399);
    // One byte a pixel is the default. The graphics cases set pixel_bytes per case because the
    // help box's width and some of its entries depend on it.
    image_desc.pixel_bytes = 1;
  }

  // Press (and keep down) `buttons` at text cell (row, column): driver units
  // are 8 a column, and 8 a row in text mode or 16 in graphics modes.
  static void press_at(int row, int column, uint16_t buttons) {
    // Example: row 23, column 6 in text mode gives x = 6 * 8 + 3 = 51 and y = 23 * 8 + 4 = 188. In
    // graphics mode, row 5, column 5 gives x = 43 and y = 5 * 16 + 8 = 88. The +3 and the half-row
    // offset put the pointer inside the cell rather than on its edge.
    const int row_units = state.graphics_active ? 16 : 8;
    // The buttons go to none first, so the later call changes them from none to `buttons`.
    mach::mouse_host_buttons(0);
    mach::mouse_host_move(column * 8 + 3, row * row_units + row_units / 2);
    // Rows past the text screen cannot be reached by moving (the driver keeps
    // the pointer on its 640 x 200 text screen): place the driver there.
    mach::mouse().y = int16_t(row * row_units + row_units / 2);
    mach::mouse_host_buttons(buttons);
    // A latch left set by the previous case would make poll_key ignore this press;
    // HoldingAButtonReportsOneClick shows the latch staying 1 while a button is down.
    poll_state.button_latch = 0;
  }

  // The scan code pushed back for the caller, or 0 when nothing waits.
  static uint8_t pushed() {
    // key_read gives the BIOS key word, ASCII in the low byte and scan code in the high byte. A
    // scan code that poll_key pushes back has ASCII 0.
    if (!key_available()) return 0;
    const uint16_t key = key_read();
    EXPECT_EQ(key & 0xFF, 0) << "a pushed key reads as an extended key";
    return uint8_t(key >> 8);
  }
};

// One click on the text screen: the help flag, the poll kind, the cell, the buttons, and what
// poll_key should return and leave in the keyboard queue.
struct ZoneCase {
  const char* name;
  int16_t help;  // help_shown
  int16_t kind;
  int row, column;
  uint16_t buttons;
  int16_t result;
  uint8_t scan;  // pushed scan code, 0 none
};

// kind 1 (check once) returns 0 where a click does nothing, so those cases
// end; clicks elsewhere act the same for every kind unless the kind is named.
const ZoneCase kTextZoneCases[] = {
    // The menu help page.
    {"help Alt T", 1, 1, 5, 0, kLeft, 0, 0x14},
    {"help Alt T last column", 1, 1, 5, 4, kLeft, 0, 0x14},
    {"help Alt U", 1, 1, 5, 28, kLeft, 0, 0x16},
    {"help Alt C", 1, 1, 6, 0, kLeft, 0, 0x2E},
    {"help Alt M", 1, 1, 6, 31, kLeft, 0, 0x32},
    {"help Alt D", 1, 1, 7, 2, kLeft, 0, 0x20},
    {"help Alt Z", 1, 1, 7, 51, kLeft, 0, 0x2C},
    {"help Alt R", 1, 1, 8, 4, kLeft, 0, 0x13},
    {"help Alt X", 1, 1, 9, 0, kLeft, 0, 0x2D},
    {"help F2", 1, 1, 14, 29, kLeft, 0, 0x3C},
    {"help F3", 1, 1, 15, 0, kLeft, 0, 0x3D},
    {"help F4", 1, 1, 15, 48, kLeft, 0, 0x3E},
    {"help F5", 1, 1, 16, 1, kLeft, 0, 0x3F},
    {"help F6", 1, 1, 16, 3, kLeft, 0, 0x40},
    {"help F7", 1, 1, 17, 0, kLeft, 0, 0x41},
    {"help F8", 1, 1, 18, 1, kLeft, 0, 0x42},
    {"help F9", 1, 1, 19, 0, kLeft, 0, 0x43},
    {"help Alt F9", 1, 1, 19, 53, kLeft, 0, 0x70},
    {"help F10", 1, 1, 20, 1, kLeft, 0, 0x44},
    {"help between labels", 1, 1, 5, 10, kLeft, 0, 0},
    {"help between F9 labels", 1, 1, 19, 20, kLeft, 0, 0},
    {"help beside Alt R", 1, 1, 8, 5, kLeft, 13, 0},
    {"help beside F2", 1, 1, 14, 27, kLeft, 13, 0},
    {"help top line", 1, 0, 0, 0, kLeft, 13, 0},
    {"help right button", 1, 0, 10, 10, kRight, 27, 0},
    // The menu screen.
    {"mode line left", 0, 0, 0, 29, kLeft, 0, 0x3E},
    {"mode line right", 0, 0, 0, 30, kLeft, 0, 0x43},
    {"drive list", 0, 4, 1, 7, kLeft, 'C', 0},
    {"first file cell", 0, 0, 2, 0, kLeft, 2048 + 40, 0},
    {"file cell column 2", 0, 0, 5, 45, kLeft, 2048 + 40 + 3 + 40, 0},
    {"last file cell", 0, 0, 22, 79, kLeft, 2048 + 40 + 20 + 60, 0},
    {"Space", 0, 0, 23, 0, kLeft, 32, 0},
    {"Tag all", 0, 0, 23, 6, kLeft, 0, 0x14},
    {"Untag all", 0, 0, 23, 14, kLeft, 0, 0x16},
    {"Enter", 0, 0, 23, 16, kLeft, 13, 0},
    {"Escape", 0, 0, 23, 34, kLeft, 27, 0},
    {"F1", 0, 0, 23, 36, kLeft, 0, 0x3B},
    {"F2", 0, 0, 23, 52, kLeft, 0, 0x3C},
    {"F3", 0, 0, 23, 54, kLeft, 0, 0x3D},
    {"F4", 0, 0, 23, 71, kLeft, 0, 0x3E},
    {"Left", 0, 0, 23, 75, kLeft, 0, 0x4B},
    {"Right", 0, 0, 23, 78, kLeft, 0, 0x4D},
    {"between Space and Alt T", 0, 1, 23, 5, kLeft, 0, 0},
    {"between the arrows", 0, 1, 23, 76, kLeft, 0, 0},
    {"F5", 0, 0, 24, 0, kLeft, 0, 0x3F},
    {"F6", 0, 0, 24, 4, kLeft, 0, 0x40},
    {"F7", 0, 0, 24, 13, kLeft, 0, 0x41},
    {"F8", 0, 0, 24, 31, kLeft, 0, 0x42},
    {"F9", 0, 0, 24, 45, kLeft, 0, 0x43},
    {"Alt F9", 0, 0, 24, 47, kLeft, 0, 0x70},
    {"F10", 0, 0, 24, 69, kLeft, 0, 0x44},
    {"PgUp", 0, 0, 24, 71, kLeft, 0, 0x49},
    {"PgDn", 0, 0, 24, 79, kLeft, 0, 0x51},
    {"drive scan", 0, 4, 24, 15, kLeft, 0, 0x1F},
    {"not the drive scan outside the drive list", 0, 1, 24, 10, kLeft, 0, 0},
    {"below the key lines", 0, 0, 30, 5, kLeft, 1, 0},
    {"right button on the menu acts where it lands", 0, 0, 10, 10, kRight, 2048 + 40 + 8, 0},
    {"right button in the drive list", 0, 4, 10, 10, kRight, 27, 0},
    {"both buttons", 0, 0, 10, 10, kBoth, 27, 0},
};

// With page_first 40, each file cell result includes 40 on top of 2048. For example, row 2, column
// 0 gives 2048 + 40, and row 22, column 79 gives 2048 + 40 + 80.
TEST_F(PollTest, TextModeZones) {
  poll_state.page_first = 40;
  for (const auto& c : kTextZoneCases) {
    SCOPED_TRACE(c.name);
    poll_state.help_shown = c.help;
    press_at(c.row, c.column, c.buttons);
    // Zones that stand for keys return 0 and push the key's scan code back, rather than returning
    // it.
    EXPECT_EQ(poll_key(c.kind), c.result);
    EXPECT_EQ(pushed(), c.scan);
    // Every case sets clicked to 1, including the ones where the click does nothing. The Keys test
    // shows a key clearing it again.
    EXPECT_EQ(poll_state.clicked, 1);
  }
}

// The same labels on row 1 choose from modes_256 or modes_16, depending on use_256. A slot with
// width 0 returns 126 and leaves the index as it was. A filled slot returns 127 and stores its
// number. Choosing a 16-colour mode leaves mode256_index at 3.
TEST_F(PollTest, ModeLabelsSelectTheModeOfTheCurrentClass) {
  // Slot 3 of the 256-colour table is filled and slot 4 is empty; slot 4 of the 16-colour table is
  // filled.
  config_block.modes_256[3].width = 800;
  config_block.modes_256[4].width = 0;
  config_block.modes_16[4].width = 640;
  state.use_256 = 1;
  press_at(1, 35, kLeft);
  EXPECT_EQ(poll_key(0), 127);
  EXPECT_EQ(state.mode256_index, 3);
  press_at(1, 40, kLeft);
  EXPECT_EQ(poll_key(0), 126) << "an empty slot";
  EXPECT_EQ(state.mode256_index, 3);
  state.use_256 = 0;
  press_at(1, 49, kLeft);
  EXPECT_EQ(poll_key(0), 127);
  EXPECT_EQ(state.mode16_index, 4);
  EXPECT_EQ(state.mode256_index, 3);
}

// Columns 16 and 19 set the lock to 1 and 2, and columns 21 and 24 set auto mode to 1 and 2.
// Column 26 clears both. The cases run in order without a reset, so each one also shows that
// picking one policy clears the other: column 21 turns the lock from 2 back to 0.
TEST_F(PollTest, PolicyLabelsChangeTheModePolicy) {
  struct {
    int column;
    int16_t lock, automatic;
  } const cases[] = {{16, 1, 0}, {19, 2, 0}, {21, 0, 1}, {24, 0, 2}, {26, 0, 0}};
  state.opt_mode_lock = 0;
  state.opt_auto_mode = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.column);
    press_at(24, c.column, kLeft);
    EXPECT_EQ(poll_key(0), 127);
    EXPECT_EQ(state.opt_mode_lock, c.lock);
    EXPECT_EQ(state.opt_auto_mode, c.automatic);
  }
}

// Like ZoneCase, plus the pixel size and file type. Some help-box entries act only for a Targa
// file or when the pixel size is not 3 bytes.
struct BoxCase {
  const char* name;
  int16_t help;
  int16_t kind;
  int row, column;
  uint16_t buttons;
  uint8_t pixel_bytes;
  int16_t file_type;
  int16_t result;
  uint8_t scan;
};

// Without the help box, left gives Enter and both buttons give Escape. Right gives '/' for kind 0
// but Escape for kind 1. In the box, 'A' and Alt F10 fall back to Enter at 3-byte pixels, and 'E'
// falls back to Enter for a non-Targa file. The box reaches column 23 at 1-byte pixels and column
// 46 at 2-byte pixels.
const BoxCase kGraphicsCases[] = {
    {"left is Enter", 0, 0, 5, 5, kLeft, 1, kGif, 13, 0},
    {"right is help", 0, 0, 5, 5, kRight, 1, kGif, '/', 0},
    {"right stops decoding", 0, 1, 5, 5, kRight, 1, kGif, 27, 0},
    {"left while decoding", 0, 1, 5, 5, kLeft, 1, kGif, 13, 0},
    {"both buttons", 0, 0, 5, 5, kBoth, 1, kGif, 27, 0},
    {"box: animate", 1, 0, 3, 0, kLeft, 1, kGif, 'A', 0},
    {"box: D", 1, 0, 6, 23, kLeft, 1, kGif, 'D', 0},
    {"box: beyond the box", 1, 1, 6, 24, kLeft, 1, kGif, 0, 0},
    {"box: expand a Targa file", 1, 0, 7, 5, kLeft, 1, kTga, 'E', 0},
    {"box: expand, not a Targa file", 1, 0, 7, 5, kLeft, 1, kGif, 13, 0},
    {"box: S", 1, 0, 14, 5, kLeft, 3, kGif, 'S', 0},
    {"box: T", 1, 0, 15, 5, kLeft, 1, kGif, 'T', 0},
    {"box: Z", 1, 0, 19, 5, kLeft, 2, kGif, 'Z', 0},
    {"box: wide box of 2-byte pixels", 1, 0, 19, 46, kLeft, 2, kGif, 'Z', 0},
    {"box: beyond the wide box", 1, 1, 19, 47, kLeft, 2, kGif, 0, 0},
    {"box: <", 1, 0, 20, 5, kLeft, 1, kGif, '<', 0},
    {"box: >", 1, 0, 21, 5, kLeft, 1, kGif, '>', 0},
    {"box: Alt F", 1, 0, 23, 5, kLeft, 3, kGif, 0, 0x21},
    {"box: Alt X", 1, 0, 24, 5, kLeft, 1, kGif, 0, 0x2D},
    {"box: Alt F10", 1, 0, 25, 5, kLeft, 1, kGif, 0, 0x71},
    {"box: Alt F10 needs a palette", 1, 0, 25, 5, kLeft, 3, kGif, 13, 0},
    {"box: A needs a palette", 1, 0, 3, 5, kLeft, 3, kGif, 13, 0},
    {"box: W", 1, 0, 18, 5, kLeft, 1, kGif, 'W', 0},
    {"box: title line", 1, 0, 1, 5, kLeft, 1, kGif, 13, 0},
    {"box: right button", 1, 0, 10, 5, kRight, 1, kGif, 27, 0},
};

TEST_F(PollTest, GraphicsModesAndTheViewersHelpBox) {
  // graphics_active makes press_at use 16 driver units a row. The y limit of 479 lets rows up to
  // 29 be reached.
  state.graphics_active = 1;
  state.screen_width = 640;
  state.screen_height = 480;
  mouse_set_limits(639, 479);
  for (const auto& c : kGraphicsCases) {
    SCOPED_TRACE(c.name);
    poll_state.help_shown = c.help;
    image_desc.pixel_bytes = c.pixel_bytes;
    state.file_type = c.file_type;
    press_at(c.row, c.column, c.buttons);
    EXPECT_EQ(poll_key(c.kind), c.result);
    EXPECT_EQ(pushed(), c.scan);
  }
}

// press_at is not used here because it clears the latch. The first press returns Enter and sets
// the latch. While any button stays down, every poll returns 0, even when the buttons change to
// both or to right only. Only the release clears the latch, after which the next press counts
// again.
TEST_F(PollTest, HoldingAButtonReportsOneClick) {
  state.graphics_active = 1;
  mouse_set_limits(639, 479);
  mach::mouse_host_move(100, 100);
  mach::mouse_host_buttons(kLeft);
  EXPECT_EQ(poll_key(1), 13);
  EXPECT_EQ(poll_state.button_latch, 1);
  EXPECT_EQ(poll_key(1), 0) << "still held";
  mach::mouse_host_buttons(kBoth);
  EXPECT_EQ(poll_key(1), 0) << "another button while one is held";
  mach::mouse_host_buttons(kRight);
  EXPECT_EQ(poll_key(1), 0);
  mach::mouse_host_buttons(0);
  EXPECT_EQ(poll_key(1), 0);
  EXPECT_EQ(poll_state.button_latch, 0);
  mach::mouse_host_buttons(kLeft);
  EXPECT_EQ(poll_key(1), 13) << "a new click after the release";
}

// The machine is re-initialised without a mouse and the driver is reset, so poll_key has no driver
// to read. It returns 0 until a key waits, then the upper-cased key.
TEST_F(PollTest, WithoutAMouseOnlyKeysCount) {
  mach::MachineConfig config;
  config.has_mouse = false;
  mach::machine_init(config);
  mouse_reset();
  EXPECT_EQ(poll_key(1), 0);
  ASSERT_TRUE(mach::kbd_push(0x1E61));
  EXPECT_EQ(poll_key(1), 'A');
}

// ---- keys ------------------------------------------------------------------------

struct KeyCase {
  // key is the BIOS key word, scan code in the high byte and ASCII in the low byte. pause and stop
  // are the expected slideshow counters after the key.
  const char* name;
  int16_t kind;
  int16_t slideshow;
  uint16_t key;
  int16_t result;
  uint8_t scan;          // left for the caller
  int16_t pause, stop;   // slideshow counts afterwards
};

// Kinds 0 and 4 return 0 for an extended key and push its scan code back. Kind 1 returns the scan
// code itself. During a slideshow, Space counts as a pause and any other key counts as a stop.
// With no slideshow, nothing is counted.
const KeyCase kKeyCases[] = {
    {"letters are upper-cased", 0, 0, 0x1E61, 'A', 0, 0, 0},
    {"upper case stays", 0, 0, 0x1E41, 'A', 0, 0, 0},
    {"digits unchanged", 0, 0, 0x0231, '1', 0, 0, 0},
    {"extended key leaves its scan code", 0, 0, 0x3B00, 0, 0x3B, 0, 0},
    {"extended key in the drive list", 4, 0, 0x4800, 0, 0x48, 0, 0},
    {"check: extended key gives its scan code", 1, 0, 0x4800, 0x48, 0, 0, 0},
    {"check: Alt F10 is not upper-cased", 1, 0, 0x7100, 0x71, 0, 0, 0},
    {"check: Escape", 1, 0, 0x011B, 27, 0, 0, 0},
    {"slideshow: Space pauses", 2, 1, 0x3920, ' ', 0, 1, 0},
    {"slideshow: Escape stops and is returned", 3, 1, 0x011B, 27, 0, 0, 1},
    {"slideshow: a letter stops", 2, 1, 0x1F73, 'S', 0, 0, 1},
    {"slideshow: an extended key stops", 1, 1, 0x4D00, 0x4D, 0, 0, 1},
    {"no slideshow: nothing counted", 2, 0, 0x3920, ' ', 0, 0, 0},
};

TEST_F(PollTest, Keys) {
  for (const auto& c : kKeyCases) {
    SCOPED_TRACE(c.name);
    // Each case starts with clicked at 1, so the case shows that a key clears it.
    poll_state = PollState{};
    poll_state.clicked = 1;
    state.slideshow_active = c.slideshow;
    ASSERT_TRUE(mach::kbd_push(c.key));
    EXPECT_EQ(poll_key(c.kind), c.result);
    EXPECT_EQ(pushed(), c.scan);
    EXPECT_EQ(poll_state.clicked, 0);
    EXPECT_EQ(poll_state.slide_pause_key, c.pause);
    EXPECT_EQ(poll_state.slide_stop_key, c.stop);
  }
}

TEST_F(PollTest, KeysComeBeforeClicks) {
  // The Space label at row 23, column 0 is pressed while 'q' waits. The key is returned first, and
  // the click is not lost: the next poll returns 32.
  press_at(23, 0, kLeft);
  ASSERT_TRUE(mach::kbd_push(0x1071));
  EXPECT_EQ(poll_key(0), 'Q');
  EXPECT_EQ(poll_key(0), 32) << "then the click";
}

}  // namespace
