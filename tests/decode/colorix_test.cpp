// The ColoRIX and EGA Paint decoder on files built here from the layouts:
// the header phase (extensions, exact lengths, palettes cut short), rows of
// 256-colour pictures in mode 13h, plane lines and whole EGA Paint planes in
// mode 12h, the memory image built from plane bits, and the viewing flow's
// memory path (preload, then show) against the direct decode.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "decode/colorix.h"
#include "decode/picture_view.h"
#include "machine/keyboard.h"
#include "machine/video.h"

namespace {

using namespace picview;

// ---- Writing ColoRIX and EGA Paint files ----------------------------------------------------

Bytes colorix_header(int width, int height) {
  Bytes f = {'R', 'I', 'X', '3'};
  put16(f, width);
  put16(f, height);
  f.push_back(0xAF);
  f.push_back(0);
  return f;
}

// 6-bit palette of n entries.
Bytes six_bit_palette(int n) {
  Bytes pal;
  for (int i = 0; i < n; ++i) pal.insert(pal.end(), {uint8_t(i * 11 % 64), uint8_t(i * 5 % 64), uint8_t(63 - i % 64)});
  return pal;
}

// 256 colours: the palette, then width bytes per row from the top.
Bytes colorix_256(const Picture& p) {
  Bytes f = colorix_header(p.width, p.height);
  const Bytes pal = six_bit_palette(256);
  f.insert(f.end(), pal.begin(), pal.end());
  f.insert(f.end(), p.pixels.begin(), p.pixels.end());
  return f;
}

// 16 colours: 48 palette bytes, then per row from the top plane lines 0 to 3
// of width / 8 bytes.
Bytes colorix_16(const Picture& p) {
  Bytes f = colorix_header(p.width, p.height);
  const Bytes pal = six_bit_palette(16);
  f.insert(f.end(), pal.begin(), pal.end());
  for (int y = 0; y < p.height; ++y)
    for (int plane = 0; plane < 4; ++plane) {
      const Bytes line = plane_line(p, y, plane, p.width / 8);
      f.insert(f.end(), line.begin(), line.end());
    }
  return f;
}

// EGA Paint: 16 palette register values, then whole planes in the order of
// display planes 0, 2, 1, 3.
Bytes ega_paint(const Picture& p, const Bytes& registers) {
  Bytes f = registers;
  for (int plane : {0, 2, 1, 3})
    for (int y = 0; y < p.height; ++y) {
      const Bytes line = plane_line(p, y, plane, 80);
      f.insert(f.end(), line.begin(), line.end());
    }
  return f;
}

Bytes standard_registers() {
  Bytes r;
  for (int i = 0; i < 16; ++i) r.push_back(uint8_t(i < 8 ? i : i + 48));
  return r;
}

class Colorix : public PictureView {
 protected:
  int16_t show(const std::string& name, const Bytes& file, int mx = 0, int my = 0) {
    release_resources(kReleaseFile);
    const int16_t h = header(decode_colorix, name, file);
    if (h < 0) return h;
    screen(picture.planar_picture != 0, mx, my);
    return decode_colorix(1, kVideoWindow, 0);
  }
};

// ---- Header phase ---------------------------------------------------------------------------

struct HeaderCase {
  const char* name;
  const char* file_name;
  Bytes file;
  int16_t result;
  int16_t width = 0, height = 0, colours = 0, planar = 0;
  const char* info = "";
};

class ColorixHeader : public Colorix, public ::testing::WithParamInterface<HeaderCase> {};

TEST_P(ColorixHeader, ReadsTheHeader) {
  const HeaderCase& hc = GetParam();
  state.use_256 = 1;
  ASSERT_EQ(header(decode_colorix, hc.file_name, hc.file), hc.result);
  if (hc.result < 0) return;
  EXPECT_EQ(state.image_width, hc.width);
  EXPECT_EQ(state.image_height, hc.height);
  EXPECT_EQ(state.colour_count, hc.colours);
  EXPECT_EQ(has_palette, 1);
  EXPECT_EQ(palette_pending, 1);
  EXPECT_EQ(picture.planar_picture, hc.planar);
  EXPECT_STREQ(picture.info_text, hc.info);
  // A planar picture alone is shown in a 16-colour mode.
  EXPECT_EQ(state.use_256, hc.planar ? 0 : 1);
  EXPECT_EQ(display.temp_16_colour, hc.planar);
}

Bytes sized(Bytes f, size_t n) {
  f.resize(n, 0);
  return f;
}

INSTANTIATE_TEST_SUITE_P(
    Files, ColorixHeader,
    ::testing::Values(
        HeaderCase{"colours_256", "A.SCI", colorix_256(pattern(12, 5, 256)), 1, 12, 5, 256, 0, "ColoRIX"},
        HeaderCase{"colours_256_any_sc_extension", "A.SCX", colorix_256(pattern(3, 2, 256)), 1, 3, 2, 256, 0, "ColoRIX"},
        HeaderCase{"colours_16_scg", "A.SCG", colorix_16(pattern(16, 4, 16)), 1, 16, 4, 16, 1, "ColoRIX"},
        HeaderCase{"colours_16_scu", "A.SCU", colorix_16(pattern(16, 4, 16)), 1, 16, 4, 16, 1, "ColoRIX"},
        HeaderCase{"colours_16_scr", "A.SCR", colorix_16(pattern(16, 4, 16)), 1, 16, 4, 16, 1, "ColoRIX"},
        HeaderCase{"colours_16_scp", "A.SCP", colorix_16(pattern(16, 4, 16)), 1, 16, 4, 16, 1, "ColoRIX"},
        HeaderCase{"ega_paint_scr", "E.SCR", sized(standard_registers(), kEgaPaintScrBytes), 1, 640, 350, 16, 1,
                   "EGA Paint"},
        HeaderCase{"ega_paint_scp", "E.SCP", sized(standard_registers(), kEgaPaintScpBytes), 1, 640, 480, 16, 1,
                   "EGA Paint"},
        // One byte more and it is read as ColoRIX: no "RIX3".
        HeaderCase{"scr_one_byte_longer", "E.SCR", sized(standard_registers(), kEgaPaintScrBytes + 1), kNotValid},
        // The length of the other extension's screen is not an EGA Paint screen.
        HeaderCase{"scp_of_scr_length", "E.SCP", sized(standard_registers(), kEgaPaintScrBytes), kNotValid},
        HeaderCase{"sci_of_scr_length", "E.SCI", sized(standard_registers(), kEgaPaintScrBytes), kNotValid},
        HeaderCase{"palette_256_cut_short", "C.SCI", sized(colorix_header(4, 4), 10 + 767), kFileError},
        HeaderCase{"palette_16_cut_short", "C.SCG", sized(colorix_header(16, 4), 10 + 47), kFileError},
        HeaderCase{"short_header", "C.SCI", Bytes{'R', 'I', 'X', '3', 1, 0}, kFileError},
        HeaderCase{"no_signature", "C.SCI", sized(Bytes{'R', 'I', 'X', '2'}, 900), kNotValid},
        HeaderCase{"width_beyond_a_word", "C.SCI", [] { auto f = colorix_256(pattern(1, 1, 2)); f[5] = 0x80; return f; }(),
                   kSizeConflict}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Colorix, PaletteBytesAreSixBitValues) {
  Bytes f = colorix_header(1, 1);
  Bytes pal(768, 0);
  pal[0] = 0x3F;
  pal[1] = 0x01;
  pal[767] = 0x20;
  f.insert(f.end(), pal.begin(), pal.end());
  f.push_back(0);
  ASSERT_EQ(header(decode_colorix, "P.SCI", f), 1);
  EXPECT_EQ(pic_palette[0], 0xFC);
  EXPECT_EQ(pic_palette[1], 4);
  EXPECT_EQ(pic_palette[767], 0x80);
}

TEST_F(Colorix, EgaPaintRegistersBecomeColours) {
  Bytes regs = standard_registers();
  regs[1] = 0x24;  // red, both bits
  ASSERT_EQ(header(decode_colorix, "R.SCR", sized(regs, kEgaPaintScrBytes)), 1);
  EXPECT_EQ(pic_palette[3], 255);
  EXPECT_EQ(pic_palette[4], 0);
  EXPECT_EQ(pic_palette[5], 0);
  EXPECT_EQ(pic_palette[3 * 15], 255);  // register 63: white
  EXPECT_EQ(ega_palette[1], 0x24);
}

// ---- Pixel phase ---------------------------------------------------------------------------

TEST_F(Colorix, RowsOf256ColoursFromTheTop) {
  const Picture p = pattern(123, 77, 256);
  ASSERT_EQ(show("T.SCI", colorix_256(p), 100, 60), 0);
  EXPECT_EQ(wrong(p, 100, 60, 123, 77, byte_pixel), 0);
  EXPECT_EQ(byte_pixel(99, 60), 0);
  EXPECT_EQ(byte_pixel(100, 59), 0);
}

// A file that ends early is shown as far as it goes, and the end noted.
TEST_F(Colorix, ShortRowEndsThePictureAfterTheRowsDrawn) {
  const Picture p = pattern(40, 10, 256);
  Bytes f = colorix_256(p);
  f.resize(f.size() - 40 * 3 - 1);  // rows 0 to 5 whole, row 6 short
  data_end = DataEnd{};
  EXPECT_EQ(show("S.SCI", f), 0);
  EXPECT_EQ(wrong(p, 0, 0, 40, 6, byte_pixel), 0);
  for (int x = 0; x < 39; ++x) EXPECT_EQ(byte_pixel(x, 6), p.at(x, 6)) << x;
  EXPECT_EQ(data_end.ended, 1);
  EXPECT_EQ(data_end.rows, 6);
}

TEST_F(Colorix, SixteenColourPlaneLinesIntoThePlanes) {
  for (const auto& [w, h] : std::vector<std::pair<int, int>>{{64, 30}, {8, 1}, {320, 200}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    const Picture p = pattern(w, h, 16);
    ASSERT_EQ(show("T.SCG", colorix_16(p), 160, 100), 0);
    EXPECT_EQ(wrong(p, 160, 100, w, h, planar_pixel), 0);
    EXPECT_EQ(planar_pixel(159, 100), 0);
    EXPECT_EQ(planar_pixel(160, 99), 0);
  }
}

TEST_F(Colorix, SixteenColourPictureWiderThanTheScreenIsClippedAtTheLine) {
  const Picture p = pattern(800, 6, 16);
  ASSERT_EQ(show("W.SCG", colorix_16(p)), 0);
  EXPECT_EQ(wrong(p, 0, 0, 640, 6, planar_pixel), 0);
}

TEST_F(Colorix, ShortPlaneLineEndsThePicture) {
  const Picture p = pattern(64, 8, 16);
  Bytes f = colorix_16(p);
  f.resize(f.size() - 8 * 4 * 2);  // the last two rows missing
  data_end = DataEnd{};
  EXPECT_EQ(show("S.SCG", f), 0);
  EXPECT_EQ(wrong(p, 0, 0, 64, 6, planar_pixel), 0);
  EXPECT_EQ(data_end.ended, 1);
  EXPECT_EQ(data_end.rows, 6);
}

TEST_F(Colorix, EgaPaintPlanesGoToDisplayPlanesZeroTwoOneThree) {
  const Picture p = pattern(640, 350, 16);
  ASSERT_EQ(show("E.SCR", ega_paint(p, standard_registers())), 0);
  EXPECT_EQ(wrong(p, 0, 0, 640, 350, planar_pixel), 0);
  const Picture q = pattern(640, 480, 16);
  ASSERT_EQ(show("E.SCP", ega_paint(q, standard_registers())), 0);
  EXPECT_EQ(wrong(q, 0, 0, 640, 480, planar_pixel), 0);
}

TEST_F(Colorix, EscapeStopsAndOtherKeysAreReturned) {
  const Picture p = pattern(32, 20, 16);
  mach::kbd_push(0x1E61);  // 'a'
  EXPECT_EQ(show("K.SCG", colorix_16(p)), 'A');
  EXPECT_EQ(wrong(p, 0, 0, 32, 20, planar_pixel), 0);
  mach::kbd_push(0x011B);
  EXPECT_EQ(show("K.SCI", colorix_256(pattern(10, 10, 256))), 27);
}

TEST_F(Colorix, PlaneLinesIntoMemory) {
  // A memory image narrower than the picture: the bits beyond the shown
  // width stay out of the next row.
  const Picture p = pattern(24, 9, 16);
  ASSERT_EQ(header(decode_colorix, "M.SCG", colorix_16(p)), 1);
  screen(true, 80, 40);  // margins do not reach the memory image
  state.shown_width = 21;
  const uint16_t segment = dos_alloc(uint16_t((21 * 9 + 16) / 16 + 1));
  ASSERT_NE(segment, 0);
  far_set(segment, 0, 0xEE, 21 * 9 + 16);
  state.decode_to_memory = 1;
  EXPECT_EQ(decode_colorix(1, segment, 1), 0);
  state.decode_to_memory = 0;
  EXPECT_EQ(wrong(p, 0, 0, 21, 9, [segment](int x, int y) { return image_byte(segment, uint32_t(y) * 21 + x); }), 0);
  EXPECT_EQ(image_byte(segment, 21 * 9), 0xEE);
  dos_free(segment);
}

TEST_F(Colorix, ReaderBufferSmallerThanAPlaneLineIsOutOfMemoryIntoMemory) {
  ASSERT_EQ(header(decode_colorix, "B.SCG", colorix_16(pattern(640, 2, 16))), 1);
  screen(true);
  reader.read_buffer_size = 79;
  const uint16_t segment = dos_alloc(uint16_t(640 * 2 / 16 + 2));
  state.decode_to_memory = 1;
  EXPECT_EQ(decode_colorix(1, segment, 1), kNoMemory);
  state.decode_to_memory = 0;
  dos_free(segment);
}

// ---- The viewing flow -------------------------------------------------------------------------

TEST_F(Colorix, SixteenColourPictureSwitchesAVgaToASixteenColourMode) {
  const Picture p = pattern(64, 40, 16);
  write("V.SCG", colorix_16(p));
  ASSERT_EQ(state.use_256, 1);
  ASSERT_EQ(view_file("V.SCG", kStageShow, 0), 0);
  EXPECT_EQ(mach::video_mode(), 0x12);
  EXPECT_EQ(wrong(p, state.margin_x, state.margin_y, 64, 40, planar_pixel), 0);
  EXPECT_EQ(state.margin_x, 288);
  // The colours on the screen are the file's 6-bit values.
  const mach::Frame f = capture();
  const Bytes pal = six_bit_palette(16);
  const uint8_t index = p.at(5, 3);
  const uint8_t* rgb = rgb_at(f, 288 + 5, state.margin_y + 3);
  for (int c = 0; c < 3; ++c) EXPECT_EQ(rgb[c], widen6(pal[3 * index + c])) << c;
}

TEST_F(Colorix, MemoryPathMatchesTheDirectDecode) {
  struct Case {
    const char* name;
    Bytes file;
  };
  const std::vector<Case> cases = {
      {"SMALL.SCG", colorix_16(pattern(96, 50, 16))},
      {"LARGE.SCG", colorix_16(pattern(800, 600, 16))},
      {"PAINT.SCR", ega_paint(pattern(640, 350, 16), standard_registers())},
      {"PAINT.SCP", ega_paint(pattern(640, 480, 16), standard_registers())},
      {"SMALL.SCI", colorix_256(pattern(200, 120, 256))},
      {"LARGE.SCI", colorix_256(pattern(720, 540, 256))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write(c.name, c.file);
    direct_and_preloaded(c.name);
  }
}

}  // namespace

namespace {

using namespace picview;

// A 1024 x 768 planar mode holds 96 KB a plane: lines below 512 are reached
// through the second bank.
TEST_F(Colorix, PlanarPictureAcrossTheBanksOf1024x768) {
  const Picture p = pattern(1024, 700, 16);
  write("BIG.SCG", colorix_16(p));
  state.mode16_index = 3;
  ASSERT_EQ(view_file("BIG.SCG", kStageShow, 0), 0);
  ASSERT_EQ(state.screen_width, 1024);
  ASSERT_EQ(state.margin_y, 34);
  const mach::Frame f = capture();
  ASSERT_EQ(f.width, 1024);
  const Bytes pal = six_bit_palette(16);
  int bad = 0;
  for (int y = 0; y < 700; ++y)
    for (int x = 0; x < 1024; ++x) {
      const uint8_t* rgb = rgb_at(f, x, 34 + y);
      const uint8_t i = p.at(x, y);
      if (rgb[0] != widen6(pal[3 * i]) || rgb[1] != widen6(pal[3 * i + 1]) || rgb[2] != widen6(pal[3 * i + 2])) ++bad;
    }
  EXPECT_EQ(bad, 0);
}

}  // namespace
