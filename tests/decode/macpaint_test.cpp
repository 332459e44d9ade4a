// The MacPaint decoder on files built here byte by byte: the MacBinary
// header rule, PackBits runs across rows, inverted bits, damaged files.
#include <gtest/gtest.h>

#include <cstring>

#include "decode/decoder_fixture.h"
#include "decode/macpaint.h"
#include "display/display.h"
#include "display/mode_choice.h"
#include "display/palette.h"

namespace {
using namespace dtest;

constexpr int kW = 576, kH = 720, kRowBytes = 72;

// PackBits of one 72-byte row of bits (set = black).
Bytes packbits(const Bytes& row) {
  Bytes out;
  size_t i = 0;
  while (i < row.size()) {
    size_t run = 1;
    while (i + run < row.size() && run < 128 && row[i + run] == row[i]) ++run;
    if (run >= 2) {
      out.push_back(uint8_t(1 - int(run)));
      out.push_back(row[i]);
      i += run;
      continue;
    }
    size_t j = i;
    while (j < row.size() && j - i < 128 && !(j + 1 < row.size() && row[j] == row[j + 1])) ++j;
    out.push_back(uint8_t(j - i - 1));
    out.insert(out.end(), row.begin() + long(i), row.begin() + long(j));
    i = j;
  }
  return out;
}

// The picture's bits: a pattern of black and white.
bool black(int x, int y) { return ((x / 7) ^ (y / 5) ^ (x * y % 13 == 0)) & 1; }

Bytes picture_rows() {
  Bytes out;
  for (int y = 0; y < kH; ++y) {
    Bytes row(kRowBytes, 0);
    for (int x = 0; x < kW; ++x)
      if (black(x, y)) row[size_t(x / 8)] |= uint8_t(0x80 >> (x & 7));
    append(out, packbits(row));
  }
  return out;
}

Bytes macbinary_header(uint8_t name_length = 8) {
  Bytes h(128, 0);
  h[1] = name_length;
  std::memcpy(h.data() + 2, "PICTURE1", 8);
  std::memcpy(h.data() + 65, "PNTGMPNT", 8);
  return h;
}

Bytes mac_file(bool macbinary, const Bytes& rows) {
  Bytes file;
  if (macbinary) append(file, macbinary_header());
  Bytes mac_header(512, 0);
  mac_header[3] = 2;  // version
  append(file, mac_header);
  append(file, rows);
  return file;
}

class MacTest : public DecoderTest {
 protected:
  int16_t show_mac(const Bytes& file) { return show(decode_macpaint, file, "T.MAC"); }
  // White is 1, black 0 (the bits come out inverted).
  std::string first_wrong(int rows) {
    for (int y = 0; y < rows; ++y)
      for (int x = 0; x < 320; ++x)
        if (pixel(x, y) != (black(x, y) ? 0 : 1))
          return std::to_string(x) + "," + std::to_string(y) + ": shown " + std::to_string(pixel(x, y));
    return "";
  }
};

TEST(MacBinaryRule, ExactlyTheFourBytes) {
  struct Case {
    int at;
    uint8_t value;
    bool header;
  };
  const Case cases[] = {
      {1, 8, true},    {1, 1, true},     {1, 63, true},   {1, 0, false}, {1, 64, false},
      {0, 1, false},   {74, 1, false},   {82, 1, false},  {83, 0xFF, true},  // a length is not looked at
      {75, 0xFF, true}, {73, 0xFF, true}, {81, 0xFF, true}, {127, 0xFF, true},
  };
  for (const Case& c : cases) {
    Bytes h = macbinary_header();
    h[size_t(c.at)] = c.value;
    EXPECT_EQ(is_macbinary_header(h.data()), c.header) << "byte " << c.at << " = " << int(c.value);
  }
}

TEST_F(MacTest, HeaderPhase) {
  display.temp_16_colour = 1;
  ASSERT_EQ(header(decode_macpaint, mac_file(false, picture_rows()), "A.MAC"), 0);
  EXPECT_EQ(state.image_width, kW);
  EXPECT_EQ(state.image_height, kH);
  EXPECT_EQ(state.colour_count, 2);
  EXPECT_EQ(has_palette, 0);
  EXPECT_EQ(palette_pending, 1);
  EXPECT_EQ(display.temp_16_colour, 0);
  EXPECT_STREQ(picture.info_text, "MacIntosh B&W file");
  EXPECT_EQ(header(decode_macpaint, Bytes(127, 0), "B.MAC"), kFileError);
}

TEST_F(MacTest, WithAndWithoutMacBinary) {
  for (const bool macbinary : {false, true}) {
    ASSERT_EQ(show_mac(mac_file(macbinary, picture_rows())), 0);
    EXPECT_EQ(first_wrong(200), "") << "MacBinary " << macbinary;
  }
}

// A header whose lengths lie (a data fork far longer or shorter than the
// file) changes nothing: the picture is read from offset 640 to its end.
TEST_F(MacTest, MacBinaryLengthsAreNotTrusted) {
  for (const uint8_t fill : {0x00, 0xFF}) {
    Bytes file = mac_file(true, picture_rows());
    for (int i = 83; i < 91; ++i) file[size_t(i)] = fill;  // data and resource fork lengths
    ASSERT_EQ(show_mac(file), 0);
    EXPECT_EQ(first_wrong(200), "");
  }
}

// FDh 00h gives four bytes FFh after inversion: 32 white pixels.
TEST_F(MacTest, RunsAndInversion) {
  Bytes rows = {0xFD, 0x00, 0x00, 0xF0};  // 4 x 00, then the literal F0
  ASSERT_EQ(show_mac(mac_file(false, rows)), 0);
  for (int x = 0; x < 32; ++x) EXPECT_EQ(pixel(x, 0), 1) << x;
  for (int x = 32; x < 36; ++x) EXPECT_EQ(pixel(x, 0), 0) << x;
  for (int x = 36; x < 40; ++x) EXPECT_EQ(pixel(x, 0), 1) << x;
}

// A run that ends in the middle of the next row is split over both rows.
TEST_F(MacTest, RunSplitOverTwoRows) {
  Bytes rows = {uint8_t(1 - 70), 0x00,           // 70 bytes of row 0
                uint8_t(1 - 10), 0xFF,           // 2 bytes of row 0, 8 of row 1
                uint8_t(1 - 64), 0x0F};          // the rest of row 1
  ASSERT_EQ(show_mac(mac_file(false, rows)), 0);
  EXPECT_EQ(pixel(70 * 8 - 1 - 256, 0), 1);
  EXPECT_EQ(pixel(0, 1), 0);
  EXPECT_EQ(pixel(63, 1), 0);
  EXPECT_EQ(pixel(64, 1), 1);
  EXPECT_EQ(pixel(68, 1), 0);
}

// A file that ends early is shown as far as it goes: the rows it holds,
// no more, and the end noted; a file shorter than its headers shows
// nothing; nothing hangs.
TEST_F(MacTest, ShortFilesEndCleanly) {
  Bytes rows = picture_rows();
  rows.resize(rows.size() / 10);
  data_end = DataEnd{};
  ASSERT_EQ(show_mac(mac_file(false, rows)), 0);
  EXPECT_EQ(first_wrong(20), "");
  EXPECT_EQ(pixel(100, 199), 0xEE);
  EXPECT_EQ(data_end.ended, 1);
  EXPECT_GT(data_end.rows, 20);
  EXPECT_LT(data_end.rows, 200);
  data_end = DataEnd{};
  ASSERT_EQ(show_mac(macbinary_header()), 0);
  EXPECT_EQ(pixel(0, 0), 0xEE);
  EXPECT_EQ(data_end.ended, 1);
  EXPECT_EQ(data_end.rows, 0);
}

TEST_F(MacTest, KeysWhileDrawing) {
  mach::kbd_push(0x011B);
  EXPECT_EQ(show_mac(mac_file(false, picture_rows())), 27);
  EXPECT_EQ(pixel(0, 1), 0xEE);
  mach::kbd_push(0x1E61);
  EXPECT_EQ(show_mac(mac_file(true, picture_rows())), 'A');
  EXPECT_EQ(first_wrong(200), "");
}

// ---- The memory path ------------------------------------------------------------------------

class MacStages : public ViewStagesTest {};

// 576 x 720 is taller than a 640 x 480 screen and smaller than 1024 x 768,
// the mode the automatic policy takes for it.
TEST_F(MacStages, DecodingIntoMemoryShowsTheSame) {
  write("PLAIN.MAC", mac_file(false, picture_rows()));
  write("BINARY.MAC", mac_file(true, picture_rows()));
  start();
  expect_same_both_ways("PLAIN.MAC", 640, 480);
  expect_same_both_ways("BINARY.MAC", 640, 480);
}

TEST_F(MacStages, SmallerThanTheScreen) {
  write("PLAIN.MAC", mac_file(false, picture_rows()));
  start(true);
  expect_same_both_ways("PLAIN.MAC", 1024, 768);
}

}  // namespace
