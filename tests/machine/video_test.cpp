// The video BIOS, the text scanout and dump, and the kept screen.
#include "machine/adapters.h"
#include "machine/video.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "machine/dos.h"
#include "machine/machine.h"
#include "machine/mouse.h"
#include "machine/vga_core.h"

namespace mach {
namespace {

Regs call10(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0, void* buf = nullptr) {
  Regs r;
  r.ax = ax;
  r.bx = bx;
  r.cx = cx;
  r.dx = dx;
  r.buf = buf;
  int10(r);
  return r;
}

void machine_with(Adapter a) {
  MachineConfig cfg;
  cfg.adapter = a;
  machine_init(cfg);
}

uint8_t* text_cell(int row, int col) { return ram() + 0xB8000 + (row * kTextCols + col) * 2; }

void put_text(int row, int col, const std::string& cp437, uint8_t attr) {
  for (size_t i = 0; i < cp437.size(); ++i) {
    text_cell(row, col + int(i))[0] = uint8_t(cp437[i]);
    text_cell(row, col + int(i))[1] = attr;
  }
}

struct Rgb {
  uint8_t r, g, b;
  bool operator==(const Rgb&) const = default;
};

Rgb pixel(const Frame& f, int x, int y) {
  const uint8_t* p = f.rgb.data() + (size_t(y) * f.width + x) * 3;
  return {p[0], p[1], p[2]};
}

std::ostream& operator<<(std::ostream& os, const Rgb& c) {
  char s[8];
  std::snprintf(s, sizeof s, "%02X%02X%02X", c.r, c.g, c.b);
  return os << s;
}

constexpr Rgb kBlack{0, 0, 0}, kBlue{0, 0, 0xAA}, kLightGrey{0xAA, 0xAA, 0xAA}, kYellow{0xFF, 0xFF, 0x55},
    kRed{0xAA, 0, 0}, kWhite{0xFF, 0xFF, 0xFF}, kBrown{0xAA, 0x55, 0};

// Compares one 8 x 16 cell of the frame with a glyph in two colours; the
// cursor rows, if any, are all foreground.
void expect_cell(const Frame& f, int row, int col, const uint8_t* glyph, Rgb fg, Rgb bg, int cursor_first = 1,
                 int cursor_last = 0) {
  for (int y = 0; y < 16; ++y) {
    const uint8_t bits = (y >= cursor_first && y <= cursor_last) ? 0xFF : glyph[y];
    for (int x = 0; x < 8; ++x) {
      const Rgb want = bits & (0x80 >> x) ? fg : bg;
      ASSERT_EQ(pixel(f, col * 8 + x, row * 16 + y), want) << "cell " << row << "," << col << " pixel " << x << "," << y;
    }
  }
}

class VideoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host_hooks() = HostHooks{};
    machine_init(MachineConfig{});
  }
};

// ---- Power-on and BIOS data -------------------------------------------------------

TEST_F(VideoTest, PowerOnIsABlankMode3Screen) {
  EXPECT_EQ(video_mode(), 0x03);
  for (int i = 0; i < kTextCols * kTextRows; ++i) {
    ASSERT_EQ(ram()[0xB8000 + i * 2], ' ') << i;
    ASSERT_EQ(ram()[0xB8000 + i * 2 + 1], 0x07) << i;
  }
  EXPECT_EQ(video_cursor().row, 0);
  EXPECT_EQ(video_cursor().col, 0);
  EXPECT_EQ(video_cursor().start, 0x0D);
  EXPECT_EQ(video_cursor().end, 0x0E);
}

// The text screen in four channels: the same colours as in three, and 255.
TEST_F(VideoTest, TextScanoutInFourChannels) {
  const char* text = "DORNEL";
  for (int i = 0; text[i]; ++i) {
    ram()[0xB8000 + i * 2] = uint8_t(text[i]);
    ram()[0xB8000 + i * 2 + 1] = uint8_t(0x1E + i);
  }
  Frame rgb, rgba;
  rgba.channels = 4;
  video_scanout(rgb);
  video_scanout(rgba);
  ASSERT_EQ(rgb.width, 640);
  ASSERT_EQ(rgba.rgb.size(), rgb.rgb.size() / 3 * 4);
  int wrong = 0, lit = 0;
  for (size_t p = 0; p < rgb.rgb.size() / 3; ++p) {
    wrong += !std::equal(&rgb.rgb[3 * p], &rgb.rgb[3 * p] + 3, &rgba.rgb[4 * p]) || rgba.rgb[4 * p + 3] != 255;
    lit += rgb.rgb[3 * p] || rgb.rgb[3 * p + 1] || rgb.rgb[3 * p + 2];
  }
  EXPECT_EQ(wrong, 0);
  EXPECT_GT(lit, 0);
}

TEST_F(VideoTest, ModeSetsFillTheBiosDataArea) {
  struct Case {
    uint8_t mode, columns, rows_minus_1, char_height;
  };
  for (Case c : {Case{0x10, 80, 24, 14}, Case{0x12, 80, 29, 16}, Case{0x13, 40, 24, 8}, Case{0x03, 80, 24, 16}}) {
    call10(c.mode);
    EXPECT_EQ(video_mode(), c.mode);
    EXPECT_EQ(far_read8(0x40, 0x49), c.mode);
    EXPECT_EQ(far_read16(0x40, 0x4A), c.columns) << int(c.mode);
    EXPECT_EQ(far_read8(0x40, 0x84), c.rows_minus_1) << int(c.mode);
    EXPECT_EQ(far_read8(0x40, 0x85), c.char_height) << int(c.mode);
    const Regs r = call10(0x0F00);
    EXPECT_EQ(r.al(), c.mode);
    EXPECT_EQ(r.ah(), c.columns);
    EXPECT_EQ(r.bh(), 0);
  }
}

TEST_F(VideoTest, GraphicsModesProgramTheVgaCore) {
  struct Case {
    uint8_t mode;
    VgaLayout layout;
    uint16_t width, height;
    uint32_t bytes_per_line;
  };
  const Case cases[] = {{0x10, VgaLayout::planar16, 640, 350, 80},
                        {0x12, VgaLayout::planar16, 640, 480, 80},
                        {0x13, VgaLayout::chain4_256, 320, 200, 320}};
  for (const Case& c : cases) {
    call10(c.mode);
    EXPECT_EQ(vga_mode().layout, c.layout) << int(c.mode);
    EXPECT_EQ(vga_mode().width, c.width) << int(c.mode);
    EXPECT_EQ(vga_mode().height, c.height) << int(c.mode);
    EXPECT_EQ(vga_mode().bytes_per_line, c.bytes_per_line) << int(c.mode);
    EXPECT_TRUE(vga_mode().has_dac);
  }
  call10(0x0003);
  EXPECT_EQ(vga_mode().layout, VgaLayout::text);
}

// A run of write mode 2 pixels leaves video memory, the latches and the bit
// mask as the three accesses per pixel do one by one: from mid-byte, with a
// logical function, a map mask, and up to the segment's end (where the run
// stops and says how far it got).
TEST_F(VideoTest, PlanarPixelRunIsTheAccessesOneByOne) {
  struct Case {
    const char* what;
    uint8_t rotate, map_mask, first_mask;
    uint16_t offset;
    uint32_t pixels, drawn;
  };
  const Case cases[] = {
      {"replace, from bit 0", 0x00, 0x0F, 0x80, 0x0100, 37, 37},
      {"XOR, mid-byte", 0x18, 0x0F, 0x10, 0x0200, 21, 21},
      {"OR, planes 1 and 3", 0x10, 0x0A, 0x02, 0x0300, 16, 16},
      {"to the segment's end", 0x00, 0x0F, 0x04, 0xFFFE, 30, 11},
  };
  std::vector<uint8_t> pixels(64);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t(i * 7 + 3);
  auto set_up = [](const Case& c) {
    call10(0x0012);
    for (uint32_t i = 0; i < 0x40000; ++i) vga_memory()[i] = uint8_t(i * 13 + (i >> 9));
    port_out(0x3C4, 0x02), port_out(0x3C5, c.map_mask);
    port_out(0x3CE, 0x03), port_out(0x3CF, c.rotate);
    port_out(0x3CE, 0x05), port_out(0x3CF, 0x02);
    port_out(0x3CE, 0x08);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    set_up(c);
    uint8_t mask = c.first_mask;
    uint16_t off = c.offset;
    for (uint32_t i = 0; i < c.drawn; ++i) {
      port_out(0x3CF, mask);
      (void)far_read8(0xA000, off);
      far_write8(0xA000, off, pixels[i]);
      mask = uint8_t(mask >> 1 | mask << 7);
      if (mask == 0x80) ++off;
    }
    // Write mode 1 stores the latches as they were left, into address 8000h.
    auto store_latches = [] {
      port_out(0x3C4, 0x02), port_out(0x3C5, 0x0F);
      port_out(0x3CE, 0x05), port_out(0x3CF, 0x01);
      far_write8(0xA000, 0x8000, 0);
    };
    store_latches();
    const std::vector<uint8_t> one_by_one(vga_memory().begin(), vga_memory().begin() + 0x40000);
    set_up(c);
    EXPECT_EQ(planar_pixels(0xA000, c.offset, c.first_mask, pixels.data(), c.pixels), c.drawn);
    store_latches();
    EXPECT_TRUE(std::equal(one_by_one.begin(), one_by_one.end(), vga_memory().begin()));
  }
}

TEST_F(VideoTest, UnknownModeLeavesEverythingAlone) {
  call10(0x0012);
  const Regs r = call10(0x0077);
  EXPECT_EQ(r.al(), 0x77);
  EXPECT_EQ(video_mode(), 0x12);
}

TEST_F(VideoTest, EgaHasMode10hButNot12hOr13h) {
  machine_with(Adapter::ega);
  call10(0x0013);
  EXPECT_EQ(video_mode(), 0x03);
  call10(0x0012);
  EXPECT_EQ(video_mode(), 0x03);
  call10(0x0010);
  EXPECT_EQ(video_mode(), 0x10);
  EXPECT_FALSE(vga_mode().has_dac);
}

TEST_F(VideoTest, Mode13hPointsVector43hAtAn8x8FontInRom) {
  call10(0x0013);
  const uint32_t v = vector_get(0x43);
  const uint16_t seg = v >> 16, off = v & 0xFFFF;
  EXPECT_GE(seg, 0xC000);
  for (int c : {int('A'), int('0'), 0xDB, 0xC9}) {
    for (int row = 0; row < 8; ++row)
      EXPECT_EQ(far_read8(seg, uint16_t(off + c * 8 + row)), kFont8x8[c * 8 + row]) << c << " row " << row;
  }
  EXPECT_EQ(vector_get(0x7F), 0u);
}

TEST(Font, PinnedGlyphsAreTheVgaShapes) {
  const uint8_t a[16] = {0, 0, 0x38, 0x6C, 0xC6, 0xC6, 0xC6, 0xFE, 0xC6, 0xC6, 0xC6, 0xC6, 0, 0, 0, 0};
  const uint8_t zero[16] = {0, 0, 0x7C, 0xC6, 0xC6, 0xC6, 0xD6, 0xD6, 0xC6, 0xC6, 0xC6, 0x7C, 0, 0, 0, 0};
  EXPECT_EQ(std::memcmp(kFont8x16 + 'A' * 16, a, 16), 0);
  EXPECT_EQ(std::memcmp(kFont8x16 + '0' * 16, zero, 16), 0);
  for (int row = 0; row < 16; ++row) {
    EXPECT_EQ(kFont8x16[0xDB * 16 + row], 0xFF);
    EXPECT_EQ(kFont8x16[0x00 * 16 + row], 0x00);
    EXPECT_EQ(kFont8x16[0x20 * 16 + row], 0x00);
  }
  // Every other character draws something.
  for (int c = 1; c < 256; ++c) {
    if (c == 0x20 || c == 0xFF) continue;  // FFh is the non-breaking space
    int ink = 0;
    for (int row = 0; row < 16; ++row) ink |= kFont8x16[c * 16 + row];
    EXPECT_NE(ink, 0) << "character " << c;
  }
}

// ---- Mode 3 and the cursor ---------------------------------------------------

TEST_F(VideoTest, Mode3ClearsTheTextBufferUnlessBit7IsSet) {
  put_text(5, 10, "HELLO", 0x1F);
  call10(0x0083);
  EXPECT_EQ(text_cell(5, 10)[0], 'H');
  EXPECT_EQ(text_cell(5, 10)[1], 0x1F);
  call10(0x0201, 0, 0, 0x0304);
  call10(0x0003);
  EXPECT_EQ(text_cell(5, 10)[0], ' ');
  EXPECT_EQ(text_cell(5, 10)[1], 0x07);
  const Regs r = call10(0x0300);
  EXPECT_EQ(r.dx, 0x0000);  // cursor home
  EXPECT_EQ(r.cx, 0x0D0E);  // and shown
}

TEST_F(VideoTest, CursorPositionAndShapeRoundTrip) {
  struct Case {
    uint8_t row, col, start, end;
  };
  const Case cases[] = {{0, 0, 0x0D, 0x0E}, {24, 79, 0x00, 0x0F}, {12, 40, 0x20 | 0x06, 0x07}, {3, 7, 0x2D, 0x0E}};
  for (const Case& c : cases) {
    call10(0x0200, 0, 0, uint16_t(c.row << 8 | c.col));
    call10(0x0100, 0, uint16_t(c.start << 8 | c.end));
    const Regs r = call10(0x0300);
    EXPECT_EQ(r.dx >> 8, c.row);
    EXPECT_EQ(r.dx & 0xFF, c.col);
    EXPECT_EQ(r.cx >> 8, c.start);
    EXPECT_EQ(r.cx & 0xFF, c.end);
    EXPECT_EQ(far_read8(0x40, 0x50), c.col);
    EXPECT_EQ(far_read8(0x40, 0x51), c.row);
    EXPECT_EQ(far_read8(0x40, 0x61), c.start);
    EXPECT_EQ(far_read8(0x40, 0x60), c.end);
  }
}

TEST_F(VideoTest, CrtcCursorRegistersMoveTheCursor) {
  port_out(0x3D4, 0x0E);
  port_out(0x3D5, 0x01);
  port_out(0x3D4, 0x0F);
  port_out(0x3D5, 0x90);  // 0190h = 400: row 5, column 0
  port_out(0x3D4, 0x0A);
  port_out(0x3D5, 0x20);
  EXPECT_EQ(video_cursor().row, 5);
  EXPECT_EQ(video_cursor().col, 0);
  EXPECT_TRUE(video_cursor().start & 0x20);
}

// ---- Adapter information ------------------------------------------------------

TEST_F(VideoTest, FunctionalityStateAnswersOnVgaOnly) {
  uint8_t block[64];
  std::memset(block, 0xEE, sizeof block);
  Regs r = call10(0x1B00, 0, 0, 0, block);
  EXPECT_EQ(r.al(), 0x1B);
  const uint16_t off = block[0] | block[1] << 8, seg = block[2] | block[3] << 8;
  const uint8_t modes_10_13 = far_read8(seg, uint16_t(off + 2));
  EXPECT_TRUE(modes_10_13 & 0x04) << "mode 12h";
  EXPECT_TRUE(modes_10_13 & 0x08) << "mode 13h";
  EXPECT_EQ(block[4], 0x03);  // current mode

  for (Adapter a : {Adapter::ega, Adapter::none}) {
    machine_with(a);
    std::memset(block, 0xEE, sizeof block);
    r = call10(0x1B00, 0, 0, 0, block);
    EXPECT_EQ(r.al(), 0x00);
    EXPECT_EQ(block[0], 0xEE);
  }
}

TEST_F(VideoTest, EgaInformationLeavesBlAloneWithoutEga) {
  struct Case {
    Adapter adapter;
    uint16_t bx, cx;
  };
  for (Case c : {Case{Adapter::vga, 0x0003, 0}, Case{Adapter::ega, 0x0003, 0}, Case{Adapter::none, 0xFF10, 0xFFFF}}) {
    machine_with(c.adapter);
    const Regs r = call10(0x1200, 0xFF10, 0xFFFF);
    EXPECT_EQ(r.bx, c.bx) << int(c.adapter);
    EXPECT_EQ(r.cx, c.cx) << int(c.adapter);
  }
}

TEST_F(VideoTest, NoAdapterIgnoresTheVideoBios) {
  machine_with(Adapter::none);
  put_text(0, 0, "X", 0x07);
  call10(0x0013);
  EXPECT_EQ(video_mode(), 0x03);
  call10(0x0003);
  EXPECT_EQ(text_cell(0, 0)[0], 'X');
  EXPECT_EQ(call10(0x0F00).ax, 0x0F00);
}

TEST_F(VideoTest, PaletteCallsReachTheVgaCore) {
  uint8_t regs[17];
  for (int i = 0; i < 17; ++i) regs[i] = uint8_t(0x3F - i);
  call10(0x1002, 0, 0, 0, regs);
  for (int i = 0; i < 17; ++i) EXPECT_EQ(vga_palette_reg_get(i), 0x3F - i) << i;

  const uint8_t dac[6] = {1, 2, 3, 0x3F, 0x20, 0x10};
  call10(0x1012, 250, 2, 0, const_cast<uint8_t*>(dac));
  uint8_t r, g, b;
  vga_dac_get(251, r, g, b);
  EXPECT_EQ(r, 0x3F);
  EXPECT_EQ(g, 0x20);
  EXPECT_EQ(b, 0x10);
  uint8_t back[6] = {};
  call10(0x1017, 250, 2, 0, back);
  EXPECT_EQ(std::memcmp(back, dac, 6), 0);
}

// ---- Text scanout -------------------------------------------------------------------

TEST_F(VideoTest, TextScanoutDrawsGlyphsInTheAttributeColours) {
  call10(0x0100, 0, 0x2000);  // cursor off
  struct Case {
    uint8_t ch, attr;
    Rgb fg, bg;
  };
  const Case cases[] = {{'A', 0x1E, kYellow, kBlue},
                        {'A', 0x9E, kYellow, kBlue},  // bit 7 does not blink or brighten
                        {'0', 0x47, kLightGrey, kRed},
                        {0xC9, 0x6F, kWhite, kBrown}};
  for (int i = 0; i < 4; ++i) put_text(2, 3 + i, std::string(1, char(cases[i].ch)), cases[i].attr);
  Frame f;
  video_scanout(f);
  ASSERT_EQ(f.width, 640);
  ASSERT_EQ(f.height, 400);
  ASSERT_EQ(f.rgb.size(), 640u * 400 * 3);
  for (int i = 0; i < 4; ++i) expect_cell(f, 2, 3 + i, kFont8x16 + cases[i].ch * 16, cases[i].fg, cases[i].bg);
  expect_cell(f, 2, 2, kFont8x16 + ' ' * 16, kLightGrey, kBlack);  // neighbours untouched
}

TEST_F(VideoTest, CursorDrawsItsScanLinesUnlessHidden) {
  struct Case {
    const char* name;
    uint8_t start, end;
    int first, last;  // drawn lines, none when first > last
  };
  const Case cases[] = {{"underline", 0x0D, 0x0E, 13, 14},
                        {"block", 0x00, 0x0F, 0, 15},
                        {"hidden by bit 5", 0x2D, 0x0E, 1, 0},
                        {"start after end", 0x0E, 0x0D, 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    put_text(7, 9, "A", 0x1E);
    call10(0x0200, 0, 0, 0x0709);
    call10(0x0100, 0, uint16_t(c.start << 8 | c.end));
    Frame f;
    video_scanout(f);
    expect_cell(f, 7, 9, kFont8x16 + 'A' * 16, kYellow, kBlue, c.first, c.last);
  }
}

TEST_F(VideoTest, MouseTextPointerInvertsItsCell) {
  call10(0x0100, 0, 0x2000);
  put_text(7, 5, "A", 0x1E);
  Regs m;
  m.ax = 0x0004;
  m.cx = 5 * 8 + 3;
  m.dx = 7 * 8 + 1;
  int33(m);
  Frame f;
  video_scanout(f);
  expect_cell(f, 7, 5, kFont8x16 + 'A' * 16, kYellow, kBlue);  // pointer hidden after reset

  m.ax = 0x0001;
  int33(m);
  video_scanout(f);
  // 1Eh XOR 77h = 69h: light blue on brown.
  expect_cell(f, 7, 5, kFont8x16 + 'A' * 16, Rgb{0x55, 0x55, 0xFF}, kBrown);
  expect_cell(f, 7, 6, kFont8x16 + ' ' * 16, kLightGrey, kBlack);
  EXPECT_EQ(text_cell(7, 5)[1], 0x1E);  // the buffer itself is unchanged
}

// ---- Text dump -------------------------------------------------------------------------

TEST_F(VideoTest, TextDumpIsUtf8WithTrailingBlanks) {
  put_text(0, 0, "\xC9\xCD\xCD\xBB", 0x07);
  put_text(1, 0, "\xBA" "A\x01\xBA", 0x07);
  put_text(2, 78, "\xC8\xBC", 0x07);
  const std::string dump = video_text_dump();
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t nl; (nl = dump.find('\n', start)) != std::string::npos; start = nl + 1)
    lines.push_back(dump.substr(start, nl - start));
  ASSERT_EQ(start, dump.size()) << "the dump ends with a newline";
  ASSERT_EQ(lines.size(), 25u);
  EXPECT_EQ(lines[0], "╔══╗" + std::string(76, ' '));
  EXPECT_EQ(lines[1], "║A☺║" + std::string(76, ' '));
  EXPECT_EQ(lines[2], std::string(78, ' ') + "╚╝");
  EXPECT_EQ(lines[24], std::string(80, ' '));
}

TEST(Cp437, MapsGraphicFormsAndHighHalf) {
  struct Case {
    uint8_t c;
    uint16_t u;
  };
  for (Case c : {Case{0x00, 0x0000}, Case{0x01, 0x263A}, Case{0x1F, 0x25BC}, Case{'A', 'A'}, Case{0x7F, 0x2302},
                 Case{0x80, 0x00C7}, Case{0xB0, 0x2591}, Case{0xDB, 0x2588}, Case{0xE1, 0x00DF}, Case{0xFF, 0x00A0}})
    EXPECT_EQ(kCp437ToUnicode[c.c], c.u) << int(c.c);
}

// ---- Kept screen -------------------------------------------------------------------------

class ScreenFileTest : public VideoTest {
 protected:
  void SetUp() override {
    VideoTest::SetUp();
    dir_ = std::filesystem::temp_directory_path() /
           ("dornel_screen_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    file_ = (dir_ / "state" / "screen").string();
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::vector<char> read_file() {
    std::ifstream in(file_, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  void write_file(const std::vector<char>& data) {
    std::ofstream out(file_, std::ios::binary | std::ios::trunc);
    out.write(data.data(), std::streamsize(data.size()));
  }

  std::filesystem::path dir_;
  std::string file_;
};

TEST_F(ScreenFileTest, TextScreenRoundTrips) {
  put_text(10, 20, "KEPT \xDB", 0x4E);
  call10(0x0200, 0, 0, 0x0C22);
  call10(0x0100, 0, 0x0007);
  ASSERT_TRUE(machine_save_screen(file_));
  EXPECT_FALSE(std::filesystem::exists(file_ + ".tmp"));
  const std::string dump = video_text_dump();

  machine_init(MachineConfig{});
  ASSERT_NE(video_text_dump(), dump);
  ASSERT_TRUE(machine_load_screen(file_));
  EXPECT_EQ(video_text_dump(), dump);
  EXPECT_EQ(text_cell(10, 20)[1], 0x4E);
  EXPECT_EQ(video_cursor().row, 0x0C);
  EXPECT_EQ(video_cursor().col, 0x22);
  EXPECT_EQ(video_cursor().start, 0x00);
  EXPECT_EQ(video_cursor().end, 0x07);
}

TEST_F(ScreenFileTest, GraphicsScreenRoundTrips) {
  call10(0x0013);
  far_write8(0xA000, 321, 0x2A);
  const uint8_t dac[3] = {0x3F, 0x00, 0x15};
  call10(0x1012, 0x2A, 1, 0, const_cast<uint8_t*>(dac));
  Frame before;
  video_scanout(before);
  ASSERT_TRUE(machine_save_screen(file_));

  machine_init(MachineConfig{});
  ASSERT_TRUE(machine_load_screen(file_));
  EXPECT_EQ(video_mode(), 0x13);
  EXPECT_EQ(far_read8(0x40, 0x49), 0x13);
  EXPECT_EQ(far_read8(0xA000, 321), 0x2A);
  Frame after;
  video_scanout(after);
  EXPECT_EQ(after.width, before.width);
  EXPECT_EQ(after.height, before.height);
  EXPECT_EQ(after.rgb, before.rgb);
}

TEST_F(ScreenFileTest, DamagedFilesLoadNothing) {
  put_text(0, 0, "SAVED", 0x07);
  ASSERT_TRUE(machine_save_screen(file_));
  const std::vector<char> good = read_file();
  ASSERT_GT(good.size(), 4016u);

  struct Case {
    const char* name;
    std::vector<char> data;
  };
  std::vector<Case> cases;
  cases.push_back({"empty", {}});
  cases.push_back({"magic only", std::vector<char>(good.begin(), good.begin() + 8)});
  cases.push_back({"cut short", std::vector<char>(good.begin(), good.end() - 100)});
  std::vector<char> flipped = good;
  flipped[16 + 7 + 4] ^= 0x40;  // a byte of the text buffer
  cases.push_back({"payload byte changed", flipped});
  std::vector<char> magic = good;
  magic[7] = '2';
  cases.push_back({"other version", magic});
  std::vector<char> longer = good;
  longer.push_back(0);
  cases.push_back({"trailing byte", longer});

  for (const Case& c : cases) {
    machine_init(MachineConfig{});
    put_text(0, 0, "FRESH", 0x07);
    write_file(c.data);
    EXPECT_FALSE(machine_load_screen(file_)) << c.name;
    EXPECT_EQ(text_cell(0, 0)[0], 'F') << c.name;
    EXPECT_EQ(video_mode(), 0x03) << c.name;
  }
  EXPECT_FALSE(machine_load_screen((dir_ / "missing").string()));
}

// The file a resume record names is noted with the kept screen and read back
// with it: the name holds while it leads to that same file, and no longer once
// the file was rewritten, replaced by another or removed. A record or name
// other than the noted one has nothing to hold against.
TEST_F(ScreenFileTest, ResumeNoteTravelsWithTheScreen) {
  namespace fs = std::filesystem;
  const fs::path c = dir_ / "c";
  fs::create_directories(c);
  auto write = [](const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; };
  write(c / "PIC.GIF", "GIF89a picture");
  write(c / "PICDATA", std::string(102, '\0'));
  ASSERT_TRUE(dos_mount('C', c.string()));
  machine_note_resume_record("picdata", "PIC.GIF");
  ASSERT_TRUE(machine_save_screen(file_));

  struct Case {
    const char* name;
    void (*change)(const fs::path& c);
    bool holds;
  };
  const Case cases[] = {
      {"unchanged", [](const fs::path&) {}, true},
      {"rewritten", [](const fs::path& c) { std::ofstream(c / "PIC.GIF", std::ios::binary) << "GIF89a another one"; },
       false},
      {"replaced", [](const fs::path& c) {
         std::ofstream(c / "NEW.GIF", std::ios::binary) << "GIF89a picture";
         fs::rename(c / "NEW.GIF", c / "PIC.GIF");
       }, false},
      {"removed", [](const fs::path& c) { fs::remove(c / "PIC.GIF"); }, false},
  };
  for (const Case& k : cases) {
    write(c / "PIC.GIF", "GIF89a picture");
    machine_init(MachineConfig{});
    ASSERT_TRUE(dos_mount('C', c.string()));
    machine_note_resume_record("picdata", "PIC.GIF");  // the file as it is now
    ASSERT_TRUE(machine_save_screen(file_));
    machine_init(MachineConfig{});
    ASSERT_TRUE(dos_mount('C', c.string()));
    EXPECT_TRUE(machine_resume_record_holds("picdata", "PIC.GIF")) << k.name << ": nothing loaded yet";
    ASSERT_TRUE(machine_load_screen(file_)) << k.name;
    k.change(c);
    EXPECT_EQ(machine_resume_record_holds("picdata", "PIC.GIF"), k.holds) << k.name;
    EXPECT_TRUE(machine_resume_record_holds("picdata", "OTHER.GIF")) << k.name << ": another name";
  }

  // The note's bytes are checked with the screen's: a changed one loads nothing.
  machine_init(MachineConfig{});
  ASSERT_TRUE(dos_mount('C', c.string()));
  write(c / "PIC.GIF", "GIF89a picture");
  machine_note_resume_record("picdata", "PIC.GIF");
  ASSERT_TRUE(machine_save_screen(file_));
  std::vector<char> data = read_file();
  data[data.size() - 9] ^= 1;  // a byte of the noted change time
  write_file(data);
  EXPECT_FALSE(machine_load_screen(file_));
}

// Only a regular file is read or replaced: a folder, a FIFO (which would
// block a read) or a link (which would lead the write elsewhere) is refused
// and left as it was; a save leaves nothing but the file itself.
TEST_F(ScreenFileTest, OnlyARegularFileIsReadOrReplaced) {
  namespace fs = std::filesystem;
  put_text(0, 0, "SAVED", 0x07);
  ASSERT_TRUE(machine_save_screen(file_));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / "state"), fs::directory_iterator()), 1);
  const fs::path other = dir_ / "other";
  std::ofstream(other) << "precious";
  struct Case {
    const char* name;
    void (*make)(const fs::path& at, const fs::path& other);
    const char* why;
  } cases[] = {
      {"folder", [](const fs::path& at, const fs::path&) { fs::create_directory(at); }, "it is a folder"},
      {"link", [](const fs::path& at, const fs::path& o) { fs::create_symlink(o, at); }, "it is a symbolic link"},
      {"fifo", [](const fs::path& at, const fs::path&) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); },
       "it is not a regular file"},
  };
  for (const Case& c : cases) {
    const fs::path at = dir_ / c.name;
    c.make(at, other);
    const auto type = fs::symlink_status(at).type();
    std::string why;
    EXPECT_FALSE(machine_state_file_usable(at.string(), &why)) << c.name;
    EXPECT_EQ(why, c.why) << c.name;
    EXPECT_FALSE(machine_save_screen(at.string())) << c.name;
    EXPECT_FALSE(machine_load_screen(at.string())) << c.name;
    EXPECT_EQ(fs::symlink_status(at).type(), type) << c.name;
  }
  std::ifstream in(other);
  std::string text;
  in >> text;
  EXPECT_EQ(text, "precious");
  // Nothing but what the cases made: no temporary files left behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 5);
}

}  // namespace
}  // namespace mach
