// The PCX decoder on files built here byte by byte: the header phase's
// fields, palettes and information line, and the rows the run-length reader
// assembles from planes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "state/state.h"
#include "decode/decoder.h"
#include "decode/screen_320x200.h"
#include "decode/pcx.h"
#include "decode/row_source.h"
#include "display/display.h"
#include "display/mode_choice.h"
#include "display/palette.h"
#include "unit/fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A PCX file: the 128-byte header, run-length data, an optional tail.
struct PcxFile {
  Bytes b = Bytes(128, 0);
  PcxFile(int version, int bits, int planes, int width, int height, int line_bytes) {
    b[0] = 10;
    b[1] = uint8_t(version);
    b[2] = 1;
    b[3] = uint8_t(bits);
    b[4] = 5;  // x min 5, y min 7: the size is max - min + 1
    b[6] = 7;
    b[8] = uint8_t(5 + width - 1);
    b[9] = uint8_t((5 + width - 1) >> 8);
    b[10] = uint8_t(7 + height - 1);
    b[11] = uint8_t((7 + height - 1) >> 8);
    b[65] = uint8_t(planes);
    b[66] = uint8_t(line_bytes);
    b[67] = uint8_t(line_bytes >> 8);
  }
  PcxFile& header_palette(uint8_t seed) {
    for (int i = 0; i < 48; ++i) b[16 + i] = uint8_t(seed + i);
    return *this;
  }
  // Bytes as literals (values from C0h as runs of one).
  PcxFile& literal(const Bytes& data) {
    for (uint8_t v : data) {
      if (v >= 0xC0) b.push_back(0xC1);
      b.push_back(v);
    }
    return *this;
  }
  PcxFile& run(int count, uint8_t value) {
    b.push_back(uint8_t(0xC0 | count));
    b.push_back(value);
    return *this;
  }
  PcxFile& vga_palette(uint8_t marker = 12) {
    b.push_back(marker);
    for (int i = 0; i < 768; ++i) b.push_back(uint8_t(255 - i % 256));
    return *this;
  }
};

class PcxTest : public ProgramTest {
 protected:
  Bytes read_buffer = Bytes(1024);

  void SetUp() override {
    ProgramTest::SetUp();
    picture = PictureFields{};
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
    touch("T.PCX", std::string(file.begin(), file.end()));
    work_buffers.picture_file = open_file("T.PCX", 0);
    EXPECT_NE(work_buffers.picture_file, 0);
    return decode_pcx(0, 0, 0);
  }
  // The rows the reader delivers after the header, from offset 128.
  std::vector<Bytes> rows(const Bytes& file, size_t row_length) {
    EXPECT_GE(header(file), 0);
    file_seek(work_buffers.picture_file, 128, 0);
    RowSource& s = *row_source;
    s.row = state.scratch_buffer;
    s.restart = 1;
    s.rows_left = s.height;
    std::vector<Bytes> out;
    while (s.rows_left) {
      if (read_row(&s) <= 0) break;
      out.emplace_back(s.row, s.row + row_length);
    }
    return out;
  }
};

TEST_F(PcxTest, HeaderPhaseFieldsAndInformationLine) {
  struct Case {
    const char* name;
    Bytes file;
    int16_t result, colours;
    const char* info;
    int16_t pending;
    uint8_t first_red;  // pic_palette's first byte
  };
  state.use_256 = 1;
  const Case cases[] = {
      {"header palette, 4 planes", PcxFile(2, 1, 4, 16, 2, 2).header_palette(3).b, 1, 16,
       "ZSoft  with 4 plane(s)", 1, 3},
      {"version 5 with the VGA palette", PcxFile(5, 8, 1, 4, 1, 4).literal({1, 2, 3, 4}).vga_palette().b, 1, 256,
       "ZSoft VGA with 1 plane(s)", 1, 255},
      {"version 5 without the marker keeps the header colours",
       PcxFile(5, 8, 1, 4, 1, 4).header_palette(9).literal({1, 2, 3, 4}).vga_palette(11).b, 1, 256,
       "ZSoft  with 1 plane(s)", 1, 9},
      {"256 colours and no palette: grey", PcxFile(5, 8, 1, 4, 1, 4).literal({1, 2, 3, 4}).b, 1, 256,
       "ZSoft grey with 1 plane(s)", 1, 0},
      {"16 colours and no palette: the EGA colours", PcxFile(3, 1, 4, 8, 1, 1).b, 1, 16,
       "ZSoft EGA with 4 plane(s)", 1, 0},
      {"two colours have no palette of their own", PcxFile(3, 1, 1, 8, 1, 1).b, 0, 2,
       "ZSoft EGA with 1 plane(s)", 1, 0},
      {"24 bits", PcxFile(5, 8, 3, 4, 1, 4).b, 0, 0, "ZSoft 24 bits with 3 planes", 0, 0},
  };
  for (const Case& c : cases) {
    SetUp();
    state.use_256 = 1;
    EXPECT_EQ(header(c.file), c.result) << c.name;
    EXPECT_EQ(state.colour_count, c.colours) << c.name;
    EXPECT_STREQ(picture.info_text, c.info) << c.name;
    EXPECT_EQ(palette_pending, c.pending) << c.name;
    EXPECT_EQ(pic_palette[0], c.first_red) << c.name;
    EXPECT_EQ(has_palette, c.result) << c.name;
    release_resources(kReleaseFile);
  }
  // The EGA colours of a 16-colour picture: entry 6 brown, entry 15 white.
  SetUp();
  header(PcxFile(3, 1, 4, 8, 1, 1).b);
  EXPECT_EQ(Bytes(pic_palette + 18, pic_palette + 21), (Bytes{0xA8, 0x54, 0x00}));
  EXPECT_EQ(Bytes(pic_palette + 45, pic_palette + 48), (Bytes{0xFC, 0xFC, 0xFC}));
}

TEST_F(PcxTest, DamagedAndUnreadableHeaders) {
  struct Case {
    const char* name;
    Bytes file;
    int16_t result;
  };
  Bytes wrong_maker = PcxFile(5, 8, 1, 4, 1, 4).b;
  wrong_maker[0] = 11;
  Bytes inverted = PcxFile(5, 8, 1, 4, 1, 4).b;
  inverted[8] = 0;  // x max below x min
  Bytes wide = PcxFile(5, 8, 1, 4, 1, 4).b;
  wide[4] = wide[5] = 0;
  wide[8] = 0xFF, wide[9] = 0x90;
  const Case cases[] = {
      {"short header", Bytes(40, 10), kFileError},
      {"manufacturer not 10", wrong_maker, kNotValid},
      {"3 bits a plane", PcxFile(5, 3, 1, 4, 1, 4).b, kNotValid},
      {"no bits", PcxFile(5, 0, 1, 4, 1, 4).b, kNotValid},
      {"two 8-bit planes", PcxFile(5, 8, 2, 4, 1, 4).b, kNotValid},
      {"x max below x min", inverted, kFileError},
      {"wider than a signed word", wide, kSizeConflict},
  };
  for (const Case& c : cases) {
    SetUp();
    EXPECT_EQ(header(c.file), c.result) << c.name;
    release_resources(kReleaseFile);
  }
}

TEST_F(PcxTest, BitPlanesAndPackedPixelsMakeOneBytePerPixel) {
  // Four 1-bit planes, 8 pixels: plane k gives bit k.
  const auto planar = rows(PcxFile(2, 1, 4, 8, 1, 1).header_palette(1).literal({0xF0, 0xCC, 0xAA, 0x01}).b, 8);
  ASSERT_EQ(planar.size(), 1u);
  EXPECT_EQ(planar[0], (Bytes{7, 3, 5, 1, 6, 2, 4, 8}));
  // 4 bits in one plane: two pixels a byte, the first in the high nibble.
  SetUp();
  const auto packed4 = rows(PcxFile(5, 4, 1, 3, 1, 2).header_palette(1).literal({0x12, 0x3F}).b, 3);
  EXPECT_EQ(packed4[0], (Bytes{1, 2, 3}));
  // 2 bits in one plane.
  SetUp();
  const auto packed2 = rows(PcxFile(5, 2, 1, 4, 1, 1).literal({0x1B}).b, 4);
  EXPECT_EQ(packed2[0], (Bytes{0, 1, 2, 3}));
}

TEST_F(PcxTest, TwentyFourBitPlanesInterleaveInFileOrder) {
  const auto r = rows(PcxFile(5, 8, 3, 2, 2, 2).literal({1, 2, 3, 4, 5, 6}).run(2, 7).literal({8, 9, 10, 11}).b, 6);
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0], (Bytes{1, 3, 5, 2, 4, 6}));
  EXPECT_EQ(r[1], (Bytes{7, 8, 10, 7, 9, 11}));
  // A run may cross from one plane into the next (writers encode the row as
  // one stream); it still stops at the end of the row.
  SetUp();
  const auto crossing = rows(PcxFile(5, 8, 3, 2, 2, 2).run(4, 9).run(3, 4).literal({1, 2, 3, 4, 5, 6}).b, 6);
  ASSERT_EQ(crossing.size(), 2u);
  EXPECT_EQ(crossing[0], (Bytes{9, 9, 4, 9, 9, 4}));
  EXPECT_EQ(crossing[1], (Bytes{1, 3, 5, 2, 4, 6}));
}

TEST_F(PcxTest, RunsStopAtTheEndOfEachRow) {
  // A run of 4 on a 3-byte row: its fourth byte is not carried over.
  const auto r = rows(PcxFile(5, 8, 1, 3, 2, 3).run(4, 9).literal({1, 2, 3}).b, 3);
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0], (Bytes{9, 9, 9}));
  EXPECT_EQ(r[1], (Bytes{1, 2, 3}));
  // A count of 0 repeats its value for the rest of the row; the next row
  // starts with fresh data.
  SetUp();
  PcxFile zero(5, 8, 1, 4, 2, 4);
  zero.b.insert(zero.b.end(), {0xC0, 5});
  zero.literal({6, 7, 8, 9});
  const auto z = rows(zero.b, 4);
  EXPECT_EQ(z[0], (Bytes{5, 5, 5, 5}));
  EXPECT_EQ(z[1], (Bytes{6, 7, 8, 9}));
}

TEST_F(PcxTest, RowsPastTheEndOfTheFileAndLinesLongerThanTheBuffer) {
  // Three rows declared, one in the file: that one is delivered, and the
  // end of the data is noted after it.
  data_end = DataEnd{};
  const auto r = rows(PcxFile(5, 8, 1, 2, 3, 2).literal({4, 5}).b, 2);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0], (Bytes{4, 5}));
  EXPECT_EQ(data_end.ended, 1);
  EXPECT_EQ(data_end.rows, 1);
  // 6000 bytes a line on a 6000-pixel 8-bit row: the row buffer keeps 4096,
  // the rest is read and dropped; the second row is in step.
  SetUp();
  PcxFile wide(5, 8, 1, 6000, 2, 6000);
  wide.run(63, 1);
  for (int i = 63; i + 63 <= 6000; i += 63) wide.run(63, uint8_t(1 + i / 63 % 100));
  const int done = 63 * (6000 / 63);
  wide.run(6000 - done, 3);
  wide.run(2, 42);
  const auto w = rows(wide.b, 1);
  ASSERT_EQ(w.size(), 2u);
  EXPECT_EQ(w[1][0], 42);
}

TEST_F(PcxTest, RowsPastTheDisplaysLastLineAreNotRead) {
  // 32767 rows of 3000 bytes declared, 210 in the file: rows past the last
  // line of the 200-line screen cannot be drawn and are not read.
  PcxFile tall(5, 8, 1, 3000, 32767, 3000);
  for (int row = 0; row < 210; ++row) {
    for (int i = 0; i < 47; ++i) tall.run(63, 9);
    tall.run(3000 - 47 * 63, 9);
  }
  data_end = DataEnd{};
  ASSERT_GE(header(tall.b), 0);
  set_picture_screen_320x200();
  EXPECT_EQ(decode_pcx(1, kVideoWindow, 0), 0);
  EXPECT_EQ(row_source->rows_left, 32767 - 200);
  EXPECT_EQ(far_peek(kVideoWindow, 0), 9);
  EXPECT_EQ(far_peek(kVideoWindow, 320), 9);
  EXPECT_EQ(data_end.ended, 0);
  // One row in the file, cut short: it is drawn, and nothing after it.
  ASSERT_GE(header(PcxFile(5, 8, 1, 3000, 32767, 3000).run(63, 9).b), 0);
  set_picture_screen_320x200();
  EXPECT_EQ(decode_pcx(1, kVideoWindow, 0), 0);
  EXPECT_EQ(row_source->rows_left, 32767 - 2);
  EXPECT_EQ(far_peek(kVideoWindow, 62), 9);
  EXPECT_EQ(far_peek(kVideoWindow, 63), 0);
  EXPECT_EQ(data_end.ended, 1);
  EXPECT_EQ(data_end.rows, 0);
}

// Line lengths no picture has: 0, or rows of planes past 32767 bytes.
TEST_F(PcxTest, ImpossibleLineLengthsAreADamagedFile) {
  EXPECT_EQ(header(PcxFile(5, 8, 1, 16, 4, 0).b), kFileError);
  EXPECT_EQ(header(PcxFile(5, 8, 1, 16, 4, 65535).b), kFileError);
  EXPECT_EQ(header(PcxFile(5, 8, 3, 16, 4, 11000).b), kFileError);
  EXPECT_GE(header(PcxFile(5, 8, 1, 16, 4, 32767).b), 0);
}

// Long rows of mixed literals, short packets and long runs, some crossing
// from one plane into the next or cut at the row's end, against a plain
// byte-at-a-time reading of the same stream. The rows are long enough for
// the bulk loop and cross the 1 KB read buffer's refills.
TEST_F(PcxTest, MixedPacketsMatchAPlainReading) {
  struct Case {
    int planes, width, line_bytes;
  };
  for (const Case c : {Case{1, 301, 302}, Case{3, 257, 258}, Case{1, 40, 40}}) {
    SCOPED_TRACE(c.planes * 1000 + c.width);
    SetUp();
    const int height = 9;
    const size_t row_bytes = size_t(c.planes) * c.line_bytes;
    PcxFile f(5, 8, c.planes, c.width, height, c.line_bytes);
    uint32_t seed = uint32_t(c.width);
    auto random = [&seed](uint32_t n) {
      seed = seed * 1103515245u + 12345u;
      return (seed >> 16) % n;
    };
    for (size_t emitted = 0; emitted < row_bytes * height;) {
      const uint32_t kind = random(10);
      if (kind < 5) {
        f.b.push_back(uint8_t(random(0xC0)));
        ++emitted;
      } else if (kind < 6) {
        for (uint32_t k = 8 + random(20); k > 0; --k, ++emitted) f.b.push_back(uint8_t(random(0xC0)));
      } else if (kind < 8) {
        f.run(int(1 + random(8)), uint8_t(random(256)));
        emitted += 1;  // counted below by the plain reading
      } else {
        f.run(int(1 + random(63)), uint8_t(random(256)));
        emitted += 1;
      }
      if (random(50) == 0) f.b.insert(f.b.end(), {0xC0, 0x77});  // to the end of the row
    }
    // The plain reading: one stream per row, runs cut at the row's end.
    std::vector<Bytes> expected;
    size_t at = 128;
    for (int r = 0; r < height; ++r) {
      Bytes row;
      while (row.size() < row_bytes && at < f.b.size()) {
        const uint8_t b = f.b[at++];
        if (b < 0xC0) {
          row.push_back(b);
          continue;
        }
        const uint8_t v = at < f.b.size() ? f.b[at++] : 0;
        const size_t n = (b & 0x3F) ? (b & 0x3F) : 0x10000;
        for (size_t k = 0; k < n && row.size() < row_bytes; ++k) row.push_back(v);
      }
      row.resize(row_bytes, 0);
      Bytes pixels(size_t(c.planes) * c.width);
      for (int x = 0; x < c.width; ++x)
        for (int k = 0; k < c.planes; ++k) pixels[size_t(x) * c.planes + k] = row[size_t(k) * c.line_bytes + x];
      expected.push_back(pixels);
    }
    const auto got = rows(f.b, size_t(c.planes) * c.width);
    ASSERT_EQ(got.size(), size_t(height));
    for (int r = 0; r < height; ++r) EXPECT_EQ(got[r], expected[r]) << "row " << r;
  }
}

}  // namespace
