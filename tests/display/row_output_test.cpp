// Row output and the other display-memory transfers, checked against the
// emulated adapter's video memory: 256-colour and packed 16-colour rows in
// banks (through the VESA window), planar rows in write mode 2, rows into a
// memory block, rectangles, clearing and the plane access set-up.
#include <algorithm>
#include <cstring>
#include <vector>

#include "display/banks.h"
#include "display/row_output.h"
#include "machine/vga_core.h"
#include "machine/adapters.h"
#include "machine/video.h"
#include "unit/fixture.h"

namespace {

// Chip id given to state.chipset_id for VESA modes, and the VESA mode numbers set through function
// 4F02h.
constexpr uint16_t kVesaChip = 21;
constexpr uint16_t kVesa640x480x256 = 0x101, kVesa1280x960x16 = 0x120;

// In the emulated memory a planar address holds its four plane bytes side by side: planar_pixel
// reads byte (address * 4 + plane).
mach::VideoMemory& vram() { return mach::vga_memory(); }

// A background in which every byte differs from its neighbours, so that a
// skipped or shifted byte shows.
void fill_background() {
  auto& m = vram();
  // i * 7 makes each byte differ from its neighbours by 7 mod 256. 65536 * 7 is a multiple of 256,
  // so without the (i >> 16) * 3 term the same offset in every 64 KB would repeat. With it, a
  // write to the right offset in the wrong bank shows.
  for (size_t i = 0; i < m.size(); ++i) m[i] = uint8_t(i * 7 + (i >> 16) * 3 + 1);
}

// The row a test hands over, and the remap table: value v to 255 - v.
void fill_row(uint32_t count, uint8_t seed) {
  // Pixel i is seed + 5 * i, mod 256. With seed 9, the pixels are 9, 14, 19, 24 and so on.
  for (uint32_t i = 0; i < count; ++i) state.scratch_buffer[i] = uint8_t(seed + i * 5);
}
void reverse_remap() {
  for (int i = 0; i < 256; ++i) remap_table[i] = uint8_t(255 - i);
}

class RowOutputTest : public ProgramTest {
 protected:
  // Transparency is off unless a case turns it on; it is a global, so it would otherwise carry
  // over between tests.
  void SetUp() override {
    ProgramTest::SetUp();
    transparent_on = 0;
    transparent_index = 0;
  }

  // A VESA mode with the window stepped by 4F05h (chip id 21), 1 MB.
  void vesa_mode(uint16_t number, int width, int height, int bytes_per_line, bool colours_256) {
    // The mode must be set through the emulated BIOS, which returns 004Fh on success, before the
    // state describing it is filled in.
    BiosRegs r{};
    r.ax = 0x4F02;
    r.bx = number;
    video_bios(r);
    ASSERT_EQ(r.ax, 0x004F);
    state.chipset_id = kVesaChip;
    state.use_256 = colours_256 ? 1 : 0;
    display.packed_16 = colours_256 ? 0 : 1;
    display.tall_256_modes = 1;
    state.screen_width = int16_t(width);
    state.screen_height = int16_t(height);
    state.bytes_per_line = int16_t(bytes_per_line);
    // Sixteen units are the 1 MB; RowBeyondTheModesMemoryIsCutShort uses 2 units for 128 KB.
    state.memory_units = 16;
    state.virtual_rows = int16_t(height);
    // For 640 x 480 at 640 bytes a line, 307200 / 65536 + 1 = 5 banks. For 1280 x 960 at 640
    // bytes, 614400 / 65536 + 1 = 10.
    state.bank_count = int16_t(uint32_t(height) * bytes_per_line / 65536 + 1);
    state.bank_step = 1;
    state.bank_param_a = 1;
    display.current_bank = 0;
    // Each call starts the mode with bank 0 current and kNoBank recorded as selected.
    display.selected_bank = kNoBank;
  }

  // BIOS mode 12h: 640 x 480, four planes, 80 bytes per line, one bank.
  void planar_mode() {
    BiosRegs r{};
    r.ax = 0x0012;
    video_bios(r);
    state.use_256 = 0;
    display.packed_16 = 0;
    state.screen_width = 640;
    state.screen_height = 480;
    state.bytes_per_line = 80;
    state.memory_units = 1;
    state.virtual_rows = 819;
    state.bank_count = 1;
    display.plane_access = 0;
  }
};

// ---- the built-in font ----------------------------------------------------------------

TEST(BuiltinFont, GlyphsAreTheVgaTextFont) {
  // Each glyph is 16 bytes, one per pixel row, at program_font() + 16 * character. The {0} case
  // zero-fills all 16 rows.
  struct Case {
    uint8_t ch;
    uint8_t rows[16];
  };
  const Case cases[] = {
      {0x41, {0, 0, 0x38, 0x6C, 0xC6, 0xC6, 0xC6, 0xFE, 0xC6, 0xC6, 0xC6, 0xC6, 0, 0, 0, 0}},
      {0x30, {0, 0, 0x7C, 0xC6, 0xC6, 0xC6, 0xD6, 0xD6, 0xC6, 0xC6, 0xC6, 0x7C, 0, 0, 0, 0}},
      {0xDB, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
      {0x20, {0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.ch));
    EXPECT_EQ(0, std::memcmp(program_font() + 16 * c.ch, c.rows, 16));
  }
}

// ---- 256-colour rows ------------------------------------------------------------------------

struct ByteCase {
  // result is put_row's return: 0 for a drawn or fully clipped row, -1 for a refused one.
  const char* name;
  int16_t x, y, count;
  bool remap, twice, transparent;
  int16_t result;
};

// 640 x 480: line 102 starts at 65280, so its columns 256 and up lie in bank 1.
const ByteCase kByteCases[] = {
    {"within one bank", 3, 5, 100, true, false, false, 0},
    {"across 64 KB at an odd column", 201, 102, 101, true, false, false, 0},
    {"across 64 KB starting one byte before", 255, 102, 2, false, false, false, 0},
    {"clipped at the right edge", 600, 300, 100, true, false, false, 0},
    {"twice size doubles the width only", 11, 150, 120, true, true, false, 0},
    {"twice size clipped", 500, 160, 200, false, true, false, 0},
    {"transparent pixels keep the screen", 37, 102, 400, true, false, true, 0},
    {"last virtual row drawn", 0, 479, 640, false, false, false, 0},
    {"row at virtual_rows refused", 0, 480, 640, false, false, false, -1},
    {"column beyond the screen draws nothing", 700, 10, 50, false, false, false, 0},
    {"negative row refused", 0, -1, 10, false, false, false, -1},
};

TEST_F(RowOutputTest, ByteRowsLandInTheirBanks) {
  for (const ByteCase& c : kByteCases) {
    SCOPED_TRACE(c.name);
    // The mode is set again for every case, so the bank state of one case does not carry into the
    // next.
    vesa_mode(kVesa640x480x256, 640, 480, 640, true);
    state.virtual_rows = 480;
    fill_background();
    reverse_remap();
    const std::vector<uint8_t> before(vram().begin(), vram().end());
    fill_row(uint32_t(c.count), 9);
    // A copy of the pixels as handed over, to build the expected memory from.
    std::vector<uint8_t> row(state.scratch_buffer, state.scratch_buffer + c.count);
    state.double_size = c.twice;
    transparent_on = c.transparent;
    // 9 + 5 * 3 = 24 is pixel 3, and 255 - 24 = 231 is its remapped value. In 256-colour rows,
    // transparency is judged after remapping.
    transparent_index = uint8_t(255 - (9 + 5 * 3));  // the remapped value of pixel 3
    EXPECT_EQ(put_row(kVideoWindow, c.x, c.y, 0, c.count, c.remap), c.result);

    // Expected memory is the background plus the row. Each pixel is remapped if asked and doubled
    // in twice size, then cut to 640 - x columns. For example, "twice size clipped" doubles 200
    // pixels to 400, and only 140 fit from column 500. Transparent pixels keep the background.
    std::vector<uint8_t> want = before;
    if (c.result == 0 && c.x < 640) {
      std::vector<uint8_t> shown;
      for (uint8_t v : row) {
        const uint8_t p = c.remap ? remap_table[v] : v;
        shown.push_back(p);
        if (c.twice) shown.push_back(p);
      }
      const size_t n = std::min<size_t>(shown.size(), size_t(640 - c.x));
      for (size_t i = 0; i < n; ++i) {
        if (c.transparent && shown[i] == transparent_index) continue;
        want[size_t(c.y) * 640 + c.x + i] = shown[i];
      }
    }
    EXPECT_TRUE(std::equal(vram().begin(), vram().end(), want.begin(), want.end()));
  }
}

TEST_F(RowOutputTest, ConsecutiveRowsInOneBankSwitchNothing) {
  vesa_mode(kVesa640x480x256, 640, 480, 640, true);
  fill_row(640, 1);
  ASSERT_EQ(put_row(kVideoWindow, 0, 10, 0, 640, 0), 0);
  const uint32_t draws = mach::machine_draw_count();
  ASSERT_EQ(put_row(kVideoWindow, 0, 11, 0, 640, 0), 0);
  // One block of 640 bytes, and no bank register written.
  EXPECT_EQ(mach::machine_draw_count() - draws, 640u);
}

TEST_F(RowOutputTest, RowBeyondTheModesMemoryIsCutShort) {
  vesa_mode(kVesa640x480x256, 640, 480, 640, true);
  state.memory_units = 2;  // 128 KB: line 204 (130560) starts in bank 1, ends in bank 2
  state.virtual_rows = 1000;
  fill_background();
  const std::vector<uint8_t> before(vram().begin(), vram().end());
  fill_row(640, 3);
  EXPECT_EQ(put_row(kVideoWindow, 0, 204, 0, 640, 0), -1);
  for (int i = 0; i < 640; ++i) {
    const size_t at = 204 * 640 + size_t(i);
    EXPECT_EQ(vram()[at], at < 131072 ? state.scratch_buffer[i] : before[at]) << i;
  }
  EXPECT_TRUE(std::equal(vram().begin() + 131072, vram().end(), before.begin() + 131072));
}

TEST_F(RowOutputTest, OverlongRowsStayInTheRowBuffer) {
  vesa_mode(kVesa640x480x256, 640, 480, 640, true);
  fill_background();
  state.double_size = 1;
  // The whole buffer is filled, so every pixel put_row may read comes from fill_row.
  fill_row(kScratchSize, 0);
  // A doubled row longer than half the buffer is cut to 2048 pixels first.
  EXPECT_EQ(put_row(kVideoWindow, 0, 0, 0, 30000, 0), 0);
  EXPECT_EQ(vram()[639], state.scratch_buffer[639]);
}

// ---- packed 16-colour rows ------------------------------------------------------------------

// Expected nibble of pixel (x, y) in a packed mode with `pitch` bytes a line.
template <class Memory>
uint8_t nibble_at(const Memory& m, int x, int y, int pitch, bool s3) {
  // Byte y * pitch + x / 2 holds pixels x & ~1 and x | 1. Normally the even pixel is the high
  // nibble; S3 order swaps them. For example, x 11 is the low nibble of byte 5.
  const uint8_t b = m[size_t(y) * pitch + x / 2];
  const bool high = (x & 1) == 0;
  return (high != s3) ? b >> 4 : b & 0x0F;
}

struct PackedCase {
  const char* name;
  int16_t x, y, count;
  bool transparent, s3;
};

// 1280 x 960 at 640 bytes a line: line 102 crosses 64 KB at its byte 256.
// The S3 cases stay in bank 0: this machine's window follows the VESA BIOS,
// and only the nibble order is S3's.
const PackedCase kPackedCases[] = {
    {"even start, even end", 10, 3, 20, false, false},
    {"odd start keeps the left neighbour", 11, 3, 20, false, false},
    {"ending on a high nibble keeps the right neighbour", 10, 3, 21, false, false},
    {"odd start and odd length", 101, 7, 33, false, false},
    {"across 64 KB", 501, 102, 31, false, false},
    {"transparent pixels keep their nibble", 21, 9, 40, true, false},
    {"S3 nibble order", 11, 3, 21, false, true},
    {"S3 with transparency", 500, 9, 31, true, true},
};

TEST_F(RowOutputTest, PackedRowsKeepTheNeighboursNibbles) {
  for (const PackedCase& c : kPackedCases) {
    SCOPED_TRACE(c.name);
    vesa_mode(kVesa1280x960x16, 1280, 960, 640, false);
    // 23 is the chipset id these cases use for S3 nibble order.
    state.chipset_id = c.s3 ? 23 : kVesaChip;
    fill_background();
    const std::vector<uint8_t> before(vram().begin(), vram().end());
    for (int i = 0; i < 256; ++i) remap_table[i] = uint8_t(i * 3);  // only the low nibble counts
    fill_row(uint32_t(c.count), 2);
    std::vector<uint8_t> row(state.scratch_buffer, state.scratch_buffer + c.count);
    transparent_on = c.transparent;
    // Unlike the 256-colour test, transparency here is judged on the pixel value before remapping.
    transparent_index = row[4];
    ASSERT_EQ(put_row(kVideoWindow, c.x, c.y, 0, c.count, 1), 0);
    // Two pixels either side are checked as well, because the first and last pixels can share a
    // byte with a neighbour. For example, x 11 shares byte 5 with x 10, whose high nibble must
    // survive.
    for (int x = c.x - 2; x < c.x + c.count + 2; ++x) {
      uint8_t want = nibble_at(before, x, c.y, 640, c.s3);
      const int i = x - c.x;
      if (i >= 0 && i < c.count && !(c.transparent && row[size_t(i)] == transparent_index))
        want = remap_table[row[size_t(i)]] & 0x0F;
      EXPECT_EQ(nibble_at(vram(), x, c.y, 640, c.s3), want) << "x " << x;
    }
  }
}

// Pixels 0..15 are written at x 5..20 with an identity remap, so screen pixel 5 + i must show
// colour i. The check goes through the palette register and DAC to the scanned-out frame.
TEST_F(RowOutputTest, PackedRowShowsInTheScanoutLeftPixelHigh) {
  vesa_mode(kVesa1280x960x16, 1280, 960, 640, false);
  for (int i = 0; i < 256; ++i) remap_table[i] = uint8_t(i);
  for (int i = 0; i < 16; ++i) state.scratch_buffer[i] = uint8_t(i);
  ASSERT_EQ(put_row(kVideoWindow, 5, 200, 0, 16, 1), 0);
  mach::Frame f;
  mach::video_scanout(f);
  ASSERT_EQ(f.width, 1280);
  for (int i = 0; i < 16; ++i) {
    uint8_t r, g, b;
    mach::vga_dac_get(mach::vga_palette_reg_get(i), r, g, b);
    const uint8_t* px = &f.rgb[(size_t(200) * f.width + 5 + i) * 3];
    // The DAC holds 6-bit values, which the scanout widens to 8 bits: 63 gives 252 | 3 = 255.
    EXPECT_EQ(px[0], uint8_t(r << 2 | r >> 4)) << i;
    EXPECT_EQ(px[2], uint8_t(b << 2 | b >> 4)) << i;
  }
}

// ---- planar rows ------------------------------------------------------------------------------

template <class Memory>
int planar_pixel(const Memory& m, int x, int y) {
  // Byte y * 80 + x / 8 holds eight pixels. Bit 7 - x % 8 of plane p is bit p of the colour. For
  // example, x 13 reads bit 2 of byte 1 in each plane.
  const size_t planar = size_t(y) * 80 + x / 8;
  int v = 0;
  for (int p = 0; p < 4; ++p) v |= ((m[planar * 4 + p] >> (7 - x % 8)) & 1) << p;
  return v;
}

struct PlanarCase {
  const char* name;
  int16_t x, y, count;
  bool remap, twice, transparent;
};

const PlanarCase kPlanarCases[] = {
    {"odd start", 13, 7, 50, true, false, false},
    {"byte aligned, untranslated", 16, 9, 64, false, false, false},
    {"clipped at the right edge", 630, 20, 40, false, false, false},
    {"twice size: two lines, twice as wide", 21, 30, 40, false, true, false},
    {"transparent pixels skipped, others translated", 5, 40, 60, false, false, true},
};

TEST_F(RowOutputTest, PlanarRowsGoToEveryPlane) {
  for (const PlanarCase& c : kPlanarCases) {
    SCOPED_TRACE(c.name);
    planar_mode();
    fill_background();
    const std::vector<uint8_t> before(vram().begin(), vram().end());
    for (int i = 0; i < 256; ++i) remap_table[i] = uint8_t((i + 5) & 0x0F);
    fill_row(uint32_t(c.count), 1);
    // Pixels are kept to four bits, so the raw values are valid planar colours.
    for (int i = 0; i < c.count; ++i) state.scratch_buffer[i] &= 0x0F;
    std::vector<uint8_t> row(state.scratch_buffer, state.scratch_buffer + c.count);
    state.double_size = c.twice;
    transparent_on = c.transparent;
    transparent_index = row[2];
    ASSERT_EQ(put_row(kVideoWindow, c.x, c.y, 0, c.count, c.remap), 0);

    std::vector<int> shown;
    for (uint8_t v : row) {
      // In the transparent case, the other pixels are expected remapped even though c.remap is
      // false. Skipped pixels are marked -1 and keep the background.
      int p = (c.remap || (c.transparent && v != transparent_index)) ? remap_table[v] : v;
      if (c.transparent && v == transparent_index) p = -1;
      shown.push_back(p);
      if (c.twice) shown.push_back(p);
    }
    const int first_line = c.twice ? 2 * c.y : c.y;
    for (int line = first_line - 1; line <= first_line + 2; ++line) {
      const bool drawn = line == first_line || (c.twice && line == first_line + 1);
      for (int x = 0; x < 640; ++x) {
        int want = planar_pixel(before, x, line);
        const int i = x - c.x;
        if (drawn && i >= 0 && i < int(shown.size()) && shown[size_t(i)] >= 0) want = shown[size_t(i)];
        ASSERT_EQ(planar_pixel(vram(), x, line), want) << "x " << x << " line " << line;
      }
    }
  }
}

TEST_F(RowOutputTest, ShowMemoryRowsMatchesPutRow) {
  planar_mode();
  // 0x20 paragraphs are 512 bytes, enough for three rows of 100 one-byte pixels.
  const uint16_t block = dos_alloc(0x20);
  ASSERT_NE(block, 0);
  uint8_t image[3 * 100];
  for (int i = 0; i < 300; ++i) image[i] = uint8_t((i * 7) & 0x0F);
  far_copy_in(block, 0, image, sizeof image);
  show_memory_rows(block, 0, 9, 50, 100, 3);
  for (int r = 0; r < 3; ++r)
    for (int i = 0; i < 100; ++i) ASSERT_EQ(planar_pixel(vram(), 9 + i, 50 + r), image[r * 100 + i]) << r << " " << i;
}

// ---- rows into a memory block -----------------------------------------------------------------

TEST_F(RowOutputTest, RowsIntoMemoryCrossSegmentsAndStayInTheBlock) {
  vesa_mode(kVesa640x480x256, 640, 480, 640, true);
  state.shown_width = 1000;
  state.screen_width = 1024;
  state.virtual_rows = 768;
  state.decode_to_memory = 1;
  // The block is 0x1100 paragraphs, so offsets past 64 KB are read through segment block + 0x1000.
  const uint16_t block = dos_alloc(0x1100);  // 69632 bytes: 69 lines and a little
  ASSERT_NE(block, 0);
  const uint32_t bank_writes = mach::machine_draw_count();
  reverse_remap();
  fill_row(1000, 4);
  std::vector<uint8_t> row(state.scratch_buffer, state.scratch_buffer + 1000);
  // Line 65 runs from 65000 to 65999: 536 bytes in the first 64 KB, the rest after it.
  ASSERT_EQ(put_row(block, 0, 65, 1, 1000, 1), 0);
  for (int i = 0; i < 1000; ++i) {
    const uint32_t at = 65000u + uint32_t(i);
    ASSERT_EQ(far_peek(uint16_t(block + (at >> 16) * 0x1000), uint16_t(at)), remap_table[row[size_t(i)]]) << i;
  }
  EXPECT_EQ(mach::machine_draw_count(), bank_writes);  // the display was not touched
  // Line 69 ends past the block: cut off at its end; line 70 starts past it.
  const uint8_t next_mcb = far_peek(uint16_t(block + 0x1100), 0);
  fill_row(1000, 4);
  EXPECT_EQ(put_row(block, 0, 69, 1, 1000, 0), -1);
  EXPECT_EQ(put_row(block, 0, 70, 1, 1000, 0), -1);
  EXPECT_EQ(far_peek(uint16_t(block + 0x1100), 0), next_mcb);
  EXPECT_EQ(far_peek(uint16_t(block + 0x10F0), 0xFF), state.scratch_buffer[69632 - 69000 - 1]);
}

// ---- rectangles ---------------------------------------------------------------------------------

TEST_F(RowOutputTest, RectangleRoundTripsLeaveTheScreenAsItWas) {
  struct Case {
    const char* name;
    int kind;  // 0 bytes, 1 packed, 2 planar
    int16_t x1, y1, x2, y2;
  };
  const Case cases[] = {
      {"bytes across a bank boundary", 0, 17, 95, 300, 110},
      {"packed nibbles", 1, 33, 100, 201, 110},
      {"planar with ragged edges", 2, 13, 20, 300, 60},
  };
  // Each case saves a rectangle to a 64 KB block, zeroes all video memory, and restores the
  // rectangle. Only the rectangle's bytes may come back.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.kind == 0) vesa_mode(kVesa640x480x256, 640, 480, 640, true);
    if (c.kind == 1) vesa_mode(kVesa1280x960x16, 1280, 960, 640, false);
    if (c.kind == 2) planar_mode();
    fill_background();
    const std::vector<uint8_t> before(vram().begin(), vram().end());
    const uint16_t block = dos_alloc(0x1000);
    ASSERT_NE(block, 0);
    const int16_t saved = c.kind == 2 ? save_rect_planar(block, 0, c.x1, c.y1, c.x2, c.y2)
                                      : save_rect_bytes(block, 0, c.x1, c.y1, c.x2, c.y2);
    ASSERT_EQ(saved, 0);
    std::fill(vram().begin(), vram().end(), uint8_t(0));
    const int16_t restored = c.kind == 2 ? restore_rect_planar(block, 0, c.x1, c.y1, c.x2, c.y2)
                                         : restore_rect_bytes(block, 0, c.x1, c.y1, c.x2, c.y2, 0);
    ASSERT_EQ(restored, 0);
    // Inside the rectangle (whole bytes) the screen is as before; outside it is clear.
    const int pitch = c.kind == 2 ? 80 : 640;
    for (int y = c.y1 - 1; y <= c.y2 + 1; ++y) {
      const int b1 = c.kind == 0 ? c.x1 : c.kind == 1 ? c.x1 / 2 : c.x1 / 8;
      // Packed rectangles cover (x2 - x1 + 1) / 2 bytes from x1 / 2. For x 33..201, that is bytes
      // 16 to 99. Planar rectangles cover bytes x1 / 8 to x2 / 8: bytes 1 to 37 for x 13..300.
      const int b2 = c.kind == 0 ? c.x2 : c.kind == 1 ? b1 + (c.x2 - c.x1 + 1) / 2 - 1 : c.x2 / 8;
      for (int b = 0; b < pitch; ++b) {
        const bool inside = y >= c.y1 && y <= c.y2 && b >= b1 && b <= b2;
        for (int p = 0; p < (c.kind == 2 ? 4 : 1); ++p) {
          const size_t at = c.kind == 2 ? (size_t(y) * pitch + b) * 4 + p : size_t(y) * pitch + b;
          ASSERT_EQ(vram()[at], inside ? before[at] : 0) << "line " << y << " byte " << b;
        }
      }
    }
    // The planar restore must leave plane access off, the map mask at all four planes and the read
    // map at plane 0.
    if (c.kind == 2) {
      EXPECT_EQ(display.plane_access, 0);
      EXPECT_EQ(port_read_index(0x3C4, 2), 0x0F);
      EXPECT_EQ(port_read_index(0x3CE, 4), 0);
    }
    dos_free(block);
  }
}

TEST_F(RowOutputTest, PackedRestorePacksPixelPairs) {
  vesa_mode(kVesa1280x960x16, 1280, 960, 640, false);
  const uint16_t block = dos_alloc(0x10);
  uint8_t pixels[2 * 8];
  for (int i = 0; i < 16; ++i) pixels[i] = uint8_t(i);
  for (int y = 0; y < 2; ++y) far_copy_in(block, uint16_t(y * 8), pixels + y * 8, 8);
  // The last argument makes restore pack two stored pixels a byte, left pixel high. x 40..47 fill
  // bytes 20..23: pixels 0, 1 give 0x01 and pixels 6, 7 give 0x67. The second row starts at block
  // offset 8 and gives 0x89 to 0xEF.
  ASSERT_EQ(restore_rect_bytes(block, 0, 40, 5, 47, 6, 1), 0);
  EXPECT_EQ(vram()[5 * 640 + 20], 0x01);
  EXPECT_EQ(vram()[5 * 640 + 23], 0x67);
  EXPECT_EQ(vram()[6 * 640 + 20], 0x89);
  EXPECT_EQ(vram()[6 * 640 + 23], 0xEF);
}

// ---- clearing ------------------------------------------------------------------------------------

uint16_t vesa_window() {
  // VESA function 4F05h with BH 1 reads the position of the window in BL (window A) into DX.
  BiosRegs r{};
  r.ax = 0x4F05;
  r.bx = 0x0100;
  video_bios(r);
  return r.dx;
}

// clear_area clears width * rows bytes from the start. 1024 * 65 = 66560 goes 1024 bytes into bank
// 1. 640 * 205 = 131200 ends in bank 2. last_window is the window position left selected.
TEST_F(RowOutputTest, ClearAreaClearsExactlyItsBytes) {
  struct Case {
    uint16_t width, rows;
    uint32_t cleared;
    uint16_t last_window;
  };
  const Case cases[] = {
      {1024, 64, 65536, 0},  // a whole bank: no further bank is selected
      {1024, 65, 66560, 1},
      {0, 100, 0, 0},
      {640, 205, 131200, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cleared);
    vesa_mode(kVesa640x480x256, 640, 480, 640, true);
    std::fill(vram().begin(), vram().end(), uint8_t(0xEE));
    clear_area(c.width, c.rows, kVideoWindow);
    const auto first_left = std::find_if(vram().begin(), vram().end(), [](uint8_t v) { return v != 0; });
    EXPECT_EQ(uint32_t(first_left - vram().begin()), c.cleared);
    EXPECT_TRUE(std::all_of(first_left, vram().end(), [](uint8_t v) { return v == 0xEE; }));
    EXPECT_EQ(vesa_window(), c.last_window);
  }
}

TEST_F(RowOutputTest, ClearAreaOnPlanesAndInMemory) {
  planar_mode();
  std::fill(vram().begin(), vram().end(), uint8_t(0xEE));
  clear_area(640, 480, kVideoWindow);
  // 640 x 480 planar is 80 * 480 bytes a plane, four plane bytes an address. The byte after them
  // must stay untouched.
  EXPECT_TRUE(std::all_of(vram().begin(), vram().begin() + 80 * 480 * 4, [](uint8_t v) { return v == 0; }));
  EXPECT_EQ(vram()[80 * 480 * 4], 0xEE);

  const uint16_t block = dos_alloc(0x1100);
  far_set(block, 0, 0xEE, 0x10000);
  far_set(uint16_t(block + 0x1000), 0, 0xEE, 0x1000);
  state.decode_to_memory = 1;
  // 66000 bytes fill the first 64 KB and 464 bytes of the next segment, so offset 463 is cleared
  // and 464 is not.
  clear_area(1000, 66, block);  // 66000 bytes
  EXPECT_EQ(far_peek(block, 0xFFFF), 0);
  EXPECT_EQ(far_peek(uint16_t(block + 0x1000), 463), 0);
  EXPECT_EQ(far_peek(uint16_t(block + 0x1000), 464), 0xEE);
}

// ---- plane bits and plane access ------------------------------------------------------------

TEST_F(RowOutputTest, OrPlaneBitsBuildsPixelBytes) {
  const uint16_t block = dos_alloc(0x1100);
  far_set(block, 0, 0, 0x10000);
  const uint8_t plane0[2] = {0xA0, 0x01};
  const uint8_t plane2[2] = {0x80, 0x81};
  // Each bit of a plane byte, most significant first, ORs the mask into one pixel byte. 0xA0 sets
  // pixels 0 and 2, and 0x01 sets pixel 15. For plane 2, 0x80 and 0x81 add 4 to pixels 0, 8 and
  // 15. Pixels 8..15 lie past 0xFFFF, in segment block + 0x1000.
  or_plane_bits(block, plane0, 2, 0x01, 0xFFF8);  // runs over the 64 KB boundary
  or_plane_bits(block, plane2, 2, 0x04, 0xFFF8);
  const uint8_t want[16] = {5, 0, 1, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 5};
  for (uint32_t i = 0; i < 16; ++i) {
    const uint32_t at = 0xFFF8 + i;
    EXPECT_EQ(far_peek(uint16_t(block + (at >> 16) * 0x1000), uint16_t(at)), want[i]) << i;
  }
}

TEST_F(RowOutputTest, PlaneAccessStates) {
  planar_mode();
  struct Case {
    int16_t mode, result;
    uint8_t gc_mode, gc_index, seq_index;
  };
  // Mode 1 sets write mode 2 and leaves the graphics index on the bit mask. Asking for mode 1
  // again returns 0xFF and leaves both indexes alone. Mode 2 uses write mode 0 with the index on
  // the read map, and mode 3 leaves the sequencer index on the map mask.
  const Case cases[] = {
      {1, 0, 2, 0x08, 0xFF}, {1, 0xFF, 2, 0x08, 0xFF}, {2, 0, 0, 0x04, 0xFF},
      {3, 0, 0, 0xFF, 0x02}, {0, 0, 0, 0xFF, 0xFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    // Both index registers are set to 7 first, so any index the call leaves behind shows.
    port_write(0x3C4, 0x07);
    port_write(0x3CE, 0x07);
    const uint8_t gc_before = port_read(0x3CE), seq_before = port_read(0x3C4);
    EXPECT_EQ(set_plane_access(c.mode), c.result);
    EXPECT_EQ(display.plane_access, c.mode);
    const uint8_t gc_index = port_read(0x3CE), seq_index = port_read(0x3C4);
    if (c.result == 0) {
      EXPECT_EQ(gc_index, c.gc_index == 0xFF ? 0x04 : c.gc_index);  // left on read map by the set-up
      if (c.seq_index != 0xFF) {
        EXPECT_EQ(seq_index, c.seq_index);
      }
      EXPECT_EQ(port_read_index(0x3CE, 5), c.gc_mode);
      EXPECT_EQ(port_read_index(0x3CE, 8), 0xFF);
      EXPECT_EQ(port_read_index(0x3C4, 2), 0x0F);
    } else {
      EXPECT_EQ(gc_index, gc_before);
      EXPECT_EQ(seq_index, seq_before);
    }
  }
  // In a 256-colour mode the call returns 0 but leaves plane access at 0.
  state.use_256 = 1;
  EXPECT_EQ(set_plane_access(2), 0);
  EXPECT_EQ(display.plane_access, 0);
}

}  // namespace
