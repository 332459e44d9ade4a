// The Targa decoder on files built here byte by byte: the header phase's
// fields, colour maps and grey palette, and the rows the reader delivers in
// both directions, raw and run-length packed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "state/state.h"
#include "core/view.h"
#include "decode/decoder.h"
#include "decode/row_source.h"
#include "decode/reduce.h"
#include "decode/targa.h"
#include "decode/screen_320x200.h"
#include "display/mode_choice.h"
#include "display/palette.h"
#include "unit/fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct TgaFile {
  Bytes b = Bytes(18, 0);
  TgaFile(int type, int depth, int width, int height, uint8_t descriptor = 0x20) {
    b[2] = uint8_t(type);
    b[12] = uint8_t(width), b[13] = uint8_t(width >> 8);
    b[14] = uint8_t(height), b[15] = uint8_t(height >> 8);
    b[16] = uint8_t(depth);
    b[17] = descriptor;
  }
  TgaFile& id(const std::string& text) {
    b[0] = uint8_t(text.size());
    b.insert(b.end(), text.begin(), text.end());
    return *this;
  }
  // A colour map of `length` entries of `bits`, starting at entry `first`;
  // entry k is (k, 2k, 3k) in 24- and 32-bit maps.
  TgaFile& colour_map(int first, int length, int bits) {
    b[1] = 1;
    b[3] = uint8_t(first), b[4] = uint8_t(first >> 8);
    b[5] = uint8_t(length), b[6] = uint8_t(length >> 8);
    b[7] = uint8_t(bits);
    for (int k = 0; k < length; ++k) {
      if (bits == 16) {
        const uint16_t w = uint16_t((k & 31) << 10 | 31 << 5 | 0);
        b.insert(b.end(), {uint8_t(w), uint8_t(w >> 8)});
      } else {
        b.insert(b.end(), {uint8_t(3 * k), uint8_t(2 * k), uint8_t(k)});
        if (bits == 32) b.push_back(255);
      }
    }
    return *this;
  }
  TgaFile& data(const Bytes& d) {
    b.insert(b.end(), d.begin(), d.end());
    return *this;
  }
};

class TargaTest : public ProgramTest {
 protected:
  Bytes read_buffer = Bytes(64);  // small, so that rows cross refills

  void SetUp() override {
    ProgramTest::SetUp();
    picture = PictureFields{};
    view_flags = ViewFlags{};
    palette_pending = 0;
    has_palette = 0;
    reader.read_buffer = read_buffer.data();
    reader.read_buffer_size = uint16_t(read_buffer.size());
    reader.read_count = 0;
  }
  void TearDown() override {
    release_resources(kReleaseFile);
    ProgramTest::TearDown();
  }
  int16_t header(const Bytes& file) {
    touch("T.TGA", std::string(file.begin(), file.end()));
    work_buffers.picture_file = open_file("T.TGA", 0);
    EXPECT_NE(work_buffers.picture_file, 0);
    return decode_targa(0, 0, 0);
  }
  // Rows as read_row delivers them; a result of 0 or less ends the list
  // and is kept in `last`.
  std::vector<Bytes> rows(const Bytes& file, size_t row_length) {
    EXPECT_GE(header(file), 0);
    RowSource& s = *row_source;
    s.row = state.scratch_buffer;
    s.restart = 1;
    std::vector<Bytes> out;
    while (s.rows_left) {
      last = read_row(&s);
      if (last <= 0) break;
      out.emplace_back(s.row, s.row + row_length);
    }
    return out;
  }
  int16_t last = 0;
};

TEST_F(TargaTest, HeaderPhaseFieldsAndInformationLine) {
  struct Case {
    const char* name;
    Bytes file;
    int16_t result, colours;
    const char* info;
    uint8_t packing, pixel_bytes;
    uint16_t start_row, first_pixel;
    int8_t row_step, left_to_right;
  };
  const Case cases[] = {
      {"raw 24-bit, top first", TgaFile(2, 24, 5, 4).b, 0, 0, "uncompressed Targa 24", 0, 3, 0, 0, 1, 1},
      {"packed 32-bit, bottom first", TgaFile(10, 32, 5, 4, 0x08).b, 0, 0, "compressed Targa 32", 1, 4, 3, 0, -1,
       1},
      {"raw 16-bit, right to left", TgaFile(2, 16, 5, 4, 0x30).id("hello").b, 0, 0, "uncompressed Targa 16", 0, 2,
       0, 4, 1, -1},
      {"colour-mapped", TgaFile(1, 8, 5, 4, 0x10).colour_map(0, 16, 24).b, 1, 16,
       "uncompressed Targa 8 with a color map", 0, 1, 3, 4, -1, -1},
      {"grey, packed", TgaFile(11, 8, 5, 4).b, 1, 256, "compressed Targa 8", 1, 1, 0, 0, 1, 1},
  };
  for (const Case& c : cases) {
    SetUp();
    EXPECT_EQ(header(c.file), c.result) << c.name;
    EXPECT_EQ(state.colour_count, c.colours) << c.name;
    EXPECT_STREQ(picture.info_text, c.info) << c.name;
    const RowSource& s = *row_source;
    EXPECT_EQ(s.source, kSourceTarga) << c.name;
    EXPECT_EQ(s.packing, c.packing) << c.name;
    EXPECT_EQ(view_flags.targa_rle, c.packing) << c.name;
    EXPECT_EQ(s.pixel_bytes, c.pixel_bytes) << c.name;
    EXPECT_EQ(s.row_bytes, 5 * c.pixel_bytes) << c.name;
    EXPECT_EQ(s.start_row, c.start_row) << c.name;
    EXPECT_EQ(s.first_pixel, c.first_pixel) << c.name;
    EXPECT_EQ(s.row_step, c.row_step) << c.name;
    EXPECT_EQ(s.left_to_right, c.left_to_right) << c.name;
    EXPECT_EQ(palette_pending, 1) << c.name;
    release_resources(kReleaseFile);
  }
}

TEST_F(TargaTest, ColourMapsAndTheGreyPalette) {
  // 24-bit entries are stored blue, green, red.
  header(TgaFile(1, 8, 2, 2).colour_map(0, 16, 24).b);
  EXPECT_EQ(Bytes(pic_palette + 3 * 5, pic_palette + 3 * 5 + 3), (Bytes{5, 10, 15}));
  // A map starting at entry 10: its first entry is picture index 10.
  SetUp();
  header(TgaFile(1, 8, 2, 2).colour_map(10, 4, 32).b);
  EXPECT_EQ(Bytes(pic_palette + 3 * 11, pic_palette + 3 * 11 + 3), (Bytes{1, 2, 3}));
  EXPECT_EQ(state.colour_count, 14);
  // 16-bit entries: five bits a component, widened to eight.
  SetUp();
  EXPECT_EQ(header(TgaFile(1, 8, 2, 2).colour_map(0, 4, 16).b), 1);
  EXPECT_EQ(Bytes(pic_palette + 3 * 3, pic_palette + 3 * 3 + 3), (Bytes{24, 255, 0}));
  // More than 256 entries: passed over, no palette of the file's own; the
  // pixel data after it is where the row reader starts.
  SetUp();
  EXPECT_EQ(header(TgaFile(1, 8, 2, 1).colour_map(0, 300, 24).data({7, 8}).b), 0);
  EXPECT_EQ(has_palette, 0);
  // Grey: 64 levels.
  SetUp();
  EXPECT_EQ(header(TgaFile(3, 8, 2, 2).b), 1);
  EXPECT_EQ(pic_palette[3 * 7], 4);
  EXPECT_EQ(pic_palette[3 * 255 + 2], 252);
}

TEST_F(TargaTest, DamagedAndUnreadableHeaders) {
  struct Case {
    const char* name;
    Bytes file;
    int16_t result;
  };
  const Case cases[] = {
      {"short header", Bytes(10, 2), kFileError},
      {"no image", TgaFile(0, 24, 4, 4).b, kNotValid},
      {"unknown type", TgaFile(32, 8, 4, 4).b, kNotValid},
      {"depth 12", TgaFile(2, 12, 4, 4).b, kNotValid},
      {"no width", TgaFile(2, 24, 0, 4).b, kFileError},
      {"height above a signed word", TgaFile(2, 24, 4, 40000).b, kSizeConflict},
      {"short colour map", [] { auto f = TgaFile(1, 8, 2, 2).colour_map(0, 16, 24).b; f.resize(30); return f; }(),
       kFileError},
  };
  for (const Case& c : cases) {
    SetUp();
    EXPECT_EQ(header(c.file), c.result) << c.name;
    release_resources(kReleaseFile);
  }
}

TEST_F(TargaTest, RightToLeftRowsAreMirroredWithEachPixelKept) {
  const auto r = rows(TgaFile(2, 24, 3, 1, 0x30).data({1, 2, 3, 4, 5, 6, 7, 8, 9}).b, 9);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0], (Bytes{7, 8, 9, 4, 5, 6, 1, 2, 3}));
  SetUp();
  const auto packed = rows(TgaFile(10, 24, 3, 1, 0x30).data({0x81, 1, 2, 3, 0x00, 4, 5, 6}).b, 9);
  ASSERT_EQ(packed.size(), 1u);
  EXPECT_EQ(packed[0], (Bytes{4, 5, 6, 1, 2, 3, 1, 2, 3}));
}

TEST_F(TargaTest, PacketsCarryOnIntoTheNextRow) {
  // A run of 5 over rows of 3, then 4 literal pixels that cross again.
  const auto r = rows(TgaFile(9, 8, 3, 3).data({0x84, 7, 0x03, 1, 2, 3, 4}).b, 3);
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0], (Bytes{7, 7, 7}));
  EXPECT_EQ(r[1], (Bytes{7, 7, 1}));
  EXPECT_EQ(r[2], (Bytes{2, 3, 4}));
}

TEST_F(TargaTest, RowsReadAcrossBlocksAndAShortRawFileEndsAsFarAsItGoes) {
  // 40 rows of 5 24-bit pixels (15 bytes): blocks of 60 bytes hold 4 rows.
  Bytes data;
  for (int i = 0; i < 40 * 15; ++i) data.push_back(uint8_t(i));
  const auto r = rows(TgaFile(2, 24, 5, 40).data(data).b, 15);
  ASSERT_EQ(r.size(), 40u);
  EXPECT_EQ(r[39][14], uint8_t(40 * 15 - 1));
  // The file ends 4 bytes into row 7: that row comes with its one whole
  // pixel and the rest black, then no more rows; the end is noted.
  SetUp();
  data_end = DataEnd{};
  data.resize(7 * 15 + 4);
  const auto cut = rows(TgaFile(2, 24, 5, 40).data(data).b, 15);
  ASSERT_EQ(cut.size(), 8u);
  EXPECT_EQ(cut[7], (Bytes{105, 106, 107, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(last, 0);
  EXPECT_EQ(data_end.ended, 1);
  EXPECT_EQ(data_end.rows, 7);
  // Ending between rows: no partial row.
  SetUp();
  data_end = DataEnd{};
  data.resize(7 * 15);
  EXPECT_EQ(rows(TgaFile(2, 24, 5, 40).data(data).b, 15).size(), 7u);
  EXPECT_EQ(data_end.rows, 7);
}

// Rows of 32 KB and more: the count delivered is what the row buffer holds,
// never a negative number taken for an error.
TEST_F(TargaTest, RowsWiderThanTheBufferAreCutToIt) {
  Bytes data(16383 * 4, 0x40);
  const auto r = rows(TgaFile(2, 32, 16383, 1).data(data).b, 4);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(last, kScratchSize);
}

TEST_F(TargaTest, GreyWithAlphaKeepsTheGreyByte) {
  const auto r = rows(TgaFile(3, 16, 3, 1).data({10, 255, 20, 0, 30, 128}).b, 3);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0], (Bytes{10, 20, 30}));
  EXPECT_EQ(has_palette, 1);
}

TEST_F(TargaTest, PackedRowsEndWithTheData) {
  // One run of two pixels fills row 0; the data then ends: no more rows.
  data_end = DataEnd{};
  const auto r = rows(TgaFile(10, 24, 2, 3).data({0x81, 1, 2, 3}).b, 6);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0], (Bytes{1, 2, 3, 1, 2, 3}));
  EXPECT_EQ(data_end.ended, 1);
  EXPECT_EQ(data_end.rows, 1);
}

// The pixel phase stops where nothing more can be drawn or read: top-first
// rows past the screen's last line, and a packed file whose data has ended
// (a damaged header may claim 32,000 rows of 8,000 pixels in a file of a
// few bytes; bottom-up, every one of them would be read before any row
// reached the screen).
TEST_F(TargaTest, PixelPhaseStopsPastTheScreenAndAtTheEndOfPackedData) {
  struct Case {
    const char* what;
    uint8_t type, descriptor;
    uint16_t width, height;
    Bytes data;
    uint16_t rows_left;  // rows not read when the phase ends (the call that finds the end counts one)
  };
  const Case cases[] = {
      {"top-first, raw, taller than the screen", 1, 0x20, 4, 30000, Bytes(4 * 300, 9), 30000 - 200},
      {"top-first, packed, taller than the screen", 9, 0x20, 4, 30000, {0xFF, 9, 0xFF, 9, 0xFF, 9, 0xFF, 9, 0xFF, 9, 0xFF, 9, 0xFF, 9}, 30000 - 200},
      {"bottom-up, packed, a run of 8 pixels only", 9, 0x00, 8000, 30000, {0x87, 9}, 30000 - 2},
      {"bottom-up, packed, a run that fills 2 rows", 9, 0x00, 64, 30000, {0xFF, 9}, 30000 - 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (&c != cases) SetUp();
    ASSERT_GE(header(TgaFile(c.type, 8, c.width, c.height, c.descriptor).colour_map(0, 16, 24).data(c.data).b), 0);
    set_picture_screen_320x200();
    state.shown_width = int16_t(std::min<int>(c.width, 320));
    EXPECT_GE(decode_targa(1, kVideoWindow, 0), 0);
    EXPECT_EQ(row_source->rows_left, c.rows_left);
    release_resources(kReleaseFile);
  }
}

TEST_F(TargaTest, ColourReductionStopsWhereThePackedDataEnds) {
  // 24-bit, 8000 x 30000, bottom-up: one run of 8 red pixels, then nothing.
  ASSERT_GE(header(TgaFile(10, 24, 8000, 30000, 0x00).data({0x87, 0, 0, 255}).b), 0);
  RowSource& s = *row_source;
  s.row = state.scratch_buffer;
  s.convert = kConvertTo15;
  s.source_kind = 4;
  s.restart = 1;
  s.rows_left = s.height;
  // Red, and the black of the rest of the row the data ends in; the rows
  // after it are not read.
  EXPECT_EQ(reduce_colours(0, 256, nullptr, 1), 2);
  EXPECT_EQ(s.rows_left, 30000 - 1);
  free_reduction_table();
}

}  // namespace
