// The TIFF decoder on files built here byte by byte: both byte orders, the
// directory's value forms, colour maps and grey ramps, strips stored
// uncompressed, PackBits and LZW, and damaged files, drawn into a 320 x 200
// 256-colour screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "state/state.h"
#include "decode/decoder.h"
#include "decode/screen_320x200.h"
#include "decode/lzw.h"
#include "decode/lzw_codes.h"
#include "decode/tiff.h"
#include "display/display.h"
#include "display/mode_choice.h"
#include "display/palette.h"
#include "unit/fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A TIFF file: header, pixel data, out-of-line values, then the directory.
struct TiffFile {
  // When true, put writes the most significant byte first and build starts the file with MM;
  // otherwise it writes little-endian and starts with II.
  bool big = false;
  // One directory entry. Its values are written at the width of its type: 2 bytes for type 3, 1
  // for type 1, and 4 for any other.
  struct Entry {
    uint16_t tag, type;
    std::vector<uint32_t> values;
  };
  std::vector<Entry> entries;
  Bytes body;  // strips and tables, placed from offset 8

  // Writes the low `size` bytes of v in the file's byte order: 1234h as two bytes is 12h 34h when
  // big, 34h 12h otherwise.
  void put(Bytes& b, uint32_t v, int size) const {
    for (int i = 0; i < size; ++i) {
      const int shift = big ? 8 * (size - 1 - i) : 8 * i;
      b.push_back(uint8_t(v >> shift));
    }
  }
  // Appends data to the body and returns its file offset.
  uint32_t add(const Bytes& data) {
    // Offsets start at 8 because the header (byte order mark, 42 and the directory's offset) fills
    // bytes 0 to 7.
    const uint32_t at = uint32_t(8 + body.size());
    body.insert(body.end(), data.begin(), data.end());
    return at;
  }
  TiffFile& tag(uint16_t t, uint16_t type, std::vector<uint32_t> v) {
    entries.push_back({t, type, std::move(v)});
    return *this;
  }
  // Lays the file out as header, body, out-of-line values, then the directory. The directory's
  // offset goes into the header, so the out-of-line block is sized before anything after the
  // header is written.
  Bytes build() {
    Bytes b;
    b.assign(2, big ? 'M' : 'I');
    put(b, 42, 2);
    // Out-of-line values go after the body.
    Bytes extra;
    std::vector<uint32_t> fields;
    const uint32_t extra_at = uint32_t(8 + body.size());
    for (const Entry& e : entries) {
      const int size = e.type == 3 ? 2 : e.type == 1 ? 1 : 4;
      Bytes v;
      for (uint32_t x : e.values) put(v, x, size);
      // Values of 4 bytes or fewer fit in the entry's own value field and are marked by 0xFFFFFFFF
      // in fields; longer ones get an offset into the out-of-line block.
      if (v.size() <= 4) {
        v.resize(4, 0);
        fields.push_back(0xFFFFFFFF);
        extra.insert(extra.end(), v.begin(), v.end());  // kept in the entry below
      } else {
        fields.push_back(uint32_t(extra_at + extra.size()));
        extra.insert(extra.end(), v.begin(), v.end());
      }
    }
    const uint32_t directory = uint32_t(extra_at + extra.size());
    put(b, directory, 4);
    b.insert(b.end(), body.begin(), body.end());
    b.insert(b.end(), extra.begin(), extra.end());
    // Each entry is 12 bytes: tag, type, value count, and then the value field or an offset.
    put(b, uint32_t(entries.size()), 2);
    for (size_t i = 0; i < entries.size(); ++i) {
      const Entry& e = entries[i];
      put(b, e.tag, 2);
      put(b, e.type, 2);
      put(b, uint32_t(e.values.size()), 4);
      // Inline values are written from the field's first byte and padded with zeros, so SHORT 23
      // is 17h 00h 00h 00h little-endian and 00h 17h 00h 00h big-endian.
      if (fields[i] == 0xFFFFFFFF) {
        const int size = e.type == 3 ? 2 : e.type == 1 ? 1 : 4;
        Bytes v;
        for (uint32_t x : e.values) put(v, x, size);
        v.resize(4, 0);
        b.insert(b.end(), v.begin(), v.end());
      } else {
        put(b, fields[i], 4);
      }
    }
    put(b, 0, 4);
    return b;
  }
};

constexpr uint16_t kShort = 3, kLong = 4;

// An 8-bit (or `bits`) single-sample picture with the given strips.
TiffFile picture_file(bool big, int w, int h, int bits, int photometric, int compression,
                      const std::vector<Bytes>& strips, int rows_per_strip) {
  TiffFile f;
  f.big = big;
  std::vector<uint32_t> offsets, counts;
  for (const Bytes& s : strips) {
    offsets.push_back(f.add(s));
    counts.push_back(uint32_t(s.size()));
  }
  // The tags go in ascending order, which fixes their indexes: tests rely on entries[2] being bits
  // per sample (258) and entries[5] being the strip offsets (273).
  f.tag(256, kShort, {uint32_t(w)}).tag(257, kLong, {uint32_t(h)}).tag(258, kShort, {uint32_t(bits)});
  f.tag(259, kShort, {uint32_t(compression)}).tag(262, kShort, {uint32_t(photometric)});
  f.tag(273, kLong, offsets).tag(278, kShort, {uint32_t(rows_per_strip)}).tag(279, kLong, counts);
  return f;
}

// The header and pixel phases run on the same open file. TearDown closes it and drops the LZW
// block pointer, since the vector behind that pointer goes away with the fixture.
class TiffTest : public ProgramTest {
 protected:
  Bytes read_buffer = Bytes(2048);
  Bytes lzw = Bytes(kLzwBlockSize);

  void SetUp() override {
    ProgramTest::SetUp();
    picture = PictureFields{};
    row_source = &row_source_record;
    work_buffers.lzw = lzw.data();
  }
  void TearDown() override {
    release_resources(kReleaseFile);
    work_buffers.lzw = nullptr;
    ProgramTest::TearDown();
  }

  // Writes the bytes out as T.TIF, opens the file as the picture file and runs the header phase
  // only (first argument 0); its negative results are the error codes the tests expect.
  int16_t header(const Bytes& file) {
    touch("T.TIF", std::string(file.begin(), file.end()));
    work_buffers.picture_file = open_file("T.TIF", 0);
    EXPECT_NE(work_buffers.picture_file, 0);
    return decode_tiff(0, 0, 0);
  }

  void screen_320x200() {
    set_screen_320x200();
    state.opt_no_name = 1;
    // Every byte starts as EEh, so pixels the decoder never draws can be told apart.
    far_set(kVideoWindow, 0, 0xEE, 320 * 200);
  }

  // Runs the header phase, then draws at most 320 x 200 through a fresh read buffer of buffer_size
  // bytes. A size of 5 forces refills inside rows, and a negative header result returns before
  // anything is drawn.
  int16_t show(const Bytes& file, int buffer_size = 2048) {
    const int16_t h = header(file);
    if (h < 0) return h;
    screen_320x200();
    state.shown_width = std::min<int16_t>(state.image_width, 320);
    state.shown_height = std::min<int16_t>(state.image_height, 200);
    read_buffer.assign(size_t(buffer_size), 0);
    reader.read_buffer = read_buffer.data();
    reader.read_buffer_size = uint16_t(buffer_size);
    return decode_tiff(1, kVideoWindow, 0);
  }

  // Mode 13h holds one byte a pixel and 320 pixels a row, so pixel (x, y) is at y x 320 + x in the
  // window.
  static uint8_t pixel(int x, int y) { return far_peek(kVideoWindow, uint16_t(y * 320 + x)); }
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

TEST_F(TiffTest, BigEndianColourMapTakesTheHighBytes) {
  // Photometric 3 with a ColorMap (tag 320) of 3 x 256 SHORTs: all the reds, then the greens, then
  // the blues. Each palette byte is a value's high byte, so entry 200 gets red 200 (the 7Fh low
  // byte is dropped), green 255 - 200 = 55 and blue 12h.
  TiffFile f = picture_file(true, 2, 1, 8, 3, 1, {{0, 255}}, 1);
  std::vector<uint32_t> map(768);
  for (int i = 0; i < 256; ++i) {
    map[size_t(i)] = uint32_t(i << 8 | 0x7F);          // red
    map[size_t(256 + i)] = uint32_t((255 - i) << 8);   // green
    map[size_t(512 + i)] = 0x1200;                     // blue
  }
  f.tag(320, kShort, map);
  ASSERT_EQ(header(f.build()), 1);
  EXPECT_EQ(state.colour_count, 256);
  EXPECT_EQ(has_palette, 1);
  EXPECT_STREQ(picture.info_text, "TIFF color map 1 plane image ");
  EXPECT_EQ(pic_palette[3 * 200], 200);
  EXPECT_EQ(pic_palette[3 * 200 + 1], 55);
  EXPECT_EQ(pic_palette[3 * 200 + 2], 0x12);
}

struct RampCase {
  const char* name;
  int bits, photometric;
  std::vector<uint8_t> first_entries;  // the grey of entries 0, 1, 2, ...
};
class TiffRamp : public TiffTest, public ::testing::WithParamInterface<RampCase> {};

// The ramp spreads 2^bits greys from 0 to 255 in steps of 255 / (2^bits - 1): 17 for 4 bits, 85
// for 2. Photometric 0 turns the ramp round, so 1-bit entry 0 is white.
TEST_P(TiffRamp, GreyRampFollowsThePhotometricInterpretation) {
  const RampCase& c = GetParam();
  ASSERT_EQ(header(picture_file(false, 8, 1, c.bits, c.photometric, 1, {{0}}, 1).build()), 1);
  EXPECT_EQ(state.colour_count, 1 << c.bits);
  EXPECT_STREQ(picture.info_text, "TIFF 1 plane image ");
  for (size_t i = 0; i < c.first_entries.size(); ++i) {
    EXPECT_EQ(pic_palette[3 * i], c.first_entries[i]) << i;
    EXPECT_EQ(pic_palette[3 * i + 2], c.first_entries[i]) << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Ramps, TiffRamp,
                         ::testing::Values(RampCase{"grey4_black_is_zero", 4, 1, {0, 17, 34, 51}},
                                           RampCase{"grey2_black_is_zero", 2, 1, {0, 85, 170, 255}},
                                           RampCase{"grey1_white_is_zero", 1, 0, {255, 0}},
                                           RampCase{"grey8_black_is_zero", 8, 1, {0, 1, 2}}),
                         [](const auto& info) { return std::string(info.param.name); });

struct BadCase {
  const char* name;
  Bytes file;
  int16_t result;
};
class TiffBad : public TiffTest, public ::testing::WithParamInterface<BadCase> {};

TEST_P(TiffBad, EndsWithAResult) {
  const BadCase& c = GetParam();
  EXPECT_EQ(header(c.file), c.result);
}

// Builds a valid 4 x 4 8-bit grey file with one more entry appended. A tag the file already has,
// such as 259 or 257, then appears twice, with the new entry after the first.
Bytes with_tag(uint16_t tag, uint16_t type, std::vector<uint32_t> v) {
  TiffFile f = picture_file(false, 4, 4, 8, 1, 1, {Bytes(16, 1)}, 4);
  f.tag(tag, type, std::move(v));
  return f.build();
}
Bytes cut(Bytes b, size_t n) {
  b.resize(n);
  return b;
}

// short_directory is cut at byte 60. The 16 pixel bytes end at 24 and the eight inline entries add
// 32 bytes of out-of-line block, so the directory starts at 56 and only its count and 2 bytes of
// the first entry remain.
INSTANTIATE_TEST_SUITE_P(
    Files, TiffBad,
    ::testing::Values(
        BadCase{"short_header", Bytes{'I', 'I', 42}, kFileError},
        BadCase{"not_42", Bytes{'I', 'I', 43, 0, 8, 0, 0, 0, 0, 0}, kNotValid},
        BadCase{"directory_past_the_end", Bytes{'I', 'I', 42, 0, 0xFF, 0, 0, 0}, kFileError},
        BadCase{"short_directory", cut(picture_file(false, 4, 4, 8, 1, 1, {Bytes(16, 1)}, 4).build(), 60), kFileError},
        BadCase{"ccitt", with_tag(259, kShort, {2}), kCcittRefused},
        BadCase{"ccitt_group4", with_tag(259, kShort, {4}), kCcittRefused},
        BadCase{"jpeg", with_tag(259, kShort, {7}), kNotValid},
        BadCase{"floating_point_predictor", with_tag(317, kShort, {3}), kNotValid},
        BadCase{"twelve_bit_samples", with_tag(258, kShort, {12}), kNotValid},
        BadCase{"million_strips", with_tag(273, kLong, std::vector<uint32_t>(20000, 8)), kNoMemory},
        BadCase{"width_past_a_word", with_tag(256, kLong, {70000}), kSizeConflict},
        BadCase{"zero_height", with_tag(257, kShort, {0}), kNotValid},
        BadCase{"colour_map_past_the_end", with_tag(320, kShort, std::vector<uint32_t>(6, 1)), kFileError},
        BadCase{"fill_order_2", with_tag(266, kShort, {2}), kNotValid},
        BadCase{"old_style_lzw", [] {
                  return picture_file(false, 4, 1, 8, 1, 5, {{0x00, 0x01, 0x20, 0x40}}, 1).build();
                }(), kNotValid},
        // Two samples need a bits value for each.
        BadCase{"two_samples_one_bits_value", with_tag(277, kShort, {2}), kNotValid},
        BadCase{"no_strips", [] {
                  TiffFile f;
                  f.tag(256, kShort, {4}).tag(257, kShort, {4});
                  return f.build();
                }(), kNotValid}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Pixel phase --------------------------------------------------------------------------

Bytes packbits(const Bytes& row) {
  // Literal runs only, at most 128 bytes each.
  Bytes out;
  // Each run's header byte is its length minus 1, from 0 to 127: 300 bytes become runs of 128, 128
  // and 44 with headers 127, 127 and 43.
  for (size_t i = 0; i < row.size(); i += 128) {
    const size_t n = std::min<size_t>(128, row.size() - i);
    out.push_back(uint8_t(n - 1));
    out.insert(out.end(), row.begin() + long(i), row.begin() + long(i + n));
  }
  return out;
}

// LZW strip data for compression 5; the encoder clears its table when the table fills.
Bytes tiff_lzw(const Bytes& pixels) { return lzwtest::encode(pixels, 8, lzwtest::TableFull::clear, true); }

// Pixel (x, y) is (5x + 11y) % colours, so values change along each row and from row to row: (3,
// 2) is 37.
Bytes ramp(int w, int h, int colours) {
  Bytes p;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) p.push_back(uint8_t((x * 5 + y * 11) % colours));
  return p;
}

std::vector<Bytes> split_rows(const Bytes& p, int w) {
  std::vector<Bytes> out;
  for (size_t i = 0; i < p.size(); i += size_t(w)) out.emplace_back(p.begin() + long(i), p.begin() + long(i + size_t(w)));
  return out;
}

struct StripCase {
  const char* name;
  int compression;
  bool big;
  int rows_per_strip;
};
class TiffStrips : public TiffTest, public ::testing::WithParamInterface<StripCase> {};

TEST_P(TiffStrips, EveryRowOfEveryStripIsDrawn) {
  const StripCase& c = GetParam();
  // 37 x 23 leaves a short last strip in every case: 3 rows with strips of 4 or 5, and 2 rows with
  // strips of 3.
  const int w = 37, h = 23;
  const Bytes pixels = ramp(w, h, 256);
  std::vector<Bytes> strips;
  for (int y = 0; y < h; y += c.rows_per_strip) {
    const int n = std::min(c.rows_per_strip, h - y);
    const Bytes part(pixels.begin() + y * w, pixels.begin() + (y + n) * w);
    if (c.compression == 1) {
      strips.push_back(part);
    } else if (c.compression == 5) {
      strips.push_back(tiff_lzw(part));
    } else {
      // Each 37-byte row is packed on its own as one literal run, so no run crosses rows here.
      Bytes s;
      for (int r = 0; r < n; ++r) {
        const Bytes pb = packbits(Bytes(part.begin() + r * w, part.begin() + (r + 1) * w));
        s.insert(s.end(), pb.begin(), pb.end());
      }
      strips.push_back(s);
    }
  }
  // A 5-byte read buffer forces a refill inside every row and strip.
  for (int size : {2048, 5}) {
    SCOPED_TRACE(size);
    ASSERT_EQ(show(picture_file(c.big, w, h, 8, 1, c.compression, strips, c.rows_per_strip).build(), size), 0);
    EXPECT_EQ(rows(w, h), split_rows(pixels, w));
    // The column just right of the picture and the row just below it keep EEh, so nothing is drawn
    // outside the picture.
    EXPECT_EQ(pixel(w, 0), 0xEE);
    EXPECT_EQ(pixel(0, h), 0xEE);
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, TiffStrips,
                         ::testing::Values(StripCase{"uncompressed_one_strip", 1, false, 23},
                                           StripCase{"uncompressed_strips_of_4_big_endian", 1, true, 4},
                                           StripCase{"packbits_strips_of_5", 32773, false, 5},
                                           StripCase{"lzw_one_strip", 5, false, 23},
                                           StripCase{"lzw_strips_of_3_big_endian", 5, true, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TiffTest, PackedPixelsAreSpreadMostSignificantFirst) {
  // 4-bit: B4h gives 11, 4; 2-bit: B4h gives 2, 3, 1, 0; 1-bit rows padded to bytes.
  ASSERT_EQ(show(picture_file(false, 3, 1, 4, 1, 1, {{0xB4, 0x70}}, 1).build()), 0);
  // Width 3 at 4 bits: B4h and 70h give 11, 4 and 7, and the pad nibble is not drawn, so x = 3
  // keeps EEh.
  EXPECT_EQ(rows(4, 1)[0], (Bytes{11, 4, 7, 0xEE}));
  ASSERT_EQ(show(picture_file(false, 4, 1, 2, 1, 1, {{0xB4}}, 1).build()), 0);
  EXPECT_EQ(rows(4, 1)[0], (Bytes{2, 3, 1, 0}));
  // Header 1 copies A5h and C0h, then FFh repeats 0Fh twice. At 2 bytes a row of 10 pixels, read
  // from bit 7, row 0 is A5h C0h and row 1 is 0Fh 0Fh.
  ASSERT_EQ(show(picture_file(false, 10, 2, 1, 0, 32773, {{1, 0xA5, 0xC0, 0xFF, 0x0F}}, 2).build()), 0);
  EXPECT_EQ(rows(10, 2), (std::vector<Bytes>{{1, 0, 1, 0, 0, 1, 0, 1, 1, 1}, {0, 0, 0, 0, 1, 1, 1, 1, 0, 0}}));
}

TEST_F(TiffTest, PackBitsRepeatsAndTheCountOf80h) {
  // FEh repeats 3 times; 80h repeats 129 times (taken as a signed count).
  Bytes strip{0xFE, 7, 1, 8, 9};
  // A count n below 0 repeats the next byte 1 - n times; a count of 0 or above copies n + 1 bytes.
  // After the 129 fours, header 0 puts 6 at pixel 129.
  ASSERT_EQ(show(picture_file(false, 5, 1, 8, 1, 32773, {strip}, 1).build()), 0);
  EXPECT_EQ(rows(5, 1)[0], (Bytes{7, 7, 7, 8, 9}));
  ASSERT_EQ(show(picture_file(false, 130, 1, 8, 1, 32773, {{0x80, 4, 0, 6}}, 1).build()), 0);
  EXPECT_EQ(pixel(128, 0), 4);
  EXPECT_EQ(pixel(129, 0), 6);
}

TEST_F(TiffTest, OneStripOffsetInTheEntryAndShortOffsets) {
  // 16-bit strip offsets are widened; one offset sits in the entry itself.
  TiffFile f;
  // No compression or StripByteCounts entry is given, and each 2-row strip is read from its own
  // offset, a = 8 and b = 12.
  const uint32_t a = f.add({1, 2, 3, 4}), b = f.add({5, 6, 7, 8});
  f.tag(256, kShort, {2}).tag(257, kShort, {4}).tag(258, kShort, {8}).tag(262, kShort, {1});
  f.tag(273, kShort, {a, b}).tag(278, kShort, {2});
  ASSERT_EQ(show(f.build()), 0);
  EXPECT_EQ(rows(2, 4), (std::vector<Bytes>{{1, 2}, {3, 4}, {5, 6}, {7, 8}}));
}

TEST_F(TiffTest, StripsPastTheEndOfTheFileEndThePicture) {
  TiffFile f = picture_file(false, 2, 4, 8, 1, 1, {{1, 2, 3, 4}}, 2);
  // entries[5] holds the strip offsets; the second is moved far past the file's end. Rows 2 and 3,
  // which belong to that strip, stay EEh while the picture still ends with 0.
  f.entries[5].values = {f.entries[5].values[0], 0x7FFFFF00};
  ASSERT_EQ(show(f.build()), 0);
  EXPECT_EQ(rows(2, 4), (std::vector<Bytes>{{1, 2}, {3, 4}, {0xEE, 0xEE}, {0xEE, 0xEE}}));
}

TEST_F(TiffTest, LzwBadCodeEndsThePictureWithZero) {
  lzwtest::CodeWriter w(8, true);
  w.put(256);
  w.put(9);
  w.put(400);  // far past the next free code
  // After clear code 256, code 9 draws row 0's one pixel. Code 400 then stops the strip, so row 1
  // stays EEh and the pixel phase still returns 0.
  ASSERT_EQ(show(picture_file(false, 1, 2, 8, 1, 5, {w.bytes()}, 2).build()), 0);
  EXPECT_EQ(pixel(0, 0), 9);
  EXPECT_EQ(pixel(0, 1), 0xEE);
}

}  // namespace

namespace {

// RGB (photometric 2) in one strip of all h rows; entries[2], bits per sample, becomes one 8 for
// each sample to match SamplesPerPixel (277).
TiffFile rgb_file(int w, int h, int compression, const std::vector<Bytes>& strips, int samples = 3) {
  TiffFile f = picture_file(false, w, h, 8, 2, compression, strips, h);
  f.entries[2].values.assign(size_t(samples), 8);
  f.tag(277, kShort, {uint32_t(samples)});
  return f;
}

TEST_F(TiffTest, RgbRowsBecomeColourCubeEntriesOnAPaletteDisplay) {
  // Red first in the file; without a hi-colour mode: the cube reduced from
  // the picture's own colours (two here) or, for LZW, the cube.
  const Bytes rgb{255, 0, 0, 0, 0, 255};
  ASSERT_EQ(header(rgb_file(2, 1, 1, {rgb}).build()), 0);
  EXPECT_STREQ(picture.info_text, "TIFF 24 bit 1 plane image ");
  EXPECT_EQ(state.colour_count, 0);
  // Red lands on 5 x 36 = 180 and blue on 5, fitting a 6 x 6 x 6 cube indexed 36r + 6g + b; with 4
  // samples the fourth (77) is passed over, and green gives 5 x 6.
  ASSERT_EQ(show(rgb_file(2, 1, 5, {tiff_lzw(rgb)}).build()), 0);
  EXPECT_EQ(rows(2, 1)[0], (Bytes{5 * 36, 5}));
  ASSERT_EQ(show(rgb_file(1, 1, 5, {tiff_lzw({0, 255, 0, 77})}, 4).build()), 0);
  EXPECT_EQ(pixel(0, 0), 5 * 6);
}

TEST_F(TiffTest, TrueColourRowsWiderThanTheRowBufferAreRefused) {
  // At three bytes a pixel, widest is the most pixels whose row fits in kScratchSize; one more
  // pixel is refused at the header phase.
  constexpr int widest = kScratchSize / 3;
  EXPECT_EQ(header(rgb_file(widest + 1, 1, 1, {Bytes(3 * (widest + 1), 0)}).build()), kSizeConflict);
  EXPECT_EQ(header(rgb_file(widest, 1, 1, {Bytes(3 * widest, 0)}).build()), 0);
}

}  // namespace

namespace {

TEST_F(TiffTest, PackBitsRunsGoOnIntoTheNextRowOfTheStrip) {
  // One repeat of 6 and one literal run of 4 across rows of 3 pixels.
  ASSERT_EQ(show(picture_file(false, 3, 4, 8, 1, 32773, {{0xFB, 9, 3, 1, 2, 3, 4, 1, 7, 8}}, 4).build()), 0);
  // FBh is -5, so six 9s fill rows 0 and 1. Header 3 copies 1, 2, 3, 4 over row 2 and into row 3,
  // and header 1 copies 7 and 8.
  EXPECT_EQ(rows(3, 4), (std::vector<Bytes>{{9, 9, 9}, {9, 9, 9}, {1, 2, 3}, {4, 7, 8}}));
}

}  // namespace

namespace {

TEST_F(TiffTest, HorizontalDifferencingIsUndone) {
  // 8-bit grey: 10, +5, +250 (wrapping to 9); LZW RGB: each sample from its own.
  TiffFile grey = picture_file(false, 3, 1, 8, 1, 32773, {{2, 10, 5, 250}}, 1);
  // Predictor 2 adds each sample to the one before it, modulo 256: 10 + 5 = 15, and 15 + 250 =
  // 265, which wraps to 9. Header 2 is a literal run of three bytes.
  grey.tag(317, kShort, {2});
  ASSERT_EQ(show(grey.build()), 0);
  EXPECT_EQ(rows(3, 1)[0], (Bytes{10, 15, 9}));
  TiffFile rgb = rgb_file(2, 1, 5, {tiff_lzw({250, 0, 0, 5, 0, 255})});
  rgb.tag(317, kShort, {2});
  ASSERT_EQ(show(rgb.build()), 0);
  EXPECT_EQ(rows(2, 1)[0], (Bytes{5 * 36, 5 * 36 + 5}));  // red 250, then magenta (250 + 5, 0, 0 + 255)
}

}  // namespace

namespace {

TEST_F(TiffTest, SixteenBitGreyShowsTheHighByteOfEachSample) {
  // 1000h, FF00h, 0080h in either byte order; with differencing (+10h and
  // wrapping) the sums 1000h, 1010h, 0FF0h.
  for (bool big : {false, true}) {
    SCOPED_TRACE(big);
    auto word = [&](uint16_t v) { return big ? Bytes{uint8_t(v >> 8), uint8_t(v)} : Bytes{uint8_t(v), uint8_t(v >> 8)}; };
    Bytes data;
    for (uint16_t v : {0x1000, 0xFF00, 0x0080}) for (uint8_t b : word(v)) data.push_back(b);
    ASSERT_EQ(show(picture_file(big, 3, 1, 16, 1, 1, {data}, 1).build()), 0);
    EXPECT_STREQ(picture.info_text, "TIFF 16 bit grey 1 plane image ");
    EXPECT_EQ(state.colour_count, 256);
    EXPECT_EQ(rows(3, 1)[0], (Bytes{0x10, 0xFF, 0x00}));
    Bytes diff;
    for (uint16_t v : {0x1000, 0x0010, 0xFFE0}) for (uint8_t b : word(v)) diff.push_back(b);
    TiffFile f = picture_file(big, 3, 1, 16, 1, 5, {tiff_lzw(diff)}, 1);
    f.tag(317, kShort, {2});
    ASSERT_EQ(show(f.build()), 0);
    EXPECT_EQ(rows(3, 1)[0], (Bytes{0x10, 0x10, 0x0F}));
  }
}

TEST_F(TiffTest, GreyWithAlphaShowsTheGreySample) {
  // Grey, alpha pairs; PackBits: a literal run of 6 bytes.
  TiffFile f = picture_file(false, 3, 1, 8, 1, 32773, {{5, 10, 0, 20, 128, 30, 255}}, 1);
  // entries[2] gets a bits value for each of the two samples, grey then alpha; the alpha bytes 0,
  // 128 and 255 never reach the screen.
  f.entries[2].values = {8, 8};
  f.tag(277, kShort, {2});
  ASSERT_EQ(show(f.build()), 0);
  EXPECT_EQ(rows(3, 1)[0], (Bytes{10, 20, 30}));
  EXPECT_EQ(state.colour_count, 256);
}

TEST_F(TiffTest, PlanarRgbShowsAsTheSamePictureStoredByPixel) {
  // 2 x 3 pixels, 2 rows a strip: by pixel, and plane after plane with
  // each plane's two strips after the one before (uncompressed, and
  // PackBits with a run crossing from one row into the next).
  const Bytes pixels{255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 0, 9, 9, 9, 0, 0, 0};
  // Takes component c (0 red, 1 green, 2 blue) of pixels first to first + count - 1, which are the
  // bytes one plane strip holds.
  auto plane = [&](int c, int first, int count) {
    Bytes p;
    for (int i = first; i < first + count; ++i) p.push_back(pixels[size_t(3 * i + c)]);
    return p;
  };
  // The chunky file, with one strip for rows 0 and 1 (12 bytes) and one for row 2 (6 bytes), gives
  // the reference screen and palette that the planar files must match.
  TiffFile chunky = picture_file(false, 2, 3, 8, 2, 1, {Bytes(pixels.begin(), pixels.begin() + 12), Bytes(pixels.begin() + 12, pixels.end())}, 2);
  chunky.entries[2].values = {8, 8, 8};
  chunky.tag(277, kShort, {3});
  ASSERT_EQ(show(chunky.build()), 0);
  const std::vector<Bytes> want = rows(2, 3);
  const Bytes palette(dac_palette, dac_palette + 3 * 6);
  for (int compression : {1, 32773}) {
    SCOPED_TRACE(compression);
    std::vector<Bytes> strips;
    // Strips go all of red, then green, then blue, with each plane's rows 0 and 1 (4 bytes) before
    // row 2 (2 bytes), as PlanarConfiguration 2 (tag 284) lays them out.
    for (int c = 0; c < 3; ++c)
      for (auto [first, count] : {std::pair{0, 4}, std::pair{4, 2}}) {
        Bytes p = plane(c, first, count);
        if (compression == 32773) {
          Bytes packed{uint8_t(p.size() - 1)};
          packed.insert(packed.end(), p.begin(), p.end());
          p = packed;
        }
        strips.push_back(p);
      }
    TiffFile planar = picture_file(false, 2, 3, 8, 2, compression, strips, 2);
    planar.entries[2].values = {8, 8, 8};
    planar.tag(277, kShort, {3}).tag(284, kShort, {2});
    ASSERT_EQ(show(planar.build()), 0);
    EXPECT_STREQ(picture.info_text, "TIFF 24 bit 2 plane image ");
    EXPECT_EQ(rows(2, 3), want);
    EXPECT_EQ(Bytes(dac_palette, dac_palette + 3 * 6), palette);
  }
  // LZW planes are not read.
  TiffFile lzw = picture_file(false, 2, 3, 8, 2, 5, {tiff_lzw(plane(0, 0, 6)), tiff_lzw(plane(1, 0, 6)), tiff_lzw(plane(2, 0, 6))}, 3);
  lzw.entries[2].values = {8, 8, 8};
  lzw.tag(277, kShort, {3}).tag(284, kShort, {2});
  EXPECT_EQ(header(lzw.build()), kNotValid);
}

}  // namespace
