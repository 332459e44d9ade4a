// The BMP decoder on files built here byte by byte: both header layouts, the
// bit depths, uncompressed rows with their padding, RLE8 and RLE4 with every
// escape, and damaged files, drawn into a 320 x 200 256-colour screen.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "state/state.h"
#include "decode/bmp.h"
#include "decode/decoder.h"
#include "decode/screen_320x200.h"
#include "display/display.h"
#include "display/mode_choice.h"
#include "display/palette.h"
#include "unit/fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;

void put16(Bytes& b, int v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
void put32(Bytes& b, int64_t v) {
  put16(b, int(v & 0xFFFF));
  put16(b, int((v >> 16) & 0xFFFF));
}

// Palette entry i of the built files: red i, green 2i, blue 255 - i.
uint8_t red_of(int i) { return uint8_t(i); }

struct BmpFile {
  bool os2;
  int width, height, bits;
  int compression;
  int colours_used;
  int palette_entries = -1;  // -1: 2^bits (or colours_used)
  Bytes data;

  explicit BmpFile(bool os2_ = false, int w = 4, int h = 2, int b = 8, int comp = 0, int used = 0)
      : os2(os2_), width(w), height(h), bits(b), compression(comp), colours_used(used) {}

  Bytes build() const {
    Bytes h;
    const int entries = palette_entries >= 0 ? palette_entries : colours_used ? colours_used : bits <= 8 ? 1 << bits : 0;
    const int entry_size = os2 ? 3 : 4;
    const int offset = 14 + (os2 ? 12 : 40) + entries * entry_size;
    h.insert(h.end(), {'B', 'M'});
    put32(h, offset + int(data.size()));
    put32(h, 0);
    put32(h, offset);
    if (os2) {
      put32(h, 12);
      put16(h, width);
      put16(h, height);
      put16(h, 1);
      put16(h, bits);
    } else {
      put32(h, 40);
      put32(h, width);
      put32(h, height);
      put16(h, 1);
      put16(h, bits);
      put32(h, compression);
      put32(h, int(data.size()));
      put32(h, 2835);
      put32(h, 2835);
      put32(h, colours_used);
      put32(h, 0);
    }
    for (int i = 0; i < entries; ++i) {
      h.insert(h.end(), {uint8_t(255 - i), uint8_t(2 * i), red_of(i)});
      if (!os2) h.push_back(0);
    }
    h.insert(h.end(), data.begin(), data.end());
    return h;
  }
};

class BmpTest : public ProgramTest {
 protected:
  Bytes read_buffer = Bytes(2048);

  void SetUp() override {
    ProgramTest::SetUp();
    picture = PictureFields{};
    row_source = &row_source_record;
  }
  void TearDown() override {
    release_resources(kReleaseFile);
    ProgramTest::TearDown();
  }

  int16_t header(const Bytes& file) {
    touch("T.BMP", std::string(file.begin(), file.end()));
    work_buffers.picture_file = open_file("T.BMP", 0);
    EXPECT_NE(work_buffers.picture_file, 0);
    return decode_bmp(0, 0, 0);
  }

  void screen_320x200() {
    set_screen_320x200();
    state.opt_no_name = 1;
    far_set(kVideoWindow, 0, 0xEE, 320 * 200);  // a fill no picture uses
  }

  int16_t show(const Bytes& file, int buffer_size = 2048) {
    const int16_t h = header(file);
    if (h < 0) return h;
    screen_320x200();
    state.shown_width = std::min<int16_t>(state.image_width, 320);
    state.shown_height = std::min<int16_t>(state.image_height, 200);
    read_buffer.assign(size_t(buffer_size), 0);
    reader.read_buffer = read_buffer.data();
    reader.read_buffer_size = uint16_t(buffer_size);
    return decode_bmp(1, kVideoWindow, 0);
  }

  static uint8_t pixel(int x, int y) { return far_peek(kVideoWindow, uint16_t(y * 320 + x)); }
  // The screen rows 0.. of the picture at the top left, `w` pixels each.
  static std::vector<Bytes> rows(int w, int h) {
    std::vector<Bytes> out;
    for (int y = 0; y < h; ++y) {
      Bytes r;
      for (int x = 0; x < w; ++x) r.push_back(pixel(x, y));
      out.push_back(r);
    }
    return out;
  }
};

// ---- Header phase -------------------------------------------------------------------------

struct HeaderCase {
  const char* name;
  Bytes file;
  int16_t result;
  int16_t width = 0, height = 0, colours = 0;
  const char* info = "";
};

Bytes truncated(Bytes b, size_t n) {
  b.resize(n);
  return b;
}
Bytes with_header_size(int size) {
  Bytes b = BmpFile{}.build();
  b[14] = uint8_t(size);
  return b;
}

class BmpHeader : public BmpTest, public ::testing::WithParamInterface<HeaderCase> {};

TEST_P(BmpHeader, ReadsTheHeaderAndColours) {
  const HeaderCase& hc = GetParam();
  ASSERT_EQ(header(hc.file), hc.result);
  if (hc.result < 0) return;
  EXPECT_EQ(state.image_width, hc.width);
  EXPECT_EQ(state.image_height, hc.height);
  EXPECT_EQ(state.colour_count, hc.colours);
  EXPECT_STREQ(picture.info_text, hc.info);
  EXPECT_EQ(has_palette, 1);
  EXPECT_NE(palette_pending, 0);
  const int last = hc.colours - 1;
  EXPECT_EQ(pic_palette[3 * last], red_of(last));
  EXPECT_EQ(pic_palette[3 * last + 1], uint8_t(2 * last));
  EXPECT_EQ(pic_palette[3 * last + 2], uint8_t(255 - last));
}

INSTANTIATE_TEST_SUITE_P(
    Files, BmpHeader,
    ::testing::Values(
        HeaderCase{"windows_8bit", BmpFile{false, 320, 200, 8}.build(), 1, 320, 200, 256,
                   "Windows 3.0 Uncompressed Bitmap"},
        HeaderCase{"os2_1bit_three_byte_entries", BmpFile{true, 9, 3, 1}.build(), 1, 9, 3, 2, "OS/2 PM Bitmap"},
        HeaderCase{"colours_used", BmpFile{false, 5, 5, 8, 0, 20}.build(), 1, 5, 5, 20,
                   "Windows 3.0 Uncompressed Bitmap"},
        HeaderCase{"rle8", BmpFile{false, 5, 5, 8, 1}.build(), 1, 5, 5, 256, "Windows 3.0 Compressed RLE8 Bitmap"},
        HeaderCase{"rle4", BmpFile{false, 5, 5, 4, 2}.build(), 1, 5, 5, 16, "Windows 3.0 Compressed RLE4 Bitmap"},
        HeaderCase{"two_bit", BmpFile{false, 5, 5, 2}.build(), 1, 5, 5, 4, "Windows 3.0 Uncompressed Bitmap"},
        // More colours than pic_palette holds: the first 256 are kept.
        HeaderCase{"oversized_table", BmpFile{false, 5, 5, 8, 0, 300}.build(), 1, 5, 5, 256,
                   "Windows 3.0 Uncompressed Bitmap"},
        HeaderCase{"no_signature", [] { Bytes b = BmpFile{}.build(); b[0] = 'X'; return b; }(), kNotValid},
        HeaderCase{"short_file_header", truncated(BmpFile{}.build(), 10), kFileError},
        HeaderCase{"short_info", truncated(BmpFile{}.build(), 30), kFileError},
        HeaderCase{"short_colour_table", truncated(BmpFile{}.build(), 14 + 40 + 100), kFileError},
        HeaderCase{"header_size_66", with_header_size(66), kFileError},
        HeaderCase{"header_size_64", with_header_size(64), kFileError},
        HeaderCase{"three_bits", BmpFile{false, 4, 4, 3}.build(), kNotValid},
        HeaderCase{"rle8_on_4bit", BmpFile{false, 4, 4, 4, 1}.build(), kNotValid},
        HeaderCase{"rle4_on_8bit", BmpFile{false, 4, 4, 8, 2}.build(), kNotValid},
        HeaderCase{"jpeg_compression", BmpFile{false, 4, 4, 8, 4}.build(), kNotValid},
        HeaderCase{"zero_width", BmpFile{false, 0, 4, 8}.build(), kNotValid},
        HeaderCase{"width_past_a_word", BmpFile{false, 40000, 4, 8}.build(), kSizeConflict},
        HeaderCase{"height_past_a_word", BmpFile{false, 4, 0x10005, 8}.build(), kSizeConflict},
        // Top-down past a word, and the most negative height (found by fuzzing:
        // its negation overflowed).
        HeaderCase{"top_down_past_a_word", BmpFile{false, 4, -40000, 8}.build(), kSizeConflict},
        HeaderCase{"most_negative_height", BmpFile{false, 4, INT32_MIN, 8}.build(), kSizeConflict}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Uncompressed --------------------------------------------------------------------------

TEST_F(BmpTest, RowsAreDrawnBottomUp) {
  BmpFile f{false, 3, 2, 8};
  f.data = {7, 8, 9, 0, 1, 2, 3, 0};  // bottom row first, each padded to 4 bytes
  ASSERT_EQ(show(f.build()), 0);
  EXPECT_EQ(rows(3, 2), (std::vector<Bytes>{{1, 2, 3}, {7, 8, 9}}));
  EXPECT_EQ(pixel(3, 0), 0xEE);
}

TEST_F(BmpTest, NegativeHeightStoresRowsTopDown) {
  BmpFile f{false, 3, -2, 8};
  f.data = {7, 8, 9, 0, 1, 2, 3, 0};
  ASSERT_EQ(show(f.build()), 0);
  EXPECT_EQ(state.image_height, 2);
  EXPECT_EQ(rows(3, 2), (std::vector<Bytes>{{7, 8, 9}, {1, 2, 3}}));
}

TEST_F(BmpTest, FourBitRowsOfNinePixelsReadEightBytes) {
  BmpFile f{false, 9, 2, 4};
  // 5 bytes of nibbles padded to 8 per row.
  f.data = {0x12, 0x34, 0x56, 0x78, 0x9F, 0xAA, 0xAA, 0xAA,
            0xFE, 0xDC, 0xBA, 0x98, 0x7F, 0xAA, 0xAA, 0xAA};
  ASSERT_EQ(show(f.build()), 0);
  EXPECT_EQ(rows(10, 2), (std::vector<Bytes>{{15, 14, 13, 12, 11, 10, 9, 8, 7, 0xEE},
                                             {1, 2, 3, 4, 5, 6, 7, 8, 9, 0xEE}}));
}

TEST_F(BmpTest, OneBitOs2BitmapTakesItsTwoColoursFromThreeByteEntries) {
  BmpFile f{true, 10, 1, 1};
  f.data = {0xA5, 0x40, 0, 0};
  ASSERT_EQ(show(f.build()), 0);
  EXPECT_EQ(rows(10, 1)[0], (Bytes{1, 0, 1, 0, 0, 1, 0, 1, 0, 1}));
  EXPECT_EQ(pic_palette[3], 1);       // entry 1: red 1
  EXPECT_EQ(pic_palette[5], 254);     // blue 255 - 1
}

TEST_F(BmpTest, TwoBitPixelsTakeTheTopBitsFirst) {
  BmpFile f{false, 5, 1, 2};
  f.data = {0x1B, 0xC0, 0, 0};  // 00 01 10 11, 11
  ASSERT_EQ(show(f.build()), 0);
  EXPECT_EQ(rows(5, 1)[0], (Bytes{0, 1, 2, 3, 3}));
}

TEST_F(BmpTest, RowsWiderThanTheScreenAreCutAndThePaddingSkipped) {
  BmpFile f{false, 330, 2, 8};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 332; ++x) f.data.push_back(uint8_t(x < 330 ? (x + 10 * y) % 200 : 0));
  ASSERT_EQ(show(f.build()), 0);
  EXPECT_EQ(pixel(0, 0), 10);
  EXPECT_EQ(pixel(319, 0), (319 + 10) % 200);
  EXPECT_EQ(pixel(0, 1), 0);
  EXPECT_EQ(pixel(319, 1), 319 % 200);
}

TEST_F(BmpTest, ShortPixelDataStillDrawsEveryRow) {
  BmpFile f{false, 4, 3, 8};
  f.data = {1, 2, 3, 4};  // only the bottom row
  ASSERT_EQ(show(f.build()), 0);
  EXPECT_EQ(rows(4, 3)[2], (Bytes{1, 2, 3, 4}));
}

// ---- RLE ---------------------------------------------------------------------------------------

struct RleCase {
  const char* name;
  int bits, width, height;
  Bytes data;
  int16_t result;
  std::vector<Bytes> rows;  // screen rows from the top; 0xEE untouched
};

class BmpRle : public BmpTest, public ::testing::WithParamInterface<RleCase> {};

TEST_P(BmpRle, ExpandsTheCodes) {
  const RleCase& c = GetParam();
  BmpFile f{false, c.width, c.height, c.bits, c.bits == 8 ? 1 : 2};
  f.data = c.data;
  for (int size : {2048, 3}) {  // small buffers put refills between every pair
    SCOPED_TRACE(size);
    ASSERT_EQ(show(f.build(), size), c.result);
    EXPECT_EQ(rows(int(c.rows[0].size()), int(c.rows.size())), c.rows);
  }
}

const uint8_t E = 0xEE;
INSTANTIATE_TEST_SUITE_P(
    Codes, BmpRle,
    ::testing::Values(
        RleCase{"rle8_runs_and_end_of_line", 8, 4, 2, {2, 5, 2, 6, 0, 0, 4, 9, 0, 1}, 0,
                {{9, 9, 9, 9}, {5, 5, 6, 6}}},
        RleCase{"rle4_run_of_5_alternates_nibbles", 4, 5, 1, {5, 0x12, 0, 1}, 0, {{1, 2, 1, 2, 1}}},
        // 3 pixels and one fill byte, then a run of 1.
        RleCase{"rle8_absolute_run_is_padded", 8, 4, 1, {0, 3, 7, 8, 9, 0xFF, 1, 4, 0, 1}, 0, {{7, 8, 9, 4}}},
        RleCase{"rle4_absolute_run", 4, 6, 1, {0, 5, 0x34, 0x56, 0x70, 0, 1, 0x20, 0, 1}, 0, {{3, 4, 5, 6, 7, 2}}},
        // Delta (4, 1): four pixels further right, one row higher.
        RleCase{"delta", 8, 7, 2, {1, 3, 0, 2, 4, 1, 2, 8, 0, 1}, 0, {{E, E, E, E, E, 8, 8}, {3, E, E, E, E, E, E}}},
        RleCase{"end_of_bitmap_leaves_the_rest", 8, 2, 3, {2, 1, 0, 1, 2, 9}, 0, {{E, E}, {E, E}, {1, 1}}},
        RleCase{"data_ends_without_end_of_bitmap", 8, 3, 1, {2, 4}, 0, {{4, 4, E}}},
        // A 3-pixel RLE8 row is padded to 4 bytes: some writers encode the
        // fourth pixel too; it is not drawn. A fifth runs past the row.
        RleCase{"rle8_row_to_its_padded_length", 8, 3, 2, {4, 1, 0, 0, 4, 2, 0, 1}, 0, {{2, 2, 2}, {1, 1, 1}}},
        RleCase{"run_past_the_width", 8, 3, 2, {5, 1, 0, 1}, kNotValid, {{E, E, E}, {E, E, E}}},
        // A 5-pixel RLE4 row is padded to 4 bytes, 8 pixels.
        RleCase{"rle4_row_to_its_padded_length", 4, 5, 1, {8, 0x12, 0, 1}, 0, {{1, 2, 1, 2, 1}}},
        RleCase{"rle4_run_past_the_padded_length", 4, 5, 1, {9, 0x12, 0, 1}, kNotValid, {{E, E, E, E, E}}},
        RleCase{"delta_past_the_width", 8, 3, 1, {0, 2, 9, 0, 1, 1}, kNotValid, {{E, E, E}}},
        // A delta above the picture's top: nothing more can be drawn.
        RleCase{"delta_past_the_top", 8, 2, 2, {1, 3, 0, 2, 0, 200, 2, 5, 0, 1}, 0, {{E, E}, {3, E}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BmpTest, RleRowsThatRunOnForeverStayInTheRowBuffer) {
  // 20 runs of 255 on a 4096-wide picture without an end of line: the row
  // buffer holds the first 4096 and the picture ends past the width.
  BmpFile f{false, 4096, 1, 8, 1};
  for (int i = 0; i < 20; ++i) f.data.insert(f.data.end(), {255, 3});
  EXPECT_EQ(show(f.build()), kNotValid);
}

}  // namespace

// ---- True colour ---------------------------------------------------------------------------

namespace {

Bytes with_masks(BmpFile f, uint32_t r, uint32_t g, uint32_t b) {
  // The three masks follow the 40-byte header; the pixel data moves past them.
  Bytes file = f.build();
  Bytes masks;
  for (uint32_t m : {r, g, b}) put32(masks, m);
  file.insert(file.begin() + 54, masks.begin(), masks.end());
  const uint32_t offset = 54 + 12;
  for (int i = 0; i < 4; ++i) file[10 + i] = uint8_t(offset >> (8 * i));
  return file;
}

}  // namespace

TEST_F(BmpTest, TrueColourRowsAreReducedToThePaletteOnAPaletteDisplay) {
  // Without a hi-colour mode the picture's colours are reduced, as for the
  // other true-colour pictures: one palette entry a colour (cut to 5 bits),
  // sorted by red, then green, then blue.
  BmpFile f24{false, 2, 1, 24};
  f24.data = {0, 0, 255, 255, 255, 255, 0, 0};  // blue first: red, white; padded
  ASSERT_EQ(show(f24.build()), 0);
  EXPECT_EQ(rows(3, 1)[0], (Bytes{0, 1, 0xEE}));
  EXPECT_EQ(Bytes(dac_palette, dac_palette + 6), (Bytes{248, 0, 0, 248, 248, 248}));

  BmpFile f32{false, 1, 1, 32};
  f32.data = {255, 0, 0, 0};  // blue
  ASSERT_EQ(show(f32.build()), 0);
  EXPECT_EQ(pixel(0, 0), 0);
  EXPECT_EQ(Bytes(dac_palette, dac_palette + 3), (Bytes{0, 0, 248}));

  // 16-bit words: 5-5-5 red, green (green sorts first).
  BmpFile f16{false, 2, 1, 16};
  f16.data = {0x00, 0x7C, 0xE0, 0x03};
  ASSERT_EQ(show(f16.build()), 0);
  EXPECT_EQ(rows(2, 1)[0], (Bytes{1, 0}));
  EXPECT_EQ(Bytes(dac_palette, dac_palette + 6), (Bytes{0, 248, 0, 248, 0, 0}));
}

TEST_F(BmpTest, BitFieldsOfTheUsualLayoutsAreReadOthersRefused) {
  BmpFile f{false, 1, 1, 16, 3};
  f.data = {0xE0, 0x07, 0, 0};  // 5-6-5 green
  ASSERT_EQ(show(with_masks(f, 0xF800, 0x07E0, 0x001F)), 0);
  EXPECT_EQ(pixel(0, 0), 0);
  EXPECT_EQ(Bytes(dac_palette, dac_palette + 3), (Bytes{0, 248, 0}));  // all six green bits: 252, cut to 5
  EXPECT_EQ(header(with_masks(f, 0x0F00, 0x0F0F, 0x000F)), kNotValid);  // overlapping
  EXPECT_EQ(header(with_masks(f, 0x0F00, 0x00F0, 0x0101)), kNotValid);  // blue split in two
  EXPECT_EQ(header(with_masks(f, 0x1F0000, 0x07E0, 0x001F)), kNotValid);  // past the 16 bits
  EXPECT_EQ(header(with_masks(f, 0, 0x07E0, 0x001F)), kNotValid);  // no red
  BmpFile g{false, 1, 1, 32, 3};
  EXPECT_EQ(header(with_masks(g, 0xFF0000, 0xFF00, 0xFF)), 1);
  EXPECT_EQ(state.colour_count, 0);
}

TEST_F(BmpTest, OtherBitFieldsAreTakenApartAndWidenedByRepeatingTheirBits) {
  // Shown on the palette screen: the colours are reduced, each cut to 5 bits.
  struct Case {
    const char* name;
    int bits;
    uint32_t r, g, b;
    Bytes pixel;     // one pixel, little-endian, then the row's padding
    Bytes colour;    // its palette entry
  };
  for (const Case& c : {
           // 4-4-4: red 8 is 136 (88h), not 128; green 15 is 255.
           Case{"4-4-4", 16, 0x0F00, 0x00F0, 0x000F, {0xF0, 0x08, 0, 0}, {136, 248, 0}},
           // 2-3-1: red 1 is 85 (55h), green 7 255, blue 1 255.
           Case{"2-3-1", 16, 0x30, 0x0E, 0x01, {0x1F, 0x00, 0, 0}, {80, 248, 248}},
           // Red in the low byte, blue in the third.
           Case{"8-8-8 reversed", 32, 0xFF, 0xFF00, 0xFF0000, {0x80, 0x40, 0xFF, 0x00}, {128, 64, 248}},
           // 10-10-10: the top 8 bits of each.
           Case{"10-10-10", 32, 0x3FF00000, 0x000FFC00, 0x000003FF, {0xFF, 0x03, 0x00, 0x20}, {128, 0, 248}},
       }) {
    SCOPED_TRACE(c.name);
    BmpFile f{false, 1, 1, c.bits, 3};
    f.data = c.pixel;
    ASSERT_EQ(show(with_masks(f, c.r, c.g, c.b)), 0);
    EXPECT_EQ(pixel(0, 0), 0);
    EXPECT_EQ(Bytes(dac_palette, dac_palette + 3), c.colour);
  }
}

namespace {

// A file of `f`'s picture with a longer Windows header: the masks red,
// green, blue and alpha after the 40 bytes, then zeros up to `size`.
Bytes with_header(BmpFile f, int size, uint32_t r = 0, uint32_t g = 0, uint32_t b = 0, uint32_t a = 0) {
  Bytes file = f.build();
  Bytes more;
  for (uint32_t m : {r, g, b, a}) put32(more, m);
  more.resize(size_t(size - 40), 0);
  file.insert(file.begin() + 54, more.begin(), more.end());
  file[14] = uint8_t(size);
  const uint32_t offset = uint32_t(file[10] | file[11] << 8) + uint32_t(size - 40);
  for (int i = 0; i < 4; ++i) file[10 + i] = uint8_t(offset >> (8 * i));
  return file;
}

}  // namespace

TEST_F(BmpTest, LongerWindowsHeadersAreReadWithTheirMasks) {
  for (auto [size, info] : {std::pair{52, "Windows V2 Uncompressed Bitmap"}, std::pair{56, "Windows V3 Uncompressed Bitmap"},
                            std::pair{108, "Windows V4 Uncompressed Bitmap"}, std::pair{124, "Windows V5 Uncompressed Bitmap"}}) {
    SCOPED_TRACE(size);
    // 8 bits: the colour table follows the whole header.
    BmpFile p{false, 3, 1, 8};
    p.data = {7, 200, 255, 0};
    ASSERT_EQ(show(with_header(p, size)), 0);
    EXPECT_STREQ(picture.info_text, info);
    EXPECT_EQ(rows(3, 1)[0], (Bytes{7, 200, 255}));
    EXPECT_EQ(pic_palette[3 * 200 + 1], 144);  // green 2 x 200, in a byte

    // Bit fields: the header's masks, not words after it (5-6-5 blue here).
    BmpFile t{false, 1, 1, 16, 3};
    t.data = {0x1F, 0x00, 0, 0};
    ASSERT_EQ(show(with_header(t, size, 0xF800, 0x07E0, 0x001F, 0)), 0);
    EXPECT_EQ(Bytes(dac_palette, dac_palette + 3), (Bytes{0, 0, 248}));
  }
  // The alpha bit-field compression after a 40-byte header: four masks.
  BmpFile a{false, 1, 1, 32, 6};
  a.data = {0x00, 0x00, 0xFF, 0x80};  // red, half transparent: the alpha is not shown
  Bytes file = with_masks(a, 0xFF0000, 0xFF00, 0xFF);
  const uint8_t alpha_mask[4] = {0, 0, 0, 0xFF};
  file.insert(file.begin() + 66, alpha_mask, alpha_mask + 4);
  file[10] = uint8_t(file[10] + 4);
  ASSERT_EQ(show(file), 0);
  EXPECT_EQ(Bytes(dac_palette, dac_palette + 3), (Bytes{248, 0, 0}));
}
