// The Targa writer's packets, the screen read back as colours for the PCX
// and Targa writers (15-bit packing, component order, hi-colour margins),
// the two writers' questions and notices on the text screen, and the
// expansion of a run-length Targa file byte by byte.
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "state/results.h"
#include "core/view.h"
#include "decode/decoder.h"
#include "decode/row_source.h"
#include "display/banks.h"
#include "display/pixels.h"
#include "display/boxes.h"
#include "encode/convert.h"
#include "encode/pcx_writer.h"
#include "encode/targa_writer.h"
#include "machine/keyboard.h"
#include "machine/machine.h"
#include "machine/vga_core.h"
#include "machine/video.h"
#include "unit/fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes repeat(const Bytes& pixel, int n) {
  Bytes out;
  for (int i = 0; i < n; ++i) out.insert(out.end(), pixel.begin(), pixel.end());
  return out;
}
Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
// n pixels of `size` bytes, each unlike its neighbours.
Bytes distinct(int n, int size) {
  Bytes out;
  for (int i = 0; i < n; ++i)
    for (int b = 0; b < size; ++b) out.push_back(uint8_t(b == 0 ? i : i * 3 + b));
  return out;
}
Bytes slice(const Bytes& b, int from, int to) { return Bytes(b.begin() + from, b.begin() + to); }

TEST(TargaPackets, RunsRawPacketsAndRowEnds) {
  const Bytes p24 = {1, 2, 3}, q24 = {1, 2, 4}, p16 = {0x34, 0x12}, q16 = {0x34, 0x13};
  const Bytes raw128 = distinct(128, 3), raw129 = distinct(129, 3);
  struct Case {
    const char* name;
    Bytes pixels;
    uint16_t size;
    Bytes want;
  };
  const Case cases[] = {
      {"200 equal: runs of 128 and 72", repeat(p24, 200), 3, cat({{0xFF}, p24, {0xC7}, p24})},
      {"128 equal: one run", repeat(p24, 128), 3, cat({{0xFF}, p24})},
      {"129 equal: 128 and a single raw pixel", repeat(p24, 129), 3, cat({{0xFF}, p24, {0x00}, p24})},
      {"128 different: one raw packet", raw128, 3, cat({{0x7F}, raw128})},
      {"129 different: raw 128 then raw 1", raw129, 3,
       cat({{0x7F}, slice(raw129, 0, 384), {0x00}, slice(raw129, 384, 387)})},
      {"a raw packet stops before a pixel equal to its last", cat({q24, p24, p24, p24}), 3,
       cat({{0x01}, q24, p24, {0x81}, p24})},
      {"a run then different pixels", cat({p24, p24, q24, p24}), 3, cat({{0x81}, p24, {0x01}, q24, p24})},
      {"one pixel: raw", p24, 3, cat({{0x00}, p24})},
      // p and q share their first byte: equal first bytes make no run.
      {"16-bit pixels compare as whole words", cat({p16, q16, q16}), 2, cat({{0x01}, p16, q16, {0x00}, q16})},
      {"16-bit run of 2", repeat(p16, 2), 2, cat({{0x81}, p16})},
  };
  for (const Case& c : cases) {
    const uint16_t count = uint16_t(c.pixels.size() / c.size);
    Bytes out(c.pixels.size() + count + 8, 0xEE);
    const uint16_t n = encode_targa_row(c.pixels.data(), count, c.size, out.data());
    out.resize(n);
    EXPECT_EQ(out, c.want) << c.name;
  }
}

// ---- the screen read back as colours -------------------------------------------------------

class ScreenColourTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    desc = &image_desc;
    row_source = &row_source_record;
  }
  // A VESA mode of 640 x 480 with `bytes` bytes a pixel, the window stepped
  // by 4F05h.
  void vesa_mode(uint16_t number, uint8_t kind, uint8_t bytes, uint8_t bits) {
    BiosRegs r{};
    r.ax = 0x4F02;
    r.bx = number;
    video_bios(r);
    ASSERT_EQ(r.ax, 0x004F);
    state.chipset_id = 21;
    state.use_256 = 1;
    display.linear_memory = 1;
    display.tall_256_modes = 1;
    state.screen_width = 640;
    state.screen_height = 480;
    state.bytes_per_line = int16_t(640 * bytes);
    state.memory_units = 16;
    state.virtual_rows = 480;
    state.bank_count = 5;
    state.bank_step = 1;
    state.bank_param_a = 1;
    display.current_bank = 0;
    display.selected_bank = kNoBank;
    *desc = ImageDesc{};
    desc->mode_kind = kind;
    desc->pixel_bytes = bytes;
    desc->pixel_bits = bits;
    desc->plane_count = 1;
    desc->bytes_per_line = uint16_t(state.bytes_per_line);
  }
  static void put_word(uint32_t at, uint16_t w) {
    auto& m = mach::vga_memory();
    m[at] = uint8_t(w);
    m[at + 1] = uint8_t(w >> 8);
  }
};

TEST_F(ScreenColourTest, ColoursByDisplayAndDestination) {
  // Screen row 3 from column 5 holds three pixels: on the 256-colour screen
  // indexes 1, 2, 3 of the palette; on the 16-bit screen the same colours
  // as words; on the 15-bit screen as 15-bit words.
  const uint8_t colours[4][3] = {{0, 0, 0}, {200, 100, 52}, {255, 255, 255}, {8, 132, 248}};
  struct Case {
    const char* name;
    uint16_t mode;
    uint8_t kind, bytes, bits;
    int16_t dest;
    int16_t red_first;
    Bytes want;
  };
  // 15-bit words 0RRRRRGGGGGBBBBB, little-endian: (25, 12, 6) = 0x6586;
  // white 0x7FFF; (1, 16, 31) = 0x061F.
  const Bytes words15 = {0x86, 0x65, 0xFF, 0x7F, 0x1F, 0x06};
  const Case cases[] = {
      {"palette to 15-bit words", 0x101, 1, 1, 8, kRgb15, 0, words15},
      {"palette to blue, green, red", 0x101, 1, 1, 8, kRgb24, 0, {52, 100, 200, 255, 255, 255, 248, 132, 8}},
      {"palette to red, green, blue", 0x101, 1, 1, 8, kRgb24, 1, {200, 100, 52, 255, 255, 255, 8, 132, 248}},
      // 16-bit words keep all five green bits of a 15-bit word.
      {"16-bit screen to 15-bit words", 0x111, 3, 2, 16, kRgb15, 0, words15},
      {"16-bit screen to red, green, blue", 0x111, 3, 2, 16, kRgb24, 1,
       {200, 100, 48, 248, 252, 248, 8, 132, 248}},
      {"15-bit screen to 15-bit words", 0x110, 2, 2, 15, kRgb15, 0, words15},
  };
  for (const Case& c : cases) {
    vesa_mode(c.mode, c.kind, c.bytes, c.bits);
    std::memcpy(dac_palette, colours, sizeof colours);
    const uint32_t at = 3u * uint16_t(state.bytes_per_line) + 5u * c.bytes;
    for (int i = 0; i < 3; ++i) {
      const uint8_t* rgb = colours[i + 1];
      if (c.kind == 1) mach::vga_memory()[at + i] = uint8_t(i + 1);
      if (c.kind == 2) put_word(at + 2 * i, uint16_t((rgb[0] >> 3) << 10 | (rgb[1] >> 3) << 5 | rgb[2] >> 3));
      if (c.kind == 3) put_word(at + 2 * i, uint16_t((rgb[0] >> 3) << 11 | (rgb[1] >> 2) << 5 | rgb[2] >> 3));
    }
    state.margin_x = 5;
    state.margin_y = 3;
    state.shown_width = 3;
    state.shown_virtual_rows = 2;
    prepare_screen_row_source();
    RowSource& s = *row_source;
    Bytes out(4 * 3, 0xEE);
    const int16_t n = read_screen_colours(s, out.data(), 3, c.dest, c.red_first);
    ASSERT_EQ(n, int16_t(c.want.size())) << c.name;
    out.resize(size_t(n));
    EXPECT_EQ(out, c.want) << c.name;
    EXPECT_EQ(s.rows_left, 1) << c.name;
  }
}

TEST_F(ScreenColourTest, LongHiColourRowsComeWhole) {
  // 1100 pixels of 16 bits from column 100: more than the row buffer holds
  // once widened to three bytes; every pixel arrives.
  vesa_mode(0x111, 3, 2, 16);
  state.screen_width = 1280;
  const uint16_t width = 1100;
  for (uint32_t i = 0; i < width; ++i) put_word(2 * (100 + i), uint16_t(i * 37));
  state.margin_x = 100;
  state.margin_y = 0;
  state.shown_width = int16_t(width);
  state.shown_virtual_rows = 1;
  desc->bytes_per_line = 2560;
  state.bytes_per_line = 2560;
  prepare_screen_row_source();
  Bytes out(4u * width, 0);
  ASSERT_EQ(read_screen_colours(*row_source, out.data(), width, kRgb15, 0), 2 * width);
  for (uint32_t i = 0; i < width; ++i) {
    const uint16_t w16 = uint16_t(i * 37);
    const uint16_t want = uint16_t((w16 >> 11) << 10 | ((w16 >> 6) & 31) << 5 | (w16 & 31));
    ASSERT_EQ(uint16_t(out[2 * i] | out[2 * i + 1] << 8), want) << "pixel " << i;
  }
}

// ---- questions and notices on the text screen ------------------------------------------

// Every text screen the writer shows while it waits for a key or the clock,
// with the next scripted key given when it asks for one.
struct Watch {
  std::string keys;
  size_t next = 0;
  std::set<std::string> screens;
};
Watch* watch = nullptr;

void on_input(mach::InputCheck kind) {
  static bool inside = false;  // the dump and the keyboard check input too
  if (inside) return;
  inside = true;
  watch->screens.insert(mach::video_text_dump());
  if (kind != mach::InputCheck::tick_read && !mach::kbd_available() && watch->next < watch->keys.size())
    mach::kbd_push(uint16_t(uint8_t(watch->keys[watch->next++])));
  inside = false;
}

class WriterTextTest : public ProgramTest {
 protected:
  Watch w;
  void SetUp() override {
    ProgramTest::SetUp();
    reset_boxes();
    desc = &image_desc;
    row_source = &row_source_record;
    state.text_colour = 0x1E;
    state.has_dac = 1;
    state.shown_width = 8;
    state.shown_virtual_rows = 2;
    watch = &w;
    mach::host_hooks().input_check = on_input;
  }
  void TearDown() override {
    mach::host_hooks().input_check = nullptr;
    release_resources(0xEF);
    watch = nullptr;
    ProgramTest::TearDown();
  }
  // Some screen shown had `text` on text row `row`.
  bool shown(int row, const std::string& text) const {
    for (const std::string& dump : w.screens) {
      size_t start = 0;
      for (int i = 0; i < row && start != std::string::npos; ++i) start = dump.find('\n', start) + 1;
      if (dump.compare(start, text.size(), text) == 0) return true;
    }
    return false;
  }
};

TEST_F(WriterTextTest, PcxQuestionAndNotices) {
  struct Case {
    uint8_t kind;
    const char* keys;
    bool asked;
    const char* notice;
  };
  const Case cases[] = {
      {1, "YY", true, "Packing data into PCX 24 bit, 3 plane format"},
      {1, "YN", true, "Packing data into PCX format"},
      {0, "Y", false, "Packing data into PCX 16 color, 4 plane format"},
      {4, "Y", false, "Packing data into PCX 24 bit, 3 plane format"},
  };
  for (const Case& c : cases) {
    w = Watch{c.keys, 0, {}};
    desc->mode_kind = c.kind;
    state.use_256 = c.kind != 0;
    char path[kPathBuf] = "C:\\PIC";
    EXPECT_EQ(write_pcx(path, 0, 0), 0);
    w.screens.insert(mach::video_text_dump());  // the closing messages stay
    EXPECT_TRUE(shown(0, "Do you want to convert to PCX? "));
    EXPECT_EQ(shown(3, "Do you want a 24 bit PCX file? "), c.asked) << c.notice;
    EXPECT_TRUE(shown(0, c.notice)) << c.notice;
    EXPECT_TRUE(shown(1, "Please stand by.")) << c.notice;
    EXPECT_TRUE(shown(0, "File saved as C:\\PIC.PCX")) << c.notice;
    EXPECT_EQ(w.next, std::strlen(c.keys)) << c.notice;
    close_all_boxes();
    std::filesystem::remove(dir / "PIC.PCX");
  }
}

TEST_F(WriterTextTest, TargaQuestionsAndNotices) {
  struct Case {
    const char* keys;
    const char* notice;
    uint8_t type, depth;
  };
  const Case cases[] = {
      {"YNN", "Packing data into Targa 16 format", 2, 16},
      {"YNY", "Packing data into Targa 16 compressed format", 10, 16},
      {"YYN", "Packing data into Targa 24 format", 2, 24},
      {"YYY", "Packing data into Targa 24 compressed format", 10, 24},
  };
  desc->mode_kind = 1;
  state.use_256 = 1;
  for (const Case& c : cases) {
    w = Watch{c.keys, 0, {}};
    char path[kPathBuf] = "C:\\PIC";
    EXPECT_EQ(write_targa(path, 0, 0), 0);
    w.screens.insert(mach::video_text_dump());  // the closing messages stay
    EXPECT_TRUE(shown(3, "Do you want a Targa 24 file? ")) << c.notice;
    EXPECT_TRUE(shown(4, "Do you want a compressed file? ")) << c.notice;
    EXPECT_TRUE(shown(0, c.notice)) << c.notice;
    EXPECT_TRUE(shown(0, "File saved as C:\\PIC.TGA")) << c.notice;
    std::ifstream in(dir / "PIC.TGA", std::ios::binary);
    const Bytes file((std::istreambuf_iterator<char>(in)), {});
    ASSERT_GE(file.size(), 18u) << c.notice;
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 18),
              (Bytes{0, 0, c.type, 0, 0, 0, 0, 0, 0, 0, 0, 0, 8, 0, 2, 0, c.depth, 0}))
        << c.notice;
    close_all_boxes();
    std::filesystem::remove(dir / "PIC.TGA");
  }
}

TEST_F(WriterTextTest, ExpandedCopyByteByByte) {
  const Bytes header16 = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  struct Case {
    const char* name;
    Bytes file;
    Bytes want;
  };
  const Case cases[] = {
      // 3 x 2, 24 bits, rows right to left from the bottom: a run of four
      // crosses into the second row, then two raw pixels.
      {"a run across a row end, right-to-left rows put in place",
       {0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 2, 0, 24, 0x10,
        0x83, 10, 20, 30, 0x01, 0, 0, 255, 255, 0, 0},
       cat({header16, {3, 0, 2, 0, 16, 0x00},
            {0x41, 0x0C, 0x41, 0x0C, 0x41, 0x0C, 0x1F, 0x00, 0x00, 0x7C, 0x41, 0x0C}})},
      // 2 x 1 through a colour map of two 24-bit entries, top row first.
      {"colour map entries, not the display's palette; the row order kept",
       {0, 1, 9, 0, 0, 2, 0, 24, 0, 0, 0, 0, 2, 0, 1, 0, 8, 0x20,
        0, 0, 248, 248, 0, 0, 0x81, 1},
       cat({header16, {2, 0, 1, 0, 16, 0x20}, {0x1F, 0x00, 0x1F, 0x00}})},
      // 2 x 1 of 16 bits with the attribute bit set: the copy's words drop it.
      {"16-bit pixels lose their attribute bit",
       {0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 1, 0, 16, 0x01, 0x81, 0x21, 0x84},
       cat({header16, {2, 0, 1, 0, 16, 0x00}, {0x21, 0x04, 0x21, 0x04}})},
  };
  std::snprintf(state.spec_dir, kPathBuf, "C:\\");
  for (const Case& c : cases) {
    touch("RLE.TGA", std::string(c.file.begin(), c.file.end()));
    std::filesystem::remove(dir / "FLAT.TGA");
    std::memset(dac_palette, 0x55, sizeof dac_palette);
    w = Watch{"YFLAT\r", 0, {}};
    reset_boxes();
    std::snprintf(state.filespec, kPathBuf, "C:\\RLE.TGA");
    std::snprintf(picture.info_text, sizeof picture.info_text, "C:\\RLE");
    state.file_type = kTga;
    state.image_width = 640;
    view_flags.expand_in_progress = 1;
    EXPECT_EQ(view_file(state.filespec, 0, 0), 0) << c.name;
    view_flags.expand_in_progress = 0;
    w.screens.insert(mach::video_text_dump());
    EXPECT_EQ(view_flags.expand_written, 1) << c.name;
    EXPECT_EQ(state.image_width, 640) << c.name << ": the shown picture's size was kept";
    EXPECT_EQ(dac_palette[7], 0x55) << c.name << ": the display's palette was put back";
    EXPECT_TRUE(shown(1, "C:\\RLE.TGA exists. Must be different.")) << c.name;
    EXPECT_TRUE(shown(2, "New filename ? FLAT")) << c.name;
    EXPECT_TRUE(shown(3, "Expanding C:\\RLE.TGA into C:\\FLAT.TGA")) << c.name;
    EXPECT_TRUE(shown(2, "Press Enter to continue")) << c.name;
    std::ifstream in(dir / "FLAT.TGA", std::ios::binary);
    const Bytes file((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(file, c.want) << c.name;
    close_all_boxes();
  }
}

TEST_F(WriterTextTest, ExpansionRefusesTheFilesOwnName) {
  // Typed as "RLE" in the picture's folder, and as ".\\RLE.TGA": both name
  // the file being read; asked again each time, then written as NEW.
  const Bytes rle = {0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 1, 0, 24, 0, 0x81, 1, 2, 3};
  touch("RLE.TGA", std::string(rle.begin(), rle.end()));
  std::snprintf(state.spec_dir, kPathBuf, "C:\\");
  w = Watch{"YRLE\r.\\RLE.TGA\rNEW\r", 0, {}};
  std::snprintf(state.filespec, kPathBuf, "C:\\RLE.TGA");
  std::snprintf(picture.info_text, sizeof picture.info_text, "C:\\RLE");
  state.file_type = kTga;
  view_flags.expand_in_progress = 1;
  EXPECT_EQ(view_file(state.filespec, 0, 0), 0);
  view_flags.expand_in_progress = 0;
  EXPECT_EQ(w.next, w.keys.size());
  EXPECT_TRUE(std::filesystem::exists(dir / "NEW.TGA"));
  std::ifstream in(dir / "RLE.TGA", std::ios::binary);
  EXPECT_EQ(Bytes((std::istreambuf_iterator<char>(in)), {}), rle);
  close_all_boxes();
}

}  // namespace
