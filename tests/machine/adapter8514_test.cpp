// The 8514/A adapter interface: vector 7Fh, the entry table, open and close,
// image rows written and read back, the palette, and which screen is shown.
#include "machine/adapter8514.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "machine/machine.h"
#include "machine/vga_core.h"
#include "machine/adapters.h"
#include "machine/video.h"

namespace mach {
namespace {

void machine_with(bool has_8514, Adapter a = Adapter::vga) {
  MachineConfig cfg;
  cfg.has_8514 = has_8514;
  cfg.adapter = a;
  machine_init(cfg);
}

// Blocks as the program builds them: 16-bit words, the first the number of
// bytes that follow.
std::vector<uint16_t> words(std::initializer_list<uint16_t> w) { return std::vector<uint16_t>(w); }

// Calls entry k the way the program does: INT 7Fh AX=0105h for the table,
// then the far pointer the table holds for k.
bool call(int k, void* block, void* data = nullptr) {
  Regs r;
  r.ax = 0x0105;
  int7f(r);
  if (r.carry) return false;
  const uint32_t code = far_read32(r.cx, uint16_t(r.dx + 4 * k));
  const int entry = ai_entry_at(code);
  return entry == k && ai_call(entry, block, data);
}

bool open_adapter(uint8_t mode) {
  uint8_t open_block[5] = {3, 0, 0, mode, 0xEE};
  if (!call(kAiOpen, open_block)) return false;
  return open_block[4] == 0;
}

void write_image(int x, int y, int width, int height, uint16_t seg, uint16_t off, uint16_t bytes) {
  auto image = words({10, 8, uint16_t(width), uint16_t(height), uint16_t(x), uint16_t(y)});
  ASSERT_TRUE(call(kAiWriteImage, image.data()));
  auto xfer = words({6, off, seg, bytes});
  ASSERT_TRUE(call(kAiTransfer, xfer.data()));
}

TEST(Adapter8514, AbsentVectorIsNullAndNothingAnswers) {
  machine_with(false);
  EXPECT_EQ(vector_get(0x7F), 0u);
  Regs r;
  r.ax = 0x0105;
  int7f(r);
  EXPECT_TRUE(r.carry);
  uint8_t open_block[5] = {3, 0, 0, 0, 0};
  EXPECT_FALSE(ai_call(kAiOpen, open_block, nullptr));
  EXPECT_EQ(ai_entry_at((uint32_t(kAiRomSegment) << 16) | kAiEntryStubOff), -1);
  EXPECT_FALSE(ai_is_open());
}

TEST(Adapter8514, PresentVectorAndEntryTable) {
  machine_with(true);
  const uint32_t v = vector_get(0x7F);
  ASSERT_NE(v, 0u);
  EXPECT_EQ(far_read8(uint16_t(v >> 16), uint16_t(v)), 0xCF);  // the vector leads to code (IRET)
  Regs r;
  r.ax = 0x0105;
  r.carry = true;
  int7f(r);
  ASSERT_FALSE(r.carry);
  std::vector<uint32_t> seen;
  for (int k = 0; k < kAiEntries; ++k) {
    const uint32_t code = far_read32(r.cx, uint16_t(r.dx + 4 * k));
    EXPECT_EQ(ai_entry_at(code), k);
    for (uint32_t s : seen) EXPECT_NE(s, code);
    seen.push_back(code);
  }
  EXPECT_EQ(ai_entry_at(seen[8] + 0x1000), -1);
  Regs other;
  other.ax = 0x0104;
  int7f(other);
  EXPECT_TRUE(other.carry);
}

struct OpenCase {
  uint8_t mode;
  bool opens;
  int width, height;
};

class Adapter8514Open : public ::testing::TestWithParam<OpenCase> {};

TEST_P(Adapter8514Open, SizeOpenInitClose) {
  const OpenCase& c = GetParam();
  machine_with(true);
  auto size = words({6, 0, 0, 0});
  ASSERT_TRUE(call(kAiQuerySize, size.data()));
  EXPECT_EQ(size[1], kAiTaskStateBytes);
  EXPECT_EQ(open_adapter(c.mode), c.opens);
  EXPECT_EQ(ai_is_open(), c.opens);
  EXPECT_EQ(ai_width(), c.opens ? c.width : 0);
  EXPECT_EQ(ai_height(), c.opens ? c.height : 0);
  auto init = words({2, 0x3000});
  EXPECT_TRUE(call(kAiInit, init.data()));
  auto close_block = words({2, 0});
  EXPECT_TRUE(call(kAiClose, close_block.data()));
  EXPECT_FALSE(ai_is_open());
}

INSTANTIATE_TEST_SUITE_P(Modes, Adapter8514Open,
                         ::testing::Values(OpenCase{0, true, 1024, 768}, OpenCase{1, true, 640, 480},
                                           OpenCase{2, false, 0, 0}, OpenCase{0xFF, false, 0, 0}));

// Rows written from emulated memory and from the caller's own buffer, read
// back through entry 23; the transfer of a rectangle continues across entry
// 24 calls as the program's 48-line chunks do.
TEST(Adapter8514, ImageRowsWriteAndReadBack) {
  machine_with(true);
  ASSERT_TRUE(open_adapter(0));
  // Row 1: 300 bytes from 2000:0100 at (700, 500).
  std::vector<uint8_t> row(300);
  for (size_t i = 0; i < row.size(); ++i) row[i] = uint8_t(i * 7 + 3);
  far_write_block(0x2000, 0x0100, row.data(), uint32_t(row.size()));
  write_image(700, 500, 300, 1, 0x2000, 0x0100, 300);
  // Row 2: 5 bytes from the caller's buffer at (1, 767).
  uint8_t host[5] = {9, 8, 7, 6, 5};
  auto image = words({10, 8, 5, 1, 1, 767});
  ASSERT_TRUE(call(kAiWriteImage, image.data()));
  auto xfer = words({6, 0, 0, 5});
  ASSERT_TRUE(call(kAiTransfer, xfer.data(), host));
  for (int i = 0; i < 300; ++i) ASSERT_EQ(ai_pixel(700 + i, 500), row[i]) << i;
  EXPECT_EQ(ai_pixel(699, 500), 0);
  EXPECT_EQ(ai_pixel(1000, 500), 0);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(ai_pixel(1 + i, 767), host[i]);

  // Read a 4 x 3 rectangle covering the end of row 1 in two transfers.
  auto read = words({12, 8, 4, 3, 0, 998, 499});
  ASSERT_TRUE(call(kAiReadImage, read.data()));
  far_fill(0x3000, 0, 0xEE, 16);
  auto first = words({6, 0x0000, 0x3000, 6});
  auto second = words({6, 0x0006, 0x3000, 6});
  ASSERT_TRUE(call(kAiTransfer, first.data()));
  ASSERT_TRUE(call(kAiTransfer, second.data()));
  const uint8_t expect[12] = {0, 0, 0, 0, row[298], row[299], 0, 0, 0, 0, 0, 0};
  for (int i = 0; i < 12; ++i) EXPECT_EQ(far_read8(0x3000, uint16_t(i)), expect[i]) << i;
  EXPECT_EQ(far_read8(0x3000, 12), 0xEE) << "nothing past the rectangle";

  // The transfer ends with the image: a further call moves nothing.
  far_fill(0x3000, 0, 0xEE, 4);
  ASSERT_TRUE(call(kAiTransfer, first.data()));
  EXPECT_EQ(far_read8(0x3000, 0), 0xEE);
}

TEST(Adapter8514, ReadIntoTheCallersBuffer) {
  machine_with(true);
  ASSERT_TRUE(open_adapter(1));
  uint8_t src[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  auto image = words({10, 8, 4, 2, 10, 20});
  ASSERT_TRUE(call(kAiWriteImage, image.data()));
  auto xfer = words({6, 0, 0, 8});
  ASSERT_TRUE(call(kAiTransfer, xfer.data(), src));
  EXPECT_EQ(ai_pixel(13, 20), 4);
  EXPECT_EQ(ai_pixel(10, 21), 5);
  uint8_t back[8] = {};
  auto read = words({12, 8, 4, 2, 0, 10, 20});
  ASSERT_TRUE(call(kAiReadImage, read.data()));
  ASSERT_TRUE(call(kAiTransfer, xfer.data(), back));
  EXPECT_EQ(std::memcmp(src, back, 8), 0);
}

TEST(Adapter8514, DrawingEntriesNeedAnOpenAdapter) {
  machine_with(true);
  auto image = words({10, 8, 4, 1, 0, 0});
  EXPECT_FALSE(call(kAiWriteImage, image.data()));
  uint8_t recs[4] = {};
  auto pal = words({10, 0, 0, 1, 0, 0});
  EXPECT_FALSE(call(kAiPalette, pal.data(), recs));
  auto short_block = words({4, 8, 4});
  ASSERT_TRUE(open_adapter(0));
  EXPECT_FALSE(call(kAiWriteImage, short_block.data())) << "a block shorter than its entry needs";
  auto wrong_depth = words({10, 4, 4, 1, 0, 0});
  EXPECT_FALSE(call(kAiWriteImage, wrong_depth.data()));
}

// Entry 19: 4-byte records red, blue, green, 0 of 8-bit values; the screen
// shows their top six bits.
TEST(Adapter8514, PaletteLoadAndScanout) {
  machine_with(true);
  ASSERT_TRUE(open_adapter(0));
  uint8_t recs[2 * 4] = {0xFC, 0x10, 0x80, 0, 0x04, 0x08, 0x0C, 0};
  auto pal = words({10, 0, 200, 2, 0, 0});
  ASSERT_TRUE(call(kAiPalette, pal.data(), recs));
  uint8_t r, g, b;
  ai_palette_get(200, r, g, b);
  EXPECT_EQ(r, 0xFC);
  EXPECT_EQ(g, 0x80);
  EXPECT_EQ(b, 0x10);
  ai_palette_get(201, r, g, b);
  EXPECT_EQ(r, 0x04);
  EXPECT_EQ(g, 0x0C);
  EXPECT_EQ(b, 0x08);
  // The same records from emulated memory, at index 255 with a count past the end.
  far_write_block(0x2400, 0x0010, recs, sizeof recs);
  auto pal2 = words({10, 0, 255, 2, 0x0010, 0x2400});
  ASSERT_TRUE(call(kAiPalette, pal2.data()));
  ai_palette_get(255, r, g, b);
  EXPECT_EQ(r, 0xFC);
  ai_palette_get(0, r, g, b);
  EXPECT_EQ(r, 0) << "no wrap to entry 0";

  uint8_t px[2] = {200, 201};
  auto image = words({10, 8, 2, 1, 1022, 767});
  ASSERT_TRUE(call(kAiWriteImage, image.data()));
  auto xfer = words({6, 0, 0, 2});
  ASSERT_TRUE(call(kAiTransfer, xfer.data(), px));
  Frame f;
  video_scanout(f);
  ASSERT_EQ(f.width, 1024);
  ASSERT_EQ(f.height, 768);
  const uint8_t* p = &f.rgb[(size_t(767) * 1024 + 1022) * 3];
  EXPECT_EQ(p[0], 0xFF);  // 0xFC: 6-bit 63
  EXPECT_EQ(p[1], 0x82);  // 0x80: 6-bit 32
  EXPECT_EQ(p[2], 0x10);  // 0x10: 6-bit 4
  EXPECT_EQ(p[3], 0x04);
  EXPECT_EQ(p[4], 0x0C);
  EXPECT_EQ(p[5], 0x08);
  Frame rgba;
  rgba.channels = 4;
  video_scanout(rgba);
  ASSERT_EQ(rgba.rgb.size(), size_t(1024) * 768 * 4);
  const uint8_t* q = &rgba.rgb[(size_t(767) * 1024 + 1022) * 4];
  EXPECT_EQ(std::vector<uint8_t>(q, q + 8), (std::vector<uint8_t>{0xFF, 0x82, 0x10, 255, 0x04, 0x0C, 0x08, 255}));
}

// While open the 8514/A screen is shown; after close the VGA's again.
TEST(Adapter8514, ScanoutFollowsOpenAndClose) {
  machine_with(true);
  Regs r;
  r.ax = 0x0013;
  int10(r);
  far_write8(0xA000, 0, 15);  // white in the default DAC
  ASSERT_TRUE(open_adapter(1));
  Frame f;
  video_scanout(f);
  EXPECT_EQ(f.width, 640);
  EXPECT_EQ(f.height, 480);
  EXPECT_EQ(f.rgb[0], 0) << "the adapter's cleared screen, not the VGA's";
  auto close_block = words({2, 0});
  ASSERT_TRUE(call(kAiClose, close_block.data()));
  video_scanout(f);
  EXPECT_EQ(f.width, 320);
  EXPECT_EQ(f.height, 200);
  EXPECT_GT(f.rgb[0], 0xA0);
  // Reopening clears the adapter's memory.
  uint8_t px = 7;
  ASSERT_TRUE(open_adapter(0));
  auto image = words({10, 8, 1, 1, 0, 0});
  ASSERT_TRUE(call(kAiWriteImage, image.data()));
  auto xfer = words({6, 0, 0, 1});
  ASSERT_TRUE(call(kAiTransfer, xfer.data(), &px));
  EXPECT_EQ(ai_pixel(0, 0), 7);
  ASSERT_TRUE(open_adapter(0));
  EXPECT_EQ(ai_pixel(0, 0), 0);
}

}  // namespace
}  // namespace mach
