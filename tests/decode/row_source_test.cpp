// Row sources: the dispatch of read_row, the screen reader against the
// emulated adapter's memory, and the spreading and packing of pixels.
#include "decode/row_source.h"

#include <cstring>
#include <vector>

#include "display/banks.h"
#include "display/pixels.h"
#include "machine/vga_core.h"
#include "unit/fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;

// SetUp clears the one global row_source_record and points row at state.scratch_buffer, where
// reads land unless a test sets row itself.
class RowSourceTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    row_source_record = RowSource{};
    row_source_record.row = state.scratch_buffer;
  }

  // VESA 640 x 480 in 256 colours, the window stepped by 4F05h.
  void vesa_640x480() {
    BiosRegs r{};
    // AX = 004Fh coming back is the VESA success code for function 4F02h.
    r.ax = 0x4F02;
    r.bx = 0x101;
    video_bios(r);
    ASSERT_EQ(r.ax, 0x004F);
    // The BIOS call only switches the emulated adapter, so the fields the reader consults are set
    // by hand here.
    state.chipset_id = 21;
    state.use_256 = 1;
    display.tall_256_modes = 1;
    state.screen_width = 640;
    state.screen_height = 480;
    state.bytes_per_line = 640;
    state.memory_units = 16;
    state.virtual_rows = 480;
    // 640 x 480 = 307,200 bytes need five 64 KB banks.
    state.bank_count = 5;
    state.bank_step = 1;
    state.bank_param_a = 1;
    display.current_bank = 0;
    display.selected_bank = kNoBank;
  }

  static void fill_memory() {
    // The (i >> 16) term makes each 64 KB bank differ at the same offset: byte 0 holds 1 and byte
    // 65,536 holds 4, so a read from the wrong bank fails the compare.
    auto& m = mach::vga_memory();
    for (size_t i = 0; i < m.size(); ++i) m[i] = uint8_t(i * 7 + (i >> 16) * 3 + 1);
  }
};

TEST(UnpackPixels, SpreadsFromTheMostSignificantBits) {
  struct Case {
    Bytes in;
    uint8_t per_byte;
    Bytes out;
  };
  // B4h in 2-bit pieces is 10 11 01 00. Four pixels a byte give 2, 3, 1, 0, two give the nibbles
  // Bh and 4h, and one leaves the bytes as they are.
  const Case cases[] = {
      {{0xB4}, 4, {2, 3, 1, 0}},
      {{0xB4, 0x1F}, 2, {0xB, 0x4, 0x1, 0xF}},
      {{0xA5}, 8, {1, 0, 1, 0, 0, 1, 0, 1}},
      {{0xB4, 0x1F}, 1, {0xB4, 0x1F}},
  };
  for (const Case& c : cases) {
    Bytes buf(16, 0xEE);
    std::copy(c.in.begin(), c.in.end(), buf.begin());
    EXPECT_EQ(unpack_pixels(buf.data(), uint16_t(c.in.size()), c.per_byte), c.out.size());
    EXPECT_EQ(Bytes(buf.begin(), buf.begin() + c.out.size()), c.out) << int(c.per_byte);
  }
}

TEST(PackPixels, IsTheReverseAndPadsTheLastByte) {
  // A short last byte is padded with zero pixels in its low bits, so 3, 2 becomes 11 10 00 00 =
  // E0h.
  Bytes buf = {2, 3, 1, 0, 3, 2};
  EXPECT_EQ(pack_pixels(buf.data(), 6, 4), 2);
  EXPECT_EQ(buf[0], 0xB4);
  EXPECT_EQ(buf[1], 0xE0);  // 3, 2 and two zero pixels
  Bytes bits = {1, 0, 1, 0, 0, 1, 0, 1, 1};
  EXPECT_EQ(pack_pixels(bits.data(), 9, 8), 2);
  EXPECT_EQ(bits[0], 0xA5);
  EXPECT_EQ(bits[1], 0x80);
  // Round trip through both, pixels 0..15 two to a byte.
  Bytes nibbles(32);
  for (int i = 0; i < 32; ++i) nibbles[i] = uint8_t(i & 15);
  const Bytes kept = nibbles;
  EXPECT_EQ(pack_pixels(nibbles.data(), 32, 2), 16);
  EXPECT_EQ(unpack_pixels(nibbles.data(), 16, 2), 32);
  EXPECT_EQ(nibbles, kept);
}

TEST(BitPlanesToBytes, PlaneKGivesBitK) {
  // Two bytes per plane, three planes.
  const uint8_t planes[6] = {0x80, 0x01, 0xC0, 0x00, 0x40, 0x81};
  Bytes out(16, 0xEE);
  // Pixel j takes bit 7 - j % 8 of byte j / 8 in each plane and sets bit k from plane k. Pixel 0
  // gets 1 (80h) and 2 (C0h), making 3; pixel 15 gets 1 (01h) and 4 (81h), making 5.
  bit_planes_to_bytes(planes, out.data(), 2, 3);
  EXPECT_EQ(out, (Bytes{3, 6, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 5}));
}

TEST_F(RowSourceTest, LzwTiffAndUnknownSourcesDeliverNothingButCountDown) {
  // Both sources deliver no bytes, yet each call still takes a row off rows_left.
  RowSource& s = row_source_record;
  s.source = kSourceTiffLzw;
  s.rows_left = 2;
  EXPECT_EQ(read_row(&s), 0);
  EXPECT_EQ(s.convert_option, 1);
  EXPECT_EQ(s.rows_left, 1);
  s.source = 42;
  EXPECT_EQ(read_row(&s), 0);
  EXPECT_EQ(s.rows_left, 0);
  EXPECT_EQ(read_row(&s), 0);
  EXPECT_EQ(s.rows_left, 0) << "stays at 0 rather than starting over at 65535";
}

TEST_F(RowSourceTest, ScreenRowAcrossABankBoundaryIsReadWhole) {
  vesa_640x480();
  fill_memory();
  RowSource& s = row_source_record;
  s.source = kSourceScreen;
  s.sample_bits = 8;
  s.pixel_bytes = 1;
  s.planes = 1;
  s.line_bytes = 640;
  s.row_bytes = 600;
  s.margin_x = 20;
  s.top = 102;  // 102 x 640 + 20 = 65300: the row crosses into bank 1 after 236 bytes
  s.rows_left = 3;
  s.restart = 1;
  ASSERT_EQ(read_row(&s), 600);
  EXPECT_EQ(s.restart, 0);
  EXPECT_EQ(s.rows_left, 2);
  const auto& m = mach::vga_memory();
  // The row spans 65,300 to 65,900, with its last 364 bytes in bank 1; comparing against the flat
  // emulated memory checks that the two pieces are joined in order.
  EXPECT_EQ(Bytes(s.row, s.row + 600), Bytes(m.begin() + 65300, m.begin() + 65900));
}

TEST_F(RowSourceTest, ScreenRowOfAPlanarModeComesPlaneAfterPlane) {
  BiosRegs r{};
  r.ax = 0x0012;
  video_bios(r);
  state.use_256 = 0;
  state.bytes_per_line = 80;
  state.memory_units = 1;
  state.virtual_rows = 819;
  state.bank_count = 1;
  display.plane_access = 0;
  fill_memory();
  RowSource& s = row_source_record;
  s.source = kSourceScreen;
  s.sample_bits = 1;
  s.pixel_bytes = 1;
  s.planes = 4;
  s.line_bytes = 80;
  s.row_bytes = 10;
  s.margin_x = 16;  // two bytes in
  s.top = 7;
  s.rows_left = 1;
  ASSERT_EQ(read_row(&s), 40);
  // In mode 12h the emulated memory keeps an address's four plane bytes side by side, at 4 x
  // address + plane, and the row starts at address 7 x 80 + 2 = 562.
  const auto& m = mach::vga_memory();
  for (int p = 0; p < 4; ++p)
    for (int i = 0; i < 10; ++i)
      ASSERT_EQ(s.row[10 * p + i], m[4 * (7 * 80 + 2 + i) + p]) << "plane " << p << " byte " << i;
}

TEST_F(RowSourceTest, ConvertThreeDeliversFifteenBitValues) {
  vesa_640x480();
  auto& m = mach::vga_memory();
  for (int i = 0; i < 4; ++i) m[i] = uint8_t(i);
  const uint8_t colours[4][3] = {{0, 0, 0}, {200, 100, 50}, {255, 255, 255}, {7, 9, 250}};
  std::memcpy(dac_palette, colours, sizeof colours);
  state.image_width = 4;
  RowSource& s = row_source_record;
  s.source = kSourceScreen;
  s.sample_bits = 8;
  s.pixel_bytes = 1;
  s.planes = 1;
  s.line_bytes = 640;
  s.row_bytes = 4;
  s.rows_left = 1;
  s.convert = kConvertTo15;
  s.source_kind = kIndex256;
  ASSERT_EQ(read_row(&s), 8);
  // Each index is looked up in dac_palette and packed as (r >> 3) << 10 | (g >> 3) << 5 | b >> 3,
  // low byte first: (200, 100, 50) gives 6586h, stored as 86h 65h.
  EXPECT_EQ(Bytes(s.row, s.row + 8), (Bytes{0, 0, 0x86, 0x65, 0xFF, 0x7F, 0x3F, 0x00}));
}

TEST_F(RowSourceTest, ScreenRowsLongerThanTheRowBufferAreCut) {
  vesa_640x480();
  RowSource& s = row_source_record;
  s.source = kSourceScreen;
  s.sample_bits = 32;
  s.pixel_bytes = 4;
  s.planes = 1;
  s.row_bytes = kScratchSize / 4 + 256;  // pixels of 4 bytes
  s.line_bytes = uint16_t(s.row_bytes * 4);
  s.rows_left = 1;
  std::vector<uint8_t> guard(kScratchSize + 64, 0xAB);
  s.row = guard.data();
  // The row would need kScratchSize + 1024 bytes; the read stops at kScratchSize, and the guard
  // byte just past it keeps ABh.
  EXPECT_EQ(read_row(&s), kScratchSize);
  EXPECT_EQ(guard[kScratchSize], 0xAB);
}

TEST_F(RowSourceTest, ScreenRowStartsAtTheMarginsByte) {
  vesa_640x480();
  fill_memory();
  struct Case {
    const char* name;
    uint8_t sample_bits, pixel_bytes;
    uint32_t left;  // bytes from the line's start for margin_x 159
  };
  // margin_x is in pixels: 159 x 2 = 318 bytes for 15- and 16-bit, 159 x 3 = 477 for 24-bit, and
  // 159 / 2 = 79 when two pixels share a byte.
  const Case cases[] = {
      {"256 colours", 8, 1, 159},
      {"15-bit: two bytes a pixel", 15, 2, 318},
      {"16-bit", 16, 2, 318},
      {"24-bit", 24, 3, 477},
      {"32-bit", 32, 4, 636},
      {"packed 16 colours: two pixels a byte", 4, 1, 79},
  };
  for (const Case& c : cases) {
    RowSource& s = row_source_record;
    s.source = kSourceScreen;
    s.sample_bits = c.sample_bits;
    s.pixel_bytes = c.pixel_bytes;
    s.planes = 1;
    s.line_bytes = 1280;
    s.row_bytes = 8;
    s.margin_x = 159;
    s.top = 3;
    s.rows_left = 1;
    ASSERT_EQ(read_row(&s), 8 * c.pixel_bytes) << c.name;
    const auto& m = mach::vga_memory();
    const size_t at = 3 * 1280 + c.left;
    EXPECT_EQ(Bytes(s.row, s.row + 8 * c.pixel_bytes), Bytes(m.begin() + at, m.begin() + at + 8 * c.pixel_bytes))
        << c.name;
  }
}

}  // namespace
