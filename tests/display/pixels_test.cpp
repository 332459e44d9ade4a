// Row conversion between the pixel layouts, every pair of formats in both
// byte orders, worked by hand from three colours:
//   A (200, 100, 50): 15-bit 0x6586, 16-bit 0xCB26, cube 4*36 + 2*6 + 1 = 157
//   B (255, 255, 255): 15-bit 0x7FFF, 16-bit 0xFFFF, cube 215 (251 / 42 = 5)
//   C (7, 9, 250):    15-bit 0x003F, 16-bit 0x005F, cube 5
#include "display/pixels.h"

#include <cstring>
#include <vector>

#include "unit/fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;

class PixelsTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    // dac_palette: 0 black, 1 = A, 2 = B, 3 = C; the rest of the first 16 far away.
    const uint8_t colours[4][3] = {{0, 0, 0}, {200, 100, 50}, {255, 255, 255}, {7, 9, 250}};
    for (int i = 4; i < 16; ++i) {
      dac_palette[3 * i] = 128;
      dac_palette[3 * i + 1] = 0;
      dac_palette[3 * i + 2] = 128;
    }
    std::memcpy(dac_palette, colours, sizeof colours);
  }
};

struct Case {
  int16_t dest, source, option, red_first;
  Bytes in, out;
  int16_t result;
};

// Pixels A, B, C in each layout.
const Bytes kIndexes = {1, 2, 3};
const Bytes k15 = {0x86, 0x65, 0xFF, 0x7F, 0x3F, 0x00};
const Bytes k16 = {0x26, 0xCB, 0xFF, 0xFF, 0x5F, 0x00};
const Bytes k24bgr = {50, 100, 200, 255, 255, 255, 250, 9, 7};
const Bytes k24rgb = {200, 100, 50, 255, 255, 255, 7, 9, 250};
const Bytes k32bgr = {50, 100, 200, 0, 255, 255, 255, 0, 250, 9, 7, 0};
const Bytes k32rgb = {200, 100, 50, 0, 255, 255, 255, 0, 7, 9, 250, 0};
// A, B, C back from 15 bits (low three bits of each component gone) and 16 bits.
const Bytes k24from15rgb = {200, 96, 48, 248, 248, 248, 0, 8, 248};
const Bytes k24from15bgr = {48, 96, 200, 248, 248, 248, 248, 8, 0};
const Bytes k24from16rgb = {200, 100, 48, 248, 252, 248, 0, 8, 248};
const Bytes k32from16bgr = {48, 100, 200, 0, 248, 252, 248, 0, 248, 8, 0, 0};

const Case kCases[] = {
    // index to index: nothing to do
    {0, 1, 0, 0, kIndexes, kIndexes, 3},
    {1, 0, 0, 0, kIndexes, kIndexes, 3},
    // index to words and component bytes through dac_palette
    {2, 1, 0, 0, kIndexes, k15, 6},
    {3, 0, 0, 0, kIndexes, k16, 6},
    {4, 1, 0, 0, kIndexes, k24bgr, 9},
    {4, 1, 0, 1, kIndexes, k24rgb, 9},
    {5, 1, 0, 0, kIndexes, k32bgr, 12},
    {5, 0, 1, 1, kIndexes, k32rgb, 12},
    // 15-bit words
    {1, 2, 0, 0, k15, {157, 215, 5}, 3},  // A as (200, 96, 48): 4, 2, 1
    {3, 2, 0, 0, k15, {0x06, 0xCB, 0xDF, 0xFF, 0x5F, 0x00}, 6},
    {4, 2, 0, 1, k15, k24from15rgb, 9},
    {4, 2, 1, 0, k15, k24from15bgr, 9},
    {5, 2, 0, 1, k15, {200, 96, 48, 0, 248, 248, 248, 0, 0, 8, 248, 0}, 12},
    {2, 2, 0, 0, k15, k15, 6},
    {0, 2, 0, 0, k15, k15, 3},
    // 16-bit words; to 15 bits only four green bits survive (0xCB26 -> 0x6586)
    {1, 3, 0, 0, k16, {157, 215, 5}, 3},
    {2, 3, 0, 0, k16, {0x86, 0x65, 0xDF, 0x7F, 0x1F, 0x00}, 6},
    {4, 3, 0, 1, k16, k24from16rgb, 9},
    {5, 3, 0, 0, k16, k32from16bgr, 12},
    {3, 3, 0, 0, k16, k16, 6},
    {0, 3, 0, 0, k16, k16, 3},
    // 24- and 32-bit sources in both byte orders
    {0, 4, 0, 0, k24bgr, {1, 2, 3}, 3},
    {0, 5, 1, 0, k32rgb, {1, 2, 3}, 3},
    {1, 4, 0, 0, k24bgr, {157, 215, 5}, 3},
    {1, 4, 1, 0, k24rgb, {157, 215, 5}, 3},
    {1, 5, 0, 1, k32bgr, {157, 215, 5}, 3},
    {2, 4, 0, 0, k24bgr, k15, 6},
    {2, 4, 1, 0, k24rgb, k15, 6},
    {2, 5, 0, 0, k32bgr, k15, 6},
    {3, 4, 1, 0, k24rgb, k16, 6},
    {3, 5, 1, 1, k32rgb, k16, 6},
    {4, 4, 0, 0, k24bgr, k24bgr, 9},
    {4, 4, 1, 1, k24rgb, k24rgb, 9},
    {4, 4, 0, 1, k24bgr, k24rgb, 9},
    {4, 4, 1, 0, k24rgb, k24bgr, 9},
    {5, 4, 0, 0, k24bgr, k32bgr, 12},
    {5, 4, 0, 1, k24bgr, k32rgb, 12},
    {4, 5, 1, 1, k32rgb, k24rgb, 9},
    {4, 5, 1, 0, k32rgb, k24bgr, 9},
    {5, 5, 0, 1, k32bgr, k32rgb, 12},
    {5, 5, 1, 1, k32rgb, k32rgb, 12},
    // codes that name no layout
    {6, 4, 0, 0, k24bgr, k24bgr, 1},
    {1, 7, 0, 0, kIndexes, kIndexes, 1},
};

TEST_F(PixelsTest, ConvertsEveryPairInBothByteOrders) {
  for (const Case& c : kCases) {
    Bytes row(64, 0xEE);
    std::copy(c.in.begin(), c.in.end(), row.begin());
    const int16_t n = convert_pixels(row.data(), c.dest, c.source, 3, c.option, c.red_first);
    EXPECT_EQ(n, c.result) << c.source << " -> " << c.dest << " option " << c.option << " red_first "
                           << c.red_first;
    EXPECT_EQ(Bytes(row.begin(), row.begin() + c.out.size()), c.out)
        << c.source << " -> " << c.dest << " option " << c.option << " red_first " << c.red_first;
  }
}

TEST_F(PixelsTest, PinnedEdgeCases) {
  uint8_t row[16] = {0xFF, 0xFF};
  EXPECT_EQ(convert_pixels(row, kIndex256, kRgb16, 1, 0, 0), 1);
  EXPECT_EQ(row[0], 215);  // green 252 is limited to 251
  uint8_t word[4] = {0xFF, 0x7F};
  EXPECT_EQ(convert_pixels(word, kRgb24, kRgb15, 1, 0, 0), 3);
  EXPECT_EQ(Bytes(word, word + 3), (Bytes{248, 248, 248}));
  // 16 to 15 bits: green 000011 keeps only its top four bits, so 0x0060
  // becomes 0 (not 0x0020) and 0x07E0 becomes 0x03C0.
  uint8_t greens[4] = {0x60, 0x00, 0xE0, 0x07};
  convert_pixels(greens, kRgb15, kRgb16, 2, 0, 0);
  EXPECT_EQ(Bytes(greens, greens + 4), (Bytes{0x00, 0x00, 0xC0, 0x03}));
}

TEST_F(PixelsTest, WideningInPlaceKeepsEveryPixel) {
  // A long row widened four times in place: working forwards would overwrite
  // pixels not yet read.
  constexpr int kCount = 1000;
  std::vector<uint8_t> row(4 * kCount);
  for (int i = 0; i < kCount; ++i) row[i] = uint8_t(1 + i % 3);
  EXPECT_EQ(convert_pixels(row.data(), kRgb32, kIndex256, kCount, 0, 1), 4 * kCount);
  for (int i = 0; i < kCount; ++i)
    ASSERT_EQ(Bytes(row.begin() + 4 * i, row.begin() + 4 * i + 4),
              Bytes(k32rgb.begin() + 4 * (i % 3), k32rgb.begin() + 4 * (i % 3) + 4))
        << i;
  for (int i = 0; i < kCount; ++i) std::copy(k24bgr.begin() + 3 * (i % 3), k24bgr.begin() + 3 * (i % 3) + 3, row.begin() + 3 * i);
  EXPECT_EQ(convert_pixels(row.data(), kRgb32, kRgb24, kCount, 0, 0), 4 * kCount);
  for (int i = 0; i < kCount; ++i)
    ASSERT_EQ(Bytes(row.begin() + 4 * i, row.begin() + 4 * i + 4),
              Bytes(k32bgr.begin() + 4 * (i % 3), k32bgr.begin() + 4 * (i % 3) + 4))
        << i;
}

TEST_F(PixelsTest, SwapRedBlueStepsOverWholePixels) {
  uint8_t row[8] = {1, 2, 3, 9, 4, 5, 6, 9};
  swap_red_blue(row, 4, 2);
  EXPECT_EQ(Bytes(row, row + 8), (Bytes{3, 2, 1, 9, 6, 5, 4, 9}));
  swap_red_blue(row, 3, 1);
  EXPECT_EQ(Bytes(row, row + 3), (Bytes{1, 2, 3}));
}

TEST_F(PixelsTest, TrueColourToSixteenColoursTakesTheNearestOfTheFirstSixteen) {
  // (190, 110, 40) is nearest A; (128, 10, 120) nearest the far entries (4);
  // pure green is 49152 or more from all of them: entry 0.
  uint8_t row[9] = {190, 110, 40, 128, 10, 120, 0, 255, 0};
  EXPECT_EQ(convert_pixels(row, kIndex16, kRgb24, 3, 1, 0), 3);
  EXPECT_EQ(Bytes(row, row + 3), (Bytes{1, 4, 0}));
}

}  // namespace
