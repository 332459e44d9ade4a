// The software mouse pointer: the marked text cell, the arrow in graphics
// modes, and the screen left exactly as it was once the pointer is hidden.
#include "display/pointer.h"

#include <vector>

#include "display/banks.h"
#include "display/row_output.h"
#include "machine/mouse.h"
#include "machine/adapters.h"
#include "machine/video.h"
#include "unit/fixture.h"

namespace {

class PointerTest : public ProgramTest {
 protected:
  // Resets the mouse and asserts a driver is present. Installs the pointer routines into a freshly
  // allocated block, then registers the handler. The text colours 15 and 1 are what the graphics
  // tests expect for the arrow's fill and outline.
  void SetUp() override {
    ProgramTest::SetUp();
    pointer_state = PointerState{};
    mouse_reset();
    ASSERT_TRUE(mouse_info.mouse_present);
    const uint16_t block = dos_alloc(32);
    ASSERT_NE(block, 0);
    install_pointer_routines(block);
    mouse_set_handler();
    state.text_colour = 15;
    state.text_background = 1;
  }

  void TearDown() override {
    // Clears the installed routines before the base fixture tears down.
    set_pointer_routines(nullptr, nullptr, nullptr);
    ProgramTest::TearDown();
  }

  // The host moves the mouse; the driver calls the handler between operations.
  static void move(int x, int y) {
    mach::mouse_host_move(x, y);
    // Only this dispatch runs the handler, so the pointer is redrawn only after it.
    mach::mouse_dispatch_events();
  }

  static void set_mode(uint16_t mode) {
    BiosRegs r{};
    r.ax = mode;
    // Sets a mode through the video BIOS with AX = mode.
    video_bios(r);
  }

  static std::vector<uint8_t> scanout() {
    mach::Frame f;
    // Renders what the adapter displays as RGB bytes, so whole screens can be compared before and
    // after.
    mach::video_scanout(f);
    return f.rgb;
  }

  static std::vector<uint8_t> text_buffer() {
    // 80 × 25 cells of two bytes each.
    std::vector<uint8_t> b(4000);
    far_copy_out(0xB800, 0, b.data(), uint32_t(b.size()));
    return b;
  }
};

// ---- text mode -----------------------------------------------------------------

class TextPointerTest : public PointerTest {
 protected:
  void SetUp() override {
    PointerTest::SetUp();
    // Each cell gets a letter and the attribute byte of i * 7, so original() can recompute any
    // cell.
    set_mode(3);
    state.graphics_active = 0;
    mouse_set_limits(639, 399);  // as the text mode is described to the program
    for (int i = 0; i < 2000; ++i) {
      far_poke(0xB800, uint16_t(i * 2), uint8_t('A' + i % 26));
      far_poke(0xB800, uint16_t(i * 2 + 1), uint8_t(i * 7));
    }
  }

  // A row is 160 bytes (80 cells of 2), and the attribute is the odd byte.
  static uint8_t attribute(int row, int column) { return far_peek(0xB800, uint16_t(row * 160 + column * 2 + 1)); }
  static uint8_t original(int row, int column) { return uint8_t((row * 80 + column) * 7); }
};

struct CellCase {
  int x, y;          // driver coordinates
  int row, column;   // the cell under the pointer
};

// The cell is x / 8 and y / 8. For example, (83, 45) gives column 10 and row 5, and (639, 199)
// gives 79 and 24.
const CellCase kCellCases[] = {
    {0, 0, 0, 0},      {7, 7, 0, 0},      {8, 8, 1, 1},     {83, 45, 5, 10},
    {84, 47, 5, 10},   {639, 199, 24, 79}, {320, 100, 12, 40},
};

TEST_F(TextPointerTest, TheMarkedCellIsTheCellTheMouseReports) {
  show_pointer();
  for (const auto& c : kCellCases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    move(c.x, c.y);
    const uint16_t m = mouse_state();
    // mouse_state packs the column in the low seven bits and the row in bits 8 to 14.
    EXPECT_EQ(m & 0x7F, c.column);
    EXPECT_EQ((m >> 8) & 0x7F, c.row);
    EXPECT_EQ(attribute(c.row, c.column), original(c.row, c.column) ^ 0x7F);
    // Only that cell is marked.
    int marked = 0;
    const auto b = text_buffer();
    // Counts the cells whose attribute differs from its original i * 7.
    for (int i = 0; i < 2000; ++i) marked += b[i * 2 + 1] != uint8_t(i * 7);
    EXPECT_EQ(marked, 1);
  }
}

TEST_F(TextPointerTest, MovingRestoresTheFirstCellExactly) {
  show_pointer();
  move(83, 45);
  move(400, 150);
  EXPECT_EQ(attribute(5, 10), original(5, 10));
  EXPECT_EQ(attribute(18, 50), original(18, 50) ^ 0x7F);
}

TEST_F(TextPointerTest, BelowTheTextScreenTheLastRowIsMarked) {
  show_pointer();
  // 399 / 8 would be row 49, but the mark stays on row 24.
  move(100, 399);  // the limits allow more than the driver's 200 lines
  EXPECT_EQ(attribute(24, 12), original(24, 12) ^ 0x7F);
}

TEST_F(TextPointerTest, HidingLeavesTheScreenAsItWas) {
  const auto before = text_buffer();
  show_pointer();
  move(83, 45);
  EXPECT_NE(text_buffer(), before);
  hide_pointer();
  EXPECT_EQ(text_buffer(), before);
  // (200, 60) would be row 7, column 25, but hidden means no mark.
  move(200, 60);  // hidden: nothing is marked until the next show
  EXPECT_EQ(text_buffer(), before);
  show_pointer();
  move(200, 61);
  EXPECT_EQ(attribute(7, 25), original(7, 25) ^ 0x7F);
}

TEST_F(TextPointerTest, ShowingTwiceDoesNotMarkTwice) {
  show_pointer();
  move(83, 45);
  show_pointer();
  move(90, 45);
  // Had the second show marked again, cell (5, 10) would stay inverted after the move.
  EXPECT_EQ(attribute(5, 11), original(5, 11) ^ 0x7F);
  EXPECT_EQ(attribute(5, 10), original(5, 10));
}

// ---- mode 13h: one byte a pixel -------------------------------------------------

class BytePointerTest : public PointerTest {
 protected:
  void SetUp() override {
    PointerTest::SetUp();
    // Mode 13h is 320 × 200 at one byte a pixel. The pattern uses values 100 to 196, so the arrow
    // colours 1 and 15 stand out.
    set_mode(0x13);
    state.graphics_active = 1;
    state.use_256 = 1;
    state.screen_width = 320;
    state.screen_height = 200;
    state.bytes_per_line = 320;
    state.pixel_bytes = 1;
    mouse_set_limits(319, 199);
    for (uint32_t i = 0; i < 64000; ++i) far_poke(0xA000, uint16_t(i), pattern(i));
  }
  static uint8_t pattern(uint32_t i) { return uint8_t(100 + i % 97); }
  static uint8_t pixel(int x, int y) { return far_peek(0xA000, uint16_t(y * 320 + x)); }

  // The arrow's lines [0, lines) at (x, y) are drawn; the rest of the 16 x 8
  // area shows the screen's own bytes.
  void expect_arrow(int x, int y, int lines) {
    // Skips arrow lines and cells that fall off the screen. A shape cell of 0 shows the screen
    // byte, 1 the outline colour 1, and any other value the fill colour 15.
    for (int i = 0; i < 16 && y + i < 200; ++i) {
      for (int c = 0; c < 8 && x + c < 320; ++c) {
        const uint8_t cell = kPointerShape[i][c];
        const uint8_t own = pattern(uint32_t((y + i) * 320 + x + c));
        const uint8_t want = (i < lines && cell) ? (cell == 1 ? 1 : 15) : own;
        ASSERT_EQ(pixel(x + c, y + i), want) << "line " << i << " cell " << c;
      }
    }
  }
};

TEST_F(BytePointerTest, TheArrowIsDrawnInTheTextColours) {
  show_pointer();
  move(100, 50);
  expect_arrow(100, 50, 16);
}

TEST_F(BytePointerTest, MovingPutsBackWhatWasUnderTheArrow) {
  show_pointer();
  move(100, 50);
  move(104, 58);  // overlapping areas
  expect_arrow(104, 58, 16);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(pixel(100, 50 + i), pattern(uint32_t((50 + i) * 320 + 100)));
}

TEST_F(BytePointerTest, HidingLeavesTheScreenAsItWas) {
  const auto before = scanout();
  show_pointer();
  move(100, 50);
  move(200, 120);
  EXPECT_NE(scanout(), before);
  hide_pointer();
  EXPECT_EQ(scanout(), before);
  move(10, 10);
  EXPECT_EQ(scanout(), before) << "nothing is drawn while hidden";
}

struct EdgeCase {
  int x, y;
  int lines;
};

TEST_F(BytePointerTest, NearTheBottomOnlyLinesAboveTheLastAreDrawn) {
  const EdgeCase cases[] = {{10, 190, 9}, {10, 184, 15}, {10, 183, 16}, {10, 198, 1}, {10, 199, 0}};
  const auto before = scanout();
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "y " << c.y);
    show_pointer();
    move(c.x, c.y);
    expect_arrow(c.x, c.y, c.lines);
    for (int x = 0; x < 320; ++x) ASSERT_EQ(pixel(x, 199), pattern(199 * 320 + uint32_t(x)));
    hide_pointer();
    EXPECT_EQ(scanout(), before);
  }
}

// At x 316, cells 0 to 2 land on columns 316 to 318, while column 319 keeps its byte.
TEST_F(BytePointerTest, AtTheRightEdgeOnlyCellsBeforeTheLastColumnAreDrawn) {
  const auto before = scanout();
  show_pointer();
  move(316, 20);
  for (int i = 0; i < 16; ++i) {
    for (int c = 0; c < 3; ++c) {
      const uint8_t cell = kPointerShape[i][c];
      const uint8_t want = cell == 0 ? pattern(uint32_t((20 + i) * 320 + 316 + c)) : cell == 1 ? 1 : 15;
      EXPECT_EQ(pixel(316 + c, 20 + i), want);
    }
    EXPECT_EQ(pixel(319, 20 + i), pattern(uint32_t((20 + i) * 320 + 319)));
  }
  hide_pointer();
  EXPECT_EQ(scanout(), before);
}

// Once the null handler is installed, moves draw nothing even though the pointer is shown;
// reinstalling the pointer handler brings the arrow back.
TEST_F(BytePointerTest, TheNullHandlerDrawsNothing) {
  const auto before = scanout();
  show_pointer();
  install_null_handler();
  move(100, 50);
  EXPECT_EQ(scanout(), before);
  install_pointer_handler();
  move(101, 50);
  expect_arrow(101, 50, 16);
}

// ---- a banked 256-colour mode (VESA window control) ----------------------------

class BankedPointerTest : public PointerTest {
 protected:
  void SetUp() override {
    PointerTest::SetUp();
    BiosRegs r{};
    r.ax = 0x4F02;
    r.bx = 0x101;  // 640 x 480, 256 colours, 64 KB window and granularity
    video_bios(r);
    // 0x004F in AX is the VESA success code.
    ASSERT_EQ(r.ax, 0x004F);
    state.chipset_id = 21;
    state.bank_param_a = 1;
    state.bank_step = 1;
    state.memory_units = 8;
    display.memory_units = 8;
    state.bank_count = 1;  // the picture lies in the first bank; the pointer need not
    state.graphics_active = 1;
    state.use_256 = 1;
    state.screen_width = 640;
    state.screen_height = 480;
    state.bytes_per_line = 640;
    state.pixel_bytes = 1;
    display.current_bank = 0;
    display.selected_bank = 0;
    mouse_set_limits(639, 479);
    // Each bank in turn gets its own pattern.
    for (int16_t bank = 0; bank < 5; ++bank) {
      // bank_count is raised so select_bank reaches banks 0 to 4. Five 64 KB banks (327680 bytes)
      // cover 640 × 480 = 307200.
      state.bank_count = 8;
      display.current_bank = bank;
      select_bank();
      for (uint32_t i = 0; i < 65536; ++i) far_poke(0xA000, uint16_t(i), pattern(uint32_t(bank) << 16 | i));
    }
    display.current_bank = 0;
    select_bank();
    state.bank_count = 1;
  }
  // Gives values 16 to 215, and the bank number in the high bits makes each bank's bytes differ.
  static uint8_t pattern(uint32_t address) { return uint8_t(16 + (address * 13 + (address >> 16)) % 200); }

  static std::vector<uint8_t> pixel_rgb(const std::vector<uint8_t>& frame, int x, int y) {
    // The frame holds three bytes a pixel, 640 pixels a line.
    const size_t at = (size_t(y) * 640 + x) * 3;
    return {frame[at], frame[at + 1], frame[at + 2]};
  }
};

TEST_F(BankedPointerTest, TheArrowCrossesBanksAndLeavesThemAsTheyWere) {
  const auto before = scanout();
  show_pointer();
  // Line 102 holds the first 64 KB boundary (65536 = 102 * 640 + 256); the
  // arrow's lines 0 to 15 at y 95 cross it, and at x 252 so does one line.
  move(252, 95);
  const auto shown = scanout();
  const auto fill = pixel_rgb(shown, 253, 97);  // a fill cell (line 2, cell 1)
  EXPECT_EQ(fill, (std::vector<uint8_t>{255, 255, 255})) << "colour 15";
  for (int i = 0; i < 16; ++i) {
    for (int c = 0; c < 8; ++c) {
      const uint8_t cell = kPointerShape[i][c];
      const auto got = pixel_rgb(shown, 252 + c, 95 + i);
      if (cell == 2) {
        EXPECT_EQ(got, fill) << i << "," << c;
      } else if (cell == 0) {
        EXPECT_EQ(got, pixel_rgb(before, 252 + c, 95 + i)) << i << "," << c;
      }
    }
  }
  EXPECT_EQ(display.current_bank, 0) << "the window shows the bank it showed before";
  // The main program's rows still reach the first bank.
  const uint8_t top = far_peek(0xA000, 5);
  // Reading offset 5 through the window must still give bank 0's byte.
  EXPECT_EQ(top, pattern(5));
  move(600, 400);
  hide_pointer();
  EXPECT_EQ(scanout(), before);
  EXPECT_EQ(display.current_bank, 0);
}

// ---- mode 12h: four planes -----------------------------------------------------------

class PlanarPointerTest : public PointerTest {
 protected:
  void SetUp() override {
    PointerTest::SetUp();
    // Mode 12h is 640 × 480 with 80 bytes a line in each plane (38400 = 80 × 480). Sequencer index
    // 2, the map mask, picks one plane per fill and is reset to all four planes afterwards.
    set_mode(0x12);
    state.graphics_active = 1;
    state.use_256 = 0;
    state.screen_width = 640;
    state.screen_height = 480;
    state.bytes_per_line = 80;
    state.pixel_bytes = 1;
    mouse_set_limits(639, 479);
    // A different byte pattern in each plane.
    set_plane_access(3);
    for (int plane = 0; plane < 4; ++plane) {
      port_write_index(0x3C4, 2, uint8_t(1 << plane));
      for (uint32_t i = 0; i < 38400; ++i) far_poke(0xA000, uint16_t(i), uint8_t(i * (plane + 3) + plane * 41));
    }
    port_write_index(0x3C4, 2, 0x0F);
    set_plane_access(0);
  }

  static std::vector<uint8_t> pixel_rgb(const std::vector<uint8_t>& frame, int x, int y) {
    const size_t at = (size_t(y) * 640 + x) * 3;
    return {frame[at], frame[at + 1], frame[at + 2]};
  }
};

TEST_F(PlanarPointerTest, TheArrowIsDrawnAndHidingLeavesTheScreenAsItWas) {
  const auto before = scanout();
  show_pointer();
  // 101 is not a multiple of 8, so cells 0 to 2 fall in byte 12 and cells 3 to 7 in byte 13.
  move(101, 33);  // not on a byte boundary: the arrow spans two bytes
  const auto shown = scanout();
  // The mode's standard colours: 15 white (fill), 1 blue (outline).
  const std::vector<uint8_t> white = {255, 255, 255}, blue = {0, 0, 170};
  for (int i = 0; i < 16; ++i) {
    for (int c = 0; c < 8; ++c) {
      const uint8_t cell = kPointerShape[i][c];
      const auto want = cell == 2 ? white : cell == 1 ? blue : pixel_rgb(before, 101 + c, 33 + i);
      EXPECT_EQ(pixel_rgb(shown, 101 + c, 33 + i), want) << i << "," << c;
    }
  }
  move(300, 200);
  EXPECT_NE(scanout(), before);
  hide_pointer();
  EXPECT_EQ(scanout(), before);
}

TEST_F(PlanarPointerTest, NearTheBottomTheLastLineIsUntouched) {
  const auto before = scanout();
  show_pointer();
  move(200, 470);
  const auto shown = scanout();
  for (int x = 0; x < 640; ++x) EXPECT_EQ(pixel_rgb(shown, x, 479), pixel_rgb(before, x, 479));
  EXPECT_NE(pixel_rgb(shown, 201, 471), pixel_rgb(before, 201, 471));
  hide_pointer();
  EXPECT_EQ(scanout(), before);
}

}  // namespace
