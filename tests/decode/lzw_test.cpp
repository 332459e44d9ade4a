// The LZW expander alone: code streams built here, rows collected from the
// expander's row hand-off, and the buffered reader it reads through.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "decode/decoder.h"
#include "decode/lzw.h"
#include "decode/lzw_codes.h"
#include "unit/fixture.h"

namespace {

using lzwtest::CodeWriter;
using lzwtest::encode;
using lzwtest::sub_blocks;
using lzwtest::TableFull;

struct Row {
  int16_t x, y;
  std::vector<uint8_t> pixels;
};

struct Collector {
  std::vector<Row> rows;
  size_t stop_after = SIZE_MAX;  // answer 27 after this many rows
};

int16_t collect(void* context, int16_t x, int16_t y, uint32_t count) {
  auto& c = *static_cast<Collector*>(context);
  c.rows.push_back({x, y, std::vector<uint8_t>(state.scratch_buffer, state.scratch_buffer + count)});
  return c.rows.size() >= c.stop_after ? 27 : 0;
}

class LzwTest : public ProgramTest {
 protected:
  std::vector<uint8_t> tables = std::vector<uint8_t>(kLzwBlockSize);
  std::vector<uint8_t> buffer = std::vector<uint8_t>(512);

  void SetUp() override {
    ProgramTest::SetUp();
    work_buffers.lzw = tables.data();
  }
  void TearDown() override {
    work_buffers.lzw = nullptr;
    close_file(work_buffers.picture_file);
    work_buffers.picture_file = 0;
    ProgramTest::TearDown();
  }

  // Puts the bytes in a file and the reader at its start.
  void feed(const std::vector<uint8_t>& bytes, uint16_t buffer_size = 512) {
    touch("STREAM.DAT", std::string(bytes.begin(), bytes.end()));
    work_buffers.picture_file = open_file("STREAM.DAT", 0);
    ASSERT_NE(work_buffers.picture_file, 0);
    buffer.assign(buffer_size, 0);
    reader.read_buffer = buffer.data();
    reader.read_buffer_size = buffer_size;
    refill_read_buffer();
  }

  int16_t expand(uint16_t width, uint16_t height, uint8_t code_size, Collector& c,
                 bool interlaced = false, bool tiff = false) {
    const LzwImage image{width, height, 10, 20, code_size, interlaced, tiff};
    return lzw_expand(image, collect, &c);
  }
};

std::vector<uint8_t> random_pixels(size_t n, int colours, unsigned seed) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> p(n);
  // Runs of repeated colours, so strings grow long as in real pictures.
  for (size_t i = 0; i < n;) {
    const uint8_t v = uint8_t(rng() % unsigned(colours));
    for (size_t k = rng() % 9; k > 0 && i < n; --k) p[i++] = v;
  }
  return p;
}

std::vector<uint8_t> joined(const Collector& c) {
  std::vector<uint8_t> all;
  for (const Row& r : c.rows) all.insert(all.end(), r.pixels.begin(), r.pixels.end());
  return all;
}

// ---- Round trips: the expander gives back what the encoder took -------------------

struct RoundTrip {
  const char* name;
  uint16_t width, height;
  int code_size;
  TableFull full;
  size_t block;  // sub-block length
};

class LzwRoundTrip : public LzwTest, public ::testing::WithParamInterface<RoundTrip> {};

TEST_P(LzwRoundTrip, RowsMatchThePixels) {
  const RoundTrip& rt = GetParam();
  const auto pixels = random_pixels(size_t(rt.width) * rt.height, 1 << rt.code_size, rt.width);
  feed(sub_blocks(encode(pixels, rt.code_size, rt.full), rt.block));
  Collector c;
  ASSERT_EQ(expand(rt.width, rt.height, uint8_t(rt.code_size), c), 0);
  ASSERT_EQ(c.rows.size(), rt.height);
  for (size_t r = 0; r < c.rows.size(); ++r) {
    EXPECT_EQ(c.rows[r].y, 20 + int(r));
    EXPECT_EQ(c.rows[r].x, 10);
  }
  EXPECT_EQ(joined(c), pixels);
}

INSTANTIATE_TEST_SUITE_P(
    Streams, LzwRoundTrip,
    ::testing::Values(RoundTrip{"two_colours", 37, 11, 2, TableFull::clear, 255},
                      RoundTrip{"sixteen_colours", 64, 40, 4, TableFull::clear, 255},
                      RoundTrip{"full_table_cleared", 320, 200, 8, TableFull::clear, 255},
                      // Never a clear code after the table fills: decoding goes on
                      // with the full table.
                      RoundTrip{"full_table_kept", 320, 200, 8, TableFull::keep, 255},
                      RoundTrip{"full_table_kept_small_codes", 200, 120, 2, TableFull::keep, 255},
                      RoundTrip{"one_byte_sub_blocks", 50, 30, 8, TableFull::clear, 1},
                      RoundTrip{"code_size_nine", 40, 10, 8, TableFull::clear, 7}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Hand-written code lists ---------------------------------------------------------

struct CodeCase {
  const char* name;
  int code_size;
  std::vector<int> codes;  // -1 stands for the clear code, -2 for the end code
  uint16_t width, height;
  int16_t result;
  std::vector<uint8_t> pixels;  // all rows handed on, joined
};

class LzwCodes : public LzwTest, public ::testing::WithParamInterface<CodeCase> {};

TEST_P(LzwCodes, ExpandAsListed) {
  const CodeCase& cc = GetParam();
  CodeWriter w(cc.code_size);
  for (int code : cc.codes) w.put(code == -1 ? w.clear() : code == -2 ? w.end() : code);
  feed(sub_blocks(w.bytes()));
  Collector c;
  EXPECT_EQ(expand(cc.width, cc.height, uint8_t(cc.code_size), c), cc.result);
  EXPECT_EQ(joined(c), cc.pixels);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, LzwCodes,
    ::testing::Values(
        // Code 6 is the next free code: the previous string plus its first character.
        CodeCase{"code_equal_to_next_free", 2, {-1, 1, 6, -2}, 3, 1, 0, {1, 1, 1}},
        CodeCase{"next_free_after_a_string", 2, {-1, 2, 3, 6, 8, -2}, 7, 1, 0, {2, 3, 2, 3, 2, 3, 2}},
        CodeCase{"code_above_next_free", 2, {-1, 1, 7, -2}, 4, 1, kBadCode, {}},
        CodeCase{"first_code_not_a_root", 2, {-1, 6, -2}, 4, 1, kBadCode, {}},
        CodeCase{"first_code_after_clear_not_a_root", 2, {-1, 1, 2, -1, 7}, 2, 2, kBadCode, {1, 2}},
        CodeCase{"stream_without_clear", 2, {3, 0, -2}, 2, 1, 0, {3, 0}},
        CodeCase{"clear_codes_passed_over", 2, {-1, -1, -1, 2, -2}, 1, 1, 0, {2}},
        // No end code: the data's end ends the image.
        CodeCase{"no_end_code", 2, {-1, 1, 2, 3, 0}, 2, 2, 0, {1, 2, 3, 0}},
        // A lone incomplete row is still shown, its missing pixels 0.
        CodeCase{"short_single_row", 2, {-1, 1, 2, -2}, 4, 3, 0, {1, 2, 0, 0}},
        CodeCase{"short_later_row_dropped", 2, {-1, 1, 2, 3, -2}, 2, 2, 0, {1, 2}},
        CodeCase{"end_code_at_start", 3, {-1, -2}, 4, 1, 0, {}},
        // Rows past the image's last row are not drawn.
        CodeCase{"data_past_last_row", 2, {-1, 1, 2, 3, 0, 1, -2}, 2, 2, 0, {1, 2, 3, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LzwTest, CodeSizesOutsideTwoToNineAreBadCodes) {
  for (int size : {0, 1, 10, 11, 12, 255}) {
    feed(sub_blocks({0x00, 0x00}));
    Collector c;
    EXPECT_EQ(expand(4, 1, uint8_t(size), c), kBadCode) << size;
    EXPECT_TRUE(c.rows.empty());
    close_file(work_buffers.picture_file);
  }
}

TEST_F(LzwTest, LastCodeSharingTheFinalByteWithTheEndCode) {
  // 9-bit codes end mid-byte: the last pixel code and the end code share the
  // block's last byte, and the last row must still be handed on.
  const auto pixels = random_pixels(30 * 9, 256, 3);
  const auto codes = encode(pixels, 8);
  feed(sub_blocks(codes));
  Collector c;
  ASSERT_EQ(expand(30, 9, 8, c), 0);
  EXPECT_EQ(joined(c), pixels);
}

TEST_F(LzwTest, InterlacedRowsComeInFourPasses) {
  const std::vector<std::pair<uint16_t, std::vector<int>>> cases = {
      {10, {0, 8, 4, 2, 6, 1, 3, 5, 7, 9}},
      {3, {0, 2, 1}},
      {1, {0}},
      {5, {0, 4, 2, 1, 3}},
  };
  for (const auto& [height, order] : cases) {
    std::vector<uint8_t> pixels;
    for (int r = 0; r < height; ++r) pixels.insert(pixels.end(), {uint8_t(r), uint8_t(r)});
    feed(sub_blocks(encode(pixels, 4)));
    Collector c;
    ASSERT_EQ(expand(2, height, 4, c, true), 0);
    ASSERT_EQ(c.rows.size(), order.size());
    for (size_t i = 0; i < order.size(); ++i) {
      EXPECT_EQ(c.rows[i].y, 20 + order[i]) << "height " << height << " row " << i;
      // The stream's rows are drawn in pass order.
      EXPECT_EQ(c.rows[i].pixels[0], uint8_t(i));
    }
    close_file(work_buffers.picture_file);
  }
}

TEST_F(LzwTest, RowsWiderThanTheRowBufferAreCut) {
  const uint16_t width = kScratchSize + 904;
  const auto pixels = random_pixels(size_t(width) * 3, 256, 9);
  feed(sub_blocks(encode(pixels, 8)));
  Collector c;
  ASSERT_EQ(expand(width, 3, 8, c), 0);
  ASSERT_EQ(c.rows.size(), 3u);
  for (int r = 0; r < 3; ++r) {
    ASSERT_EQ(c.rows[r].pixels.size(), size_t(kScratchSize));
    EXPECT_TRUE(std::equal(c.rows[r].pixels.begin(), c.rows[r].pixels.end(),
                           pixels.begin() + long(r) * width));
  }
}

TEST_F(LzwTest, ZeroWidthOrHeightDrawsNothingAndEnds) {
  for (auto [w, h] : {std::pair<uint16_t, uint16_t>{0, 5}, {5, 0}}) {
    feed(sub_blocks(encode(random_pixels(50, 4, 1), 2)));
    Collector c;
    EXPECT_EQ(expand(w, h, 2, c), 0);
    EXPECT_TRUE(c.rows.empty());
    close_file(work_buffers.picture_file);
  }
}

TEST_F(LzwTest, StopKeyEndsTheImage) {
  feed(sub_blocks(encode(random_pixels(20 * 10, 16, 4), 4)));
  Collector c;
  c.stop_after = 3;
  EXPECT_EQ(expand(20, 10, 4, c), 27);
  EXPECT_EQ(c.rows.size(), 3u);
}

TEST_F(LzwTest, ReaderIsLeftAfterTheImagesSubBlocks) {
  // An end code early in the data, then more sub-blocks full of "," and "!":
  // none of them may be taken for a block introducer.
  CodeWriter w(2);
  for (int code : {4, 1, 2, 5}) w.put(code);
  std::vector<uint8_t> data = w.bytes();
  data.insert(data.end(), {0x2C, 0x21, 0x2C});
  auto stream = sub_blocks(data, 3);
  stream.insert(stream.end(), {0x3B, 0x99});
  feed(stream, 4);  // refills in the middle of the image
  Collector c;
  ASSERT_EQ(expand(2, 1, 2, c), 0);
  EXPECT_EQ(joined(c), (std::vector<uint8_t>{1, 2}));
  EXPECT_EQ(read_byte(), 0x3B);
}

TEST_F(LzwTest, TruncatedStreamEndsCleanly) {
  const auto pixels = random_pixels(64 * 64, 256, 5);
  auto stream = sub_blocks(encode(pixels, 8));
  stream.resize(stream.size() / 2);
  feed(stream);
  Collector c;
  EXPECT_EQ(expand(64, 64, 8, c), 0);
  EXPECT_GT(c.rows.size(), 0u);
  EXPECT_LT(c.rows.size(), 64u);
  EXPECT_TRUE(std::equal(c.rows[0].pixels.begin(), c.rows[0].pixels.end(), pixels.begin()));
}

TEST_F(LzwTest, SubBlockLengthPastTheEndOfTheFile) {
  CodeWriter w(2);
  for (int code : {4, 1, 2, 3}) w.put(code);
  std::vector<uint8_t> stream = {200};  // promises 200 bytes, has 2
  for (uint8_t b : w.bytes()) stream.push_back(b);
  feed(stream);
  Collector c;
  EXPECT_EQ(expand(3, 1, 2, c), 0);
  EXPECT_EQ(joined(c), (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_LT(read_byte(), 0);
}

TEST_F(LzwTest, TiffModeReadsMostSignificantBitFirstAndWidensEarly) {
  const auto pixels = random_pixels(100 * 40, 256, 6);  // long enough for 10- and 11-bit codes
  feed(encode(pixels, 8, TableFull::clear, true));
  Collector c;
  ASSERT_EQ(expand(100, 40, 0, c, false, true), 0);
  EXPECT_EQ(joined(c), pixels);
}

TEST_F(LzwTest, WithoutTheLzwBlockNothingIsRead) {
  work_buffers.lzw = nullptr;
  const auto stream = sub_blocks(encode({1, 2}, 2));
  feed(stream);
  Collector c;
  EXPECT_EQ(expand(2, 1, 2, c), kNoMemory);
  EXPECT_EQ(read_byte(), stream[0]);  // the first sub-block's length, still unread
}

// ---- The buffered reader ------------------------------------------------------------

TEST_F(LzwTest, ReadByteOnAOneByteFile) {
  feed({0x47});
  EXPECT_EQ(read_byte(), int16_t(0x8047));
  EXPECT_LT(read_byte(), 0);
  EXPECT_LT(read_byte(), 0);
}

TEST_F(LzwTest, ReadByteRefillsAcrossTheBuffer) {
  std::vector<uint8_t> bytes(10);
  for (int i = 0; i < 10; ++i) bytes[i] = uint8_t(0xF0 + i);
  feed(bytes, 3);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(read_byte(), 0xF0 + i) << i;
  EXPECT_EQ(read_byte(), int16_t(0x8000 | 0xF9));
  EXPECT_EQ(read_byte(), kReadEnd);
}

TEST_F(LzwTest, TakeBytesCrossesRefills) {
  std::vector<uint8_t> bytes(20);
  for (int i = 0; i < 20; ++i) bytes[i] = uint8_t(i * 3);
  feed(bytes, 7);
  EXPECT_EQ(read_byte(), 0);
  std::vector<uint8_t> got(15);
  EXPECT_EQ(take_bytes(got.data(), 15), 15);
  EXPECT_TRUE(std::equal(got.begin(), got.end(), bytes.begin() + 1));
  EXPECT_EQ(take_bytes(got.data(), 15), 4);  // the file ends
  EXPECT_EQ(got[3], bytes[19]);
}

}  // namespace
