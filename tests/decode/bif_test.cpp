// The BIF decoder on files built here byte by byte: the size byte, the two
// interlaced fields of the large layout, the grey palette.
#include <gtest/gtest.h>

#include "decode/bif.h"
#include "decode/decoder_fixture.h"
#include "display/mode_choice.h"
#include "display/palette.h"

namespace {
using namespace dtest;

// File row k of the large layout holds picture row 2k (k < 240), then
// 2(k - 240) + 1; every byte of picture row y is grey(x, y).
uint8_t grey(int x, int y) { return uint8_t(x + 3 * y); }

Bytes bif_file(bool large) {
  const int w = large ? 640 : 320, h = large ? 480 : 240;
  Bytes file = {uint8_t(large ? 0 : 1)};
  auto row = [&](int y) {
    for (int x = 0; x < w; ++x) file.push_back(grey(x, y));
  };
  if (large) {
    for (int y = 0; y < h; y += 2) row(y);
    for (int y = 1; y < h; y += 2) row(y);
  } else {
    for (int y = 0; y < h; ++y) row(y);
  }
  return file;
}

class BifTest : public DecoderTest {
 protected:
  int16_t show_bif(const Bytes& file) { return show(decode_bif, file, "T.BIF"); }
  std::string first_wrong() {
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 320; ++x)
        if (pixel(x, y) != grey(x, y))
          return std::to_string(x) + "," + std::to_string(y) + ": shown " + std::to_string(pixel(x, y));
    return "";
  }
};

TEST_F(BifTest, HeaderPhase) {
  for (const uint8_t size_byte : {0, 1, 0xFF}) {
    ASSERT_EQ(header(decode_bif, Bytes{size_byte, 5, 6}, "A.BIF"), 1);
    EXPECT_EQ(state.image_width, size_byte ? 320 : 640);
    EXPECT_EQ(state.image_height, size_byte ? 240 : 480);
    EXPECT_EQ(state.colour_count, 256);
    EXPECT_EQ(has_palette, 1);
    EXPECT_EQ(palette_pending, 1);
    EXPECT_STREQ(picture.info_text, "gray BIF image");
    for (int i = 0; i < 256; ++i) {
      ASSERT_EQ(pic_palette[3 * i], i);
      ASSERT_EQ(pic_palette[3 * i + 1], i);
      ASSERT_EQ(pic_palette[3 * i + 2], i);
    }
  }
  EXPECT_EQ(header(decode_bif, Bytes{}, "B.BIF"), kFileError);
}

TEST_F(BifTest, BothLayouts) {
  ASSERT_EQ(show_bif(bif_file(true)), 0);
  EXPECT_EQ(first_wrong(), "");
  ASSERT_EQ(show_bif(bif_file(false)), 0);
  EXPECT_EQ(first_wrong(), "");
}

// The large layout draws rows 0, 2, ..., 478 first: stopped after the first
// field's first rows, no odd row has been drawn.
TEST_F(BifTest, EvenRowsFirst) {
  Bytes file = bif_file(true);
  file.resize(1 + 640 * 3);  // three rows of the first field, then the file ends
  data_end = DataEnd{};
  ASSERT_EQ(show_bif(file), 0);
  for (int x = 0; x < 320; ++x) {
    EXPECT_EQ(pixel(x, 0), grey(x, 0));
    EXPECT_EQ(pixel(x, 2), grey(x, 2));
    EXPECT_EQ(pixel(x, 4), grey(x, 4));
  }
  // The file ends there: no later row is drawn, and the end is noted.
  EXPECT_EQ(pixel(7, 1), 0xEE);
  EXPECT_EQ(pixel(7, 6), 0xEE);
  EXPECT_EQ(data_end.ended, 1);
  EXPECT_EQ(data_end.rows, 3);
  mach::kbd_push(0x011B);
  ASSERT_EQ(show_bif(bif_file(true)), 27);
  EXPECT_EQ(pixel(0, 0), grey(0, 0));
  EXPECT_EQ(pixel(0, 1), 0xEE);
  EXPECT_EQ(pixel(0, 2), 0xEE);
}

TEST_F(BifTest, KeysAreRemembered) {
  mach::kbd_push(0x1E61);
  EXPECT_EQ(show_bif(bif_file(false)), 'A');
  EXPECT_EQ(first_wrong(), "");
}

// ---- The memory path ------------------------------------------------------------------------

class BifStages : public ViewStagesTest {};

TEST_F(BifStages, DecodingIntoMemoryShowsTheSame) {
  write("LARGE.BIF", bif_file(true));
  write("SMALL.BIF", bif_file(false));
  start();
  expect_same_both_ways("LARGE.BIF", 640, 480);
  expect_same_both_ways("SMALL.BIF", 640, 480);
}

// Both layouts are larger than a 320 x 200 screen.
TEST_F(BifStages, LargerThanTheScreen) {
  write("LARGE.BIF", bif_file(true));
  write("SMALL.BIF", bif_file(false));
  start(false, 1);
  expect_same_both_ways("LARGE.BIF", 320, 200);
  expect_same_both_ways("SMALL.BIF", 320, 200);
}

}  // namespace
