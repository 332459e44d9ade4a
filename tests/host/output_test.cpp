// Screenshots and DOS character output.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "host/png_out.h"
#include "host/run.h"

namespace host {
namespace {

// Reads a PNG back with libpng as 8-bit RGB.
bool read_png(const std::string& path, int& w, int& h, std::vector<uint8_t>& rgb, int& color_type) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_read_info(png, info);
  w = static_cast<int>(png_get_image_width(png, info));
  h = static_cast<int>(png_get_image_height(png, info));
  color_type = png_get_color_type(png, info);
  int depth = png_get_bit_depth(png, info);
  if (color_type != PNG_COLOR_TYPE_RGB || depth != 8) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return true;
  }
  rgb.resize(static_cast<size_t>(w) * h * 3);
  for (int y = 0; y < h; ++y) png_read_row(png, rgb.data() + static_cast<size_t>(y) * w * 3, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(f);
  return true;
}

TEST(PngOut, WritesTheFrameAsEightBitRgb) {
  mach::Frame frame;
  frame.width = 5;
  frame.height = 3;
  for (int i = 0; i < 15; ++i) {
    frame.rgb.push_back(static_cast<uint8_t>(i * 17));
    frame.rgb.push_back(static_cast<uint8_t>(255 - i));
    frame.rgb.push_back(static_cast<uint8_t>(i * 3 + 1));
  }
  std::string path = testing::TempDir() + "dornel_png_out_test.png";
  std::string error;
  ASSERT_TRUE(write_png(path, frame, error)) << error;
  int w = 0, h = 0, type = -1;
  std::vector<uint8_t> rgb;
  ASSERT_TRUE(read_png(path, w, h, rgb, type));
  EXPECT_EQ(w, 5);
  EXPECT_EQ(h, 3);
  EXPECT_EQ(type, PNG_COLOR_TYPE_RGB);
  EXPECT_EQ(rgb, frame.rgb);
  std::remove(path.c_str());
}

TEST(PngOut, RefusesAnEmptyOrShortFrameAndABadPath) {
  std::string error;
  mach::Frame empty;
  EXPECT_FALSE(write_png(testing::TempDir() + "dornel_empty.png", empty, error));
  mach::Frame shorter;
  shorter.width = 4;
  shorter.height = 4;
  shorter.rgb.assign(10, 0);
  EXPECT_FALSE(write_png(testing::TempDir() + "dornel_short.png", shorter, error));
  mach::Frame ok;
  ok.width = ok.height = 1;
  ok.rgb = {1, 2, 3};
  error.clear();
  EXPECT_FALSE(write_png("/nonexistent-dir/x.png", ok, error));
  EXPECT_FALSE(error.empty());
}

TEST(CharOut, DropsTheCrOfCrLfAndKeepsOtherBytes) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"Hello\r\nWorld\r\n", "Hello\nWorld\n"},
      {"a\rb", "a\rb"},  // a CR alone moves the cursor and stays
      {"\r\r\n", "\r\n"},
      {"plain\n", "plain\n"},
      {"end\r", "end\r"},  // a trailing CR is given out at the flush
      {"\xB0\xDB", "\u2591\u2588"},  // code page 437 shading and block as UTF-8
      {"\x82t\x9C", "\u00E9t\u00A3"},
  };
  for (const Case& c : cases) {
    CharOut out;
    std::string s;
    for (char ch : c.in) out.put(static_cast<uint8_t>(ch), s);
    out.flush(s);
    EXPECT_EQ(s, c.out) << c.in;
  }
}

}  // namespace
}  // namespace host
