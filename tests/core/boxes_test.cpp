// Text boxes over the screen, the yes/no question, line input and the EGA
// register colours.
#include "display/boxes.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "display/banks.h"
#include "machine/keyboard.h"
#include "machine/vga_core.h"
#include "machine/video.h"
#include "unit/fixture.h"

namespace {

class BoxesTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    reset_boxes();
    state.text_colour = 0x1E;
    // A screen whose every cell differs from its neighbours, so that a cell
    // put back in the wrong place shows.
    for (int row = 0; row < 25; ++row) {
      char line[81];
      for (int c = 0; c < 80; ++c) line[c] = char('!' + (row * 7 + c) % 90);
      line[80] = 0;
      put_text_cells(row, 0, uint8_t(0x07 + row % 8 * 0x10), line);
    }
  }

  static std::vector<uint8_t> text_memory() {
    std::vector<uint8_t> cells(4000);
    far_copy_out(0xB800, 0, cells.data(), 4000);
    return cells;
  }
  static std::string text_row(int row) {
    const std::string dump = mach::video_text_dump();
    size_t start = 0;
    for (int i = 0; i < row; ++i) start = dump.find('\n', start) + 1;
    return dump.substr(start, dump.find('\n', start) - start);
  }
  static void type(const std::string& keys) {
    for (char k : keys) ASSERT_TRUE(mach::kbd_push(uint16_t(k)));
  }
};

TEST_F(BoxesTest, MessageBoxClosesLeavingTheScreenAsItWas) {
  const std::string dump = mach::video_text_dump();
  const auto cells = text_memory();
  const uint16_t free_before = dos_largest_free();

  const int16_t handle = show_message_line(3, 10, "File saved as C:\\PIC.GIF");
  ASSERT_EQ(handle, 1);
  EXPECT_TRUE(box_table.boxes_open);
  EXPECT_EQ(text_row(3).substr(10, 24), "File saved as C:\\PIC.GIF");
  EXPECT_EQ(far_peek(0xB800, 3 * 160 + 10 * 2 + 1), 0x1E);
  EXPECT_LT(dos_largest_free(), free_before);

  close_box(handle);
  EXPECT_EQ(mach::video_text_dump(), dump);
  EXPECT_EQ(text_memory(), cells);
  EXPECT_FALSE(box_table.boxes_open);
  EXPECT_EQ(dos_largest_free(), free_before);

  close_box(handle);  // closed already: nothing happens
  close_box(0);
  close_box(11);
  EXPECT_EQ(text_memory(), cells);
}

TEST_F(BoxesTest, CloseAllPutsBackOverlappingBoxesInReverseOrder) {
  const auto cells = text_memory();
  const uint16_t free_before = dos_largest_free();
  ASSERT_EQ(open_box(0, 0, 3, 32), 1);
  draw_text(0, 0, state.text_colour, "Filename: ");
  // Each box saves the text of the boxes before it: closed in the wrong
  // order, that text would come back.
  ASSERT_EQ(show_message_line(0, 5, "over the first box"), 2);
  ASSERT_EQ(show_message_line(0, 0, "and over both of them, longer"), 3);
  ASSERT_EQ(open_box(20, 70, 24, 79), 4);  // reaches the screen's last cell
  draw_text(24, 70, state.text_colour, "corner!!!!");
  EXPECT_NE(text_memory(), cells);

  close_all_boxes();
  EXPECT_EQ(text_memory(), cells);
  EXPECT_FALSE(box_table.boxes_open);
  EXPECT_EQ(dos_largest_free(), free_before);
  EXPECT_EQ(next_box_handle(), 1);
}

TEST_F(BoxesTest, TenSlotsThenNoHandle) {
  for (int i = 1; i <= kBoxSlots; ++i) {
    EXPECT_EQ(next_box_handle(), i);
    EXPECT_EQ(open_box(i, 0, i + 1, 10), i);
  }
  EXPECT_EQ(next_box_handle(), 0);
  const auto cells = text_memory();
  EXPECT_EQ(show_message_line(12, 0, "eleventh"), 0);  // neither box nor text
  EXPECT_EQ(text_memory(), cells);

  close_box(3);
  EXPECT_EQ(next_box_handle(), 3);
  EXPECT_TRUE(box_table.boxes_open);
  EXPECT_EQ(open_box(5, 5, 6, 6), 3);
  close_all_boxes();
  EXPECT_EQ(next_box_handle(), 1);
}

TEST_F(BoxesTest, NoMemoryNoBox) {
  std::vector<uint16_t> held;
  while (uint16_t largest = dos_largest_free()) held.push_back(dos_alloc(largest));
  EXPECT_EQ(open_box(0, 0, 1, 40), 0);
  EXPECT_EQ(next_box_handle(), 1);
  EXPECT_FALSE(box_table.boxes_open);
  for (uint16_t seg : held) dos_free(seg);
  EXPECT_EQ(open_box(0, 0, 1, 40), 1);
}

TEST_F(BoxesTest, AskYesNoWaitsForYNOrEscape) {
  struct Case {
    std::string keys;
    uint8_t answer;
    char echoed;  // the last key echoed after the text
  };
  const Case cases[] = {
      {"y", 'Y', 'Y'},
      {"qN", 'N', 'N'},
      {"a\x1b", 27, 'A'},  // Escape itself is not echoed
      {"", 27, ' '},       // the input ended
  };
  for (const Case& c : cases) {
    SetUp();
    put_text_cells(4, 24, 0x07, "      ");
    const auto cells = text_memory();
    type(c.keys);
    const uint16_t r = ask_yes_no(4, 5, "Delete this file?  ");
    EXPECT_EQ(r & 0xFF, c.answer) << c.keys;
    EXPECT_EQ(r >> 8, 1) << c.keys;
    EXPECT_EQ(text_row(4).substr(5, 20), std::string("Delete this file?  ") + c.echoed) << c.keys;
    close_box(int16_t(r >> 8));
    EXPECT_EQ(text_memory(), cells) << c.keys;
  }
}

TEST_F(BoxesTest, AskYesNoWithoutABoxStillAsks) {
  for (int i = 0; i < kBoxSlots; ++i) open_box(0, 0, 1, 1);
  type("n");
  EXPECT_EQ(ask_yes_no(10, 0, "Change name?  "), uint16_t('N'));
  EXPECT_EQ(text_row(10).substr(0, 15), "Change name?  N");
}

TEST_F(BoxesTest, ReadLineEditsAndEnds) {
  struct Case {
    std::string start;
    std::string keys;
    int max_chars;
    int16_t result;
    std::string buffer;
  };
  const Case cases[] = {
      {"", "ab\bc\r", 12, 0, "ac"},
      {"C:\\PICS\\", "new.gif\r", 12, 0, "C:\\PICS\\new.gif"},  // appends, as typed
      {"", "abcdef\r", 4, 0, "abcd"},                           // the rest not stored
      {"X", "\b\b\bq\r", 12, 0, "Xq"},                          // only typed characters go
      {"", "ab\x1b", 12, 27, "ab"},
      {"", "ab", 12, 27, "ab"},  // the input ended
  };
  for (const Case& c : cases) {
    SetUp();
    char buffer[40] = {};
    std::strcpy(buffer, c.start.c_str());
    set_cursor(7, 10);
    type(c.keys);
    EXPECT_EQ(read_line(buffer, 0x0E, c.max_chars), c.result) << c.keys;
    EXPECT_EQ(std::string(buffer), c.buffer) << c.keys;
  }
}

TEST_F(BoxesTest, ReadLineEchoesAndErases) {
  char buffer[20] = {};
  set_cursor(7, 10);
  type("xyz\b\r");
  mach::kbd_push(0x3B00);  // F1 after the end: left in the queue
  ASSERT_EQ(read_line(buffer, 0x0E, 12), 0);
  EXPECT_EQ(text_row(7).substr(10, 3), "xy ");
  EXPECT_EQ(far_peek(0xB800, 7 * 160 + 10 * 2 + 1), 0x0E);
  EXPECT_EQ(get_cursor(), 7 * 256 + 12);

  char second[20] = {};
  mach::kbd_push(uint16_t('k'));
  mach::kbd_push('\r');
  ASSERT_EQ(read_line(second, 0x0E, 12), 0);  // the extended key was read and ignored
  EXPECT_EQ(std::string(second), "k");
}

// Graphics modes: the box keeps the display memory under it, whole bytes of
// a 256-colour mode across a bank end, or the four planes of a 16-colour mode.
class GraphicsBoxesTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    reset_boxes();
  }
  static mach::VideoMemory& vram() { return mach::vga_memory(); }
  static void fill_background() {
    auto& m = vram();
    for (size_t i = 0; i < m.size(); ++i) m[i] = uint8_t(i * 7 + (i >> 16) * 3 + 1);
  }
  void common(int width, int height, int bytes_per_line) {
    state.graphics_active = 1;
    state.char_height = 16;
    desc->pixel_bytes = 1;
    state.screen_width = int16_t(width);
    state.screen_height = int16_t(height);
    state.bytes_per_line = int16_t(bytes_per_line);
    state.virtual_rows = int16_t(height);
    state.bank_count = int16_t(uint32_t(height) * bytes_per_line / 65536 + 1);
    state.bank_step = 1;
    state.bank_param_a = 1;
    display.current_bank = 0;
    display.selected_bank = kNoBank;
  }
  // VESA 640 x 480 in 256 colours, the window moved by the VESA BIOS.
  void bytes_mode() {
    BiosRegs r{};
    r.ax = 0x4F02;
    r.bx = 0x101;
    video_bios(r);
    ASSERT_EQ(r.ax, 0x004F);
    common(640, 480, 640);
    state.chipset_id = 21;
    state.use_256 = 1;
    state.memory_units = 16;
    display.linear_memory = 1;
    display.tall_256_modes = 1;
  }
  // BIOS mode 12h: 640 x 480, four planes.
  void planar_mode() {
    BiosRegs r{};
    r.ax = 0x0012;
    video_bios(r);
    common(640, 480, 80);
    state.memory_units = 1;
    state.bank_count = 1;
  }
};

TEST_F(GraphicsBoxesTest, ClosingPutsBackTheDisplayMemory) {
  struct Case {
    const char* name;
    bool planar;
    int row0, col0, row1, col1;
  };
  const Case cases[] = {
      {"256 colours, rows 25 to 28 cross the first bank end", false, 25, 3, 28, 40},
      {"planar, the help box's size", true, 0, 0, 26, 37},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    if (c.planar)
      planar_mode();
    else
      bytes_mode();
    fill_background();
    const std::vector<uint8_t> before(vram().begin(), vram().end());
    const int16_t handle = open_box(c.row0, c.col0, c.row1, c.col1);
    ASSERT_EQ(handle, 1);
    // Draw over every cell of the box's text rows (all planes).
    const int pitch = state.bytes_per_line;
    for (int y = c.row0 * 16; y < c.row1 * 16; ++y) {
      const int b0 = c.planar ? c.col0 : c.col0 * 8, b1 = c.planar ? c.col1 : c.col1 * 8;
      for (int b = b0; b < b1; ++b)
        for (int p = 0; p < (c.planar ? 4 : 1); ++p)
          vram()[c.planar ? (size_t(y) * pitch + b) * 4 + p : size_t(y) * pitch + b] = 0xAA;
    }
    ASSERT_FALSE(std::equal(vram().begin(), vram().end(), before.begin(), before.end()));
    close_box(handle);
    EXPECT_TRUE(std::equal(vram().begin(), vram().end(), before.begin(), before.end()));
  }
}

TEST(EgaPaletteToRgb, LevelsFromThePrimaryAndSecondaryBits) {
  struct Case {
    uint8_t value;
    uint8_t r, g, b;
  };
  const Case cases[] = {
      {0x00, 0, 0, 0},     {0x01, 0, 0, 170},    {0x08, 0, 0, 85},      {0x09, 0, 0, 255},
      {0x02, 0, 170, 0},   {0x10, 0, 85, 0},     {0x04, 170, 0, 0},     {0x20, 85, 0, 0},
      {0x14, 170, 85, 0},  {0x06, 170, 170, 0},  {0x38, 85, 85, 85},    {0x3F, 255, 255, 255},
      {0x3C, 255, 85, 85}, {0x2B, 85, 170, 255}, {0x07, 170, 170, 170}, {0x3A, 85, 255, 85},
  };
  static_assert(sizeof cases / sizeof cases[0] == 16);
  for (int i = 0; i < 16; ++i) ega_palette[i] = cases[i].value;
  uint8_t rgb[48];
  ega_palette_to_rgb(rgb);
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(rgb[3 * i], cases[i].r) << i;
    EXPECT_EQ(rgb[3 * i + 1], cases[i].g) << i;
    EXPECT_EQ(rgb[3 * i + 2], cases[i].b) << i;
  }
}

}  // namespace
