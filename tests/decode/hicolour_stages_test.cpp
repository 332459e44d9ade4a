// True-colour pictures decoded into memory first (a slideshow's next picture)
// and then shown, against the same pictures drawn directly: the Targa, BMP,
// PCX and TIFF readers, in hi-colour modes of 3 and 2 bytes a pixel, and
// pictures smaller and larger than the screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "state/results.h"
#include "decoder_fixture.h"

namespace {

using dtest::Bytes;

// Colours that change along both axes and differ in each component.
struct Rgb {
  int w = 0, h = 0;
  uint8_t r(int x, int y) const { return uint8_t(x * 7 + y * 3); }
  uint8_t g(int x, int y) const { return uint8_t(x * 2 + y * 11 + 40); }
  uint8_t b(int x, int y) const { return uint8_t((x ^ y) * 5 + 90); }
};

void put16(Bytes& b, int v) { dtest::put16le(b, v); }
void put32(Bytes& b, uint32_t v) {
  put16(b, int(v & 0xFFFF));
  put16(b, int(v >> 16));
}

// Uncompressed true-colour Targa, rows from the top, blue first.
Bytes targa24(const Rgb& p) {
  Bytes f = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  put16(f, p.w);
  put16(f, p.h);
  f.push_back(24);
  f.push_back(0x20);
  for (int y = 0; y < p.h; ++y)
    for (int x = 0; x < p.w; ++x) f.insert(f.end(), {p.b(x, y), p.g(x, y), p.r(x, y)});
  return f;
}

// 24-bit Windows bitmap: rows from the bottom, blue first, padded to 4.
Bytes bmp24(const Rgb& p) {
  const uint32_t row = (uint32_t(p.w) * 3 + 3) & ~3u;
  Bytes f = {'B', 'M'};
  put32(f, 54 + row * p.h);
  put32(f, 0);
  put32(f, 54);
  put32(f, 40);
  put32(f, uint32_t(p.w));
  put32(f, uint32_t(p.h));
  put16(f, 1);
  put16(f, 24);
  for (int i = 0; i < 6; ++i) put32(f, 0);
  for (int y = p.h - 1; y >= 0; --y) {
    for (int x = 0; x < p.w; ++x) f.insert(f.end(), {p.b(x, y), p.g(x, y), p.r(x, y)});
    f.resize(f.size() + (row - uint32_t(p.w) * 3), 0);
  }
  return f;
}

// 24-bit PCX: three planes of 8 bits, each row red, green, blue lines of
// an even length, bytes of C0h and above as runs of one.
Bytes pcx24(const Rgb& p) {
  const int line = (p.w + 1) & ~1;
  Bytes f = {10, 5, 1, 8};
  put16(f, 0);
  put16(f, 0);
  put16(f, p.w - 1);
  put16(f, p.h - 1);
  put16(f, 72);
  put16(f, 72);
  f.resize(f.size() + 48 + 1, 0);
  f.push_back(3);
  put16(f, line);
  put16(f, 1);
  f.resize(128, 0);
  for (int y = 0; y < p.h; ++y)
    for (int plane = 0; plane < 3; ++plane)
      for (int x = 0; x < line; ++x) {
        const uint8_t v = x >= p.w ? 0 : plane == 0 ? p.r(x, y) : plane == 1 ? p.g(x, y) : p.b(x, y);
        if (v >= 0xC0) f.push_back(0xC1);
        f.push_back(v);
      }
  return f;
}

// Uncompressed RGB TIFF in one strip, little-endian, the directory last.
Bytes tiff24(const Rgb& p) {
  Bytes f = {'I', 'I', 42, 0, 0, 0, 0, 0};
  const uint32_t bits_at = uint32_t(f.size());
  put16(f, 8);
  put16(f, 8);
  put16(f, 8);
  const uint32_t strip_at = uint32_t(f.size());
  for (int y = 0; y < p.h; ++y)
    for (int x = 0; x < p.w; ++x) f.insert(f.end(), {p.r(x, y), p.g(x, y), p.b(x, y)});
  const uint32_t directory = uint32_t(f.size());
  for (int i = 0; i < 4; ++i) f[4 + size_t(i)] = uint8_t(directory >> (8 * i));
  struct Entry {
    uint16_t tag, type;
    uint32_t count, value;
  };
  const uint32_t bytes = uint32_t(p.w) * p.h * 3;
  const Entry entries[] = {{256, 3, 1, uint32_t(p.w)}, {257, 3, 1, uint32_t(p.h)}, {258, 3, 3, bits_at},
                           {259, 3, 1, 1},  {262, 3, 1, 2},  {273, 4, 1, strip_at},
                           {277, 3, 1, 3},  {278, 3, 1, uint32_t(p.h)}, {279, 4, 1, bytes},
                           {284, 3, 1, 1}};
  put16(f, int(std::size(entries)));
  for (const Entry& e : entries) {
    put16(f, e.tag);
    put16(f, e.type);
    put32(f, e.count);
    put32(f, e.value);  // a short value sits in the low bytes (little-endian)
  }
  put32(f, 0);
  return f;
}

struct Kind {
  const char* ext;
  Bytes (*build)(const Rgb&);
};
constexpr Kind kKinds[] = {{"TGA", targa24}, {"BMP", bmp24}, {"PCX", pcx24}, {"TIF", tiff24}};

class HiColourStages : public dtest::ViewStagesTest {
 protected:
  // Writes the picture in every kind as <stem>.<ext>; the names.
  std::vector<std::string> write_all(const char* stem, int w, int h) {
    std::vector<std::string> names;
    for (const Kind& k : kKinds) {
      names.push_back(std::string(stem) + "." + k.ext);
      write(names.back(), k.build(Rgb{w, h}));
    }
    return names;
  }

  // /M 21 to 50 as the command line sets it: a hi-colour class locked to
  // the size of 256-colour entry (n - 1) mod 10.
  void lock_hicolour(int n) {
    state.opt_no_name = 1;
    state.opt_mode_lock = 1;
    state.use_256 = 1;
    state.mode_lock_class = int16_t((n - 1) / 10);
    state.mode256_index = int16_t(n - 1);
    detect_adapter();
    init_mode_state();
  }

  void expect_hicolour_both_ways(const std::vector<std::string>& names, int screen_w, int screen_h,
                                 int pixel_bytes) {
    for (const std::string& name : names) {
      SCOPED_TRACE(name);
      expect_same_both_ways(name.c_str(), screen_w, screen_h);
      EXPECT_EQ(state.pixel_bytes, pixel_bytes) << "shown in a hi-colour mode";
    }
  }
};

TEST_F(HiColourStages, SmallerThanTheScreenInTheAutomaticChoice) {
  const auto names = write_all("SMALL", 150, 97);
  start(true);
  ASSERT_TRUE(display.hicolour_available);
  expect_hicolour_both_ways(names, 320, 200, 3);
}

// 320 x 200 locked: the larger picture is cut to the screen in the block too.
TEST_F(HiColourStages, LockedTwentyFourBitModeLargerAndSmaller) {
  const auto small = write_all("SMALL", 201, 133);
  const auto large = write_all("LARGE", 403, 261);
  lock_hicolour(41);
  expect_hicolour_both_ways(small, 320, 200, 3);
  expect_hicolour_both_ways(large, 320, 200, 3);
}

TEST_F(HiColourStages, LockedTwoBytePixelModesLargerAndSmaller) {
  const auto small = write_all("SMALL", 201, 133);
  const auto large = write_all("LARGE", 403, 261);
  for (int n : {21, 31}) {
    SCOPED_TRACE(n);
    lock_hicolour(n);
    expect_hicolour_both_ways(small, 320, 200, 2);
    expect_hicolour_both_ways(large, 320, 200, 2);
  }
}

// A block of 3 bytes a pixel for 700 x 500 does not fit conventional memory:
// stage 1 says so (the slideshow then draws the picture directly) and leaves
// the screen as it was.
TEST_F(HiColourStages, ABlockTooLargeForMemoryIsRefusedWithTheScreenLeftAlone) {
  write("HUGE.TGA", targa24(Rgb{700, 500}));
  start(true);
  set_video_mode(3, 0, 0, 0);
  EXPECT_EQ(view_file("HUGE.TGA", kStagePreload, 0), kNoMemory);
  EXPECT_EQ(mach::video_mode(), 3);
}

}  // namespace
