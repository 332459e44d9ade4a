// The picture kept from the rows a reader hands over: rectangles kept and
// put back, and the picture given back indexed or RGB.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "host/picture_take.h"

namespace host {
namespace {

using Rgb = std::array<uint8_t, 3>;

// The colour of each pixel of an indexed or RGB picture.
Rgb pixel(const PictureImage& p, int x, int y) {
  const size_t i = size_t(y) * size_t(p.width) + size_t(x);
  if (p.palette.empty()) return {p.pixels[3 * i], p.pixels[3 * i + 1], p.pixels[3 * i + 2]};
  const size_t e = p.pixels[i];
  return {p.palette[3 * e], p.palette[3 * e + 1], p.palette[3 * e + 2]};
}

// A row of `count` pixels of one colour.
void fill_row(KeptPicture& k, int width, int height, int x, int y, int count, Rgb c) {
  std::vector<uint8_t> rgb;
  for (int i = 0; i < count; ++i) rgb.insert(rgb.end(), c.begin(), c.end());
  keep_picture_row(k, width, height, x, y, rgb.data(), count);
}

TEST(KeptPicture, RectangleKeptAndPutBackOverLaterRows) {
  KeptPicture k;
  const Rgb under{10, 20, 30}, over{200, 100, 50};
  for (int y = 0; y < 6; ++y) fill_row(k, 8, 6, 0, y, 8, under);
  fill_row(k, 8, 6, 3, 2, 1, {1, 2, 3});
  // A rectangle partly beyond the picture's right edge and bottom.
  keep_picture_area(k, mach::PictureArea::save, 8, 6, 2, 1, 10, 9, "");
  for (int y = 0; y < 6; ++y) fill_row(k, 8, 6, 0, y, 8, over);
  keep_picture_area(k, mach::PictureArea::restore, 8, 6, 2, 1, 10, 9, "");
  PictureImage out;
  ASSERT_TRUE(kept_picture(k, "8 6 8 6 -1", out));
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 8; ++x) {
      const Rgb want = (x == 3 && y == 2) ? Rgb{1, 2, 3} : (x >= 2 && y >= 1) ? under : over;
      EXPECT_EQ(pixel(out, x, y), want) << x << "," << y;
    }
  // Nothing kept: putting back changes nothing.
  fill_row(k, 8, 6, 0, 0, 8, over);
  keep_picture_area(k, mach::PictureArea::restore, 8, 6, 0, 0, 8, 6, "");
  ASSERT_TRUE(kept_picture(k, "8 6 8 6 -1", out));
  EXPECT_EQ(pixel(out, 4, 0), over);
}

// A palette picture's kept rows come back indexed while their colours fit
// one palette; a true-colour picture's stay RGB however few its colours.
TEST(KeptPicture, IndexedWhenAPalettePictureFits) {
  struct Case {
    int colours;
    bool palette_picture;
    bool indexed;
  };
  for (const Case c : {Case{256, true, true}, Case{257, true, false}, Case{3, false, false}, Case{1, true, true}}) {
    SCOPED_TRACE(c.colours);
    KeptPicture k;
    const int width = 40, height = 20;
    auto colour = [&](int x, int y) {
      const int n = (x + 30 * y) % c.colours;  // every colour within the 30 x 15 taken
      return Rgb{uint8_t(n), uint8_t(255 - n / 2), uint8_t(n * 3)};
    };
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) fill_row(k, width, height, x, y, 1, colour(x, y));
    k.palette_picture = c.palette_picture;
    PictureImage out;
    // Taken at a smaller size than kept (a picture cut to the screen).
    ASSERT_TRUE(kept_picture(k, std::to_string(width) + " " + std::to_string(height) + " 30 15 -1", out));
    ASSERT_EQ(out.width, 30);
    ASSERT_EQ(out.height, 15);
    EXPECT_EQ(!out.palette.empty(), c.indexed);
    if (c.indexed) {
      EXPECT_LE(out.palette.size(), 3u * 256u);
    }
    for (int y = 0; y < 15; ++y)
      for (int x = 0; x < 30; ++x) ASSERT_EQ(pixel(out, x, y), colour(x, y)) << x << "," << y;
  }
}

}  // namespace
}  // namespace host
