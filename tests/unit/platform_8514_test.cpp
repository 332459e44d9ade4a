// The program's way to the 8514/A: INT 7Fh through interface_8514, then the
// entries through call_8514, with blocks laid out as the program builds them.
#include <gtest/gtest.h>

#include <cstring>

#include "machine/adapter8514.h"
#include "machine/machine.h"
#include "machine/adapters.h"
#include "machine/video.h"
#include "platform/platform.h"

namespace {

// Each test builds its machine with or without the adapter before it calls anything else.
void machine_with(bool has_8514) {
  mach::MachineConfig cfg;
  cfg.has_8514 = has_8514;
  mach::machine_init(cfg);
}

// Issues INT 7Fh with AX 0x0105 and returns the registers as the interface left them; the tests
// read only the carry flag.
BiosRegs int7f_0105() {
  BiosRegs r{};
  r.ax = 0x0105;
  interface_8514(r);
  return r;
}

TEST(Platform8514, AbsentAdapterAnswersWithCarryAndNoEntries) {
  machine_with(false);
  EXPECT_EQ(bios_vector(0x7F), 0u);
  EXPECT_TRUE(int7f_0105().carry);
  uint16_t size[4] = {6, 0, 0, 0};
  // Every block starts with a word counting the bytes after it (6 here, for three words); with no
  // adapter the call fails and the answer word stays 0.
  EXPECT_EQ(call_8514(31, size), -1);
  EXPECT_EQ(size[1], 0);
}

// The sequence of opening, a row from the program's buffer, a rectangle from
// a DOS block, the palette and closing.
TEST(Platform8514, OpenDrawPaletteClose) {
  machine_with(true);
  ASSERT_NE(bios_vector(0x7F), 0u);
  const BiosRegs found = int7f_0105();
  ASSERT_FALSE(found.carry);

  uint16_t size[4] = {6, 0, 0, 0};
  // size[1] returns the byte count the task area needs; dos_alloc counts 16-byte units, so 100
  // bytes, for example, would ask for 100 / 16 + 1 = 7.
  ASSERT_EQ(call_8514(31, size), 0);
  ASSERT_GT(size[1], 0);
  const uint16_t task = dos_alloc(uint16_t(size[1] / 16 + 1));
  ASSERT_NE(task, 0);
  // The leading word 3 counts the three bytes after it; the last one starts as 0xEE, so the check
  // below shows the call wrote 0 there.
  uint8_t open_block[5] = {3, 0, 0, 1, 0xEE};  // adapter mode 1: 640 x 480
  ASSERT_EQ(call_8514(8, open_block), 0);
  EXPECT_EQ(open_block[4], 0);
  uint16_t init[2] = {2, task};
  ASSERT_EQ(call_8514(48, init), 0);

  uint8_t row[3] = {10, 20, 30};
  // A 3 x 1 image at (637, 479), so the row's three bytes land on pixels 637 to 639 of the last
  // line.
  uint16_t image[6] = {10, 8, 3, 1, 637, 479};
  ASSERT_EQ(call_8514(21, image), 0);
  // The segment word is 0 here and the row is passed beside the block; the far transfer below
  // names a DOS block instead.
  uint16_t xfer[4] = {6, 0, 0, 3};
  ASSERT_EQ(call_8514(24, xfer, row), 0);
  EXPECT_EQ(mach::ai_pixel(637, 479), 10);
  EXPECT_EQ(mach::ai_pixel(639, 479), 30);

  const uint16_t block = dos_alloc(4);
  ASSERT_NE(block, 0);
  const uint8_t rect[4] = {1, 2, 3, 4};
  far_copy_in(block, 0, rect, 4);
  // A 2 x 2 image at (100, 200) is filled row by row, so the fourth byte, 4, lands on (101, 201).
  uint16_t image2[6] = {10, 8, 2, 2, 100, 200};
  ASSERT_EQ(call_8514(21, image2), 0);
  uint16_t far_xfer[4] = {6, 0, block, 4};
  ASSERT_EQ(call_8514(24, far_xfer), 0);
  EXPECT_EQ(mach::ai_pixel(101, 201), 4);

  uint8_t records[4] = {0xFC, 0x00, 0x00, 0};
  uint16_t palette[6] = {10, 0, 10, 1, 0, 0};
  ASSERT_EQ(call_8514(19, palette, records), 0);
  mach::Frame f;
  mach::video_scanout(f);
  ASSERT_EQ(f.width, 640);
  // Pixel (637, 479) holds index 10 from the row, so it shows entry 10's new colour.
  const uint8_t* p = &f.rgb[(size_t(479) * 640 + 637) * 3];
  EXPECT_EQ(p[0], 0xFF);
  EXPECT_EQ(p[1], 0x00);

  uint16_t close_block[2] = {2, 0};
  ASSERT_EQ(call_8514(34, close_block), 0);
  // After closing, the task block can be freed and the scanout is the text screen again.
  EXPECT_EQ(dos_free(task), 0);
  mach::video_scanout(f);
  EXPECT_EQ(f.width, 640);
  EXPECT_EQ(f.height, 400) << "the VGA's text screen again";
  EXPECT_EQ(call_8514(24, xfer, row), -1) << "closed: no drawing";
}

}  // namespace
