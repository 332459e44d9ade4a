// The writers' packers (BMP run records, the GIF LZW encoder and
// its sub-blocks), the output buffer, and the conversion dialogue's texts on
// the text screen.
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "state/results.h"
#include "core/view.h"
#include "decode/decoder.h"
#include "encode/bmp_writer.h"
#include "display/boxes.h"
#include "encode/convert.h"
#include "encode/gif_writer.h"
#include "machine/keyboard.h"
#include "machine/video.h"
#include "unit/fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes repeat(uint8_t v, int n) { return Bytes(size_t(n), v); }
Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
// n units that never equal their neighbours.
Bytes distinct(int n) {
  Bytes out;
  // Even positions take 0 to 96 and odd ones 200 to 206, so neighbours always differ.
  for (int i = 0; i < n; ++i) out.push_back(uint8_t(i % 2 ? 200 + i % 7 : i % 97));
  return out;
}

TEST(BmpRunRecords, Rle8AndRle4Rows) {
  const Bytes all = distinct(300), first254(all.begin(), all.begin() + 254),
              last46(all.begin() + 254, all.end());
  struct Case {
    const char* name;
    Bytes units;
    bool rle4;
    Bytes want;
  };
  // In RLE8, a run is count, value, and a literal is 0, count, the units, and a pad byte up to an
  // even length. Then 0, 0 ends the row. Runs and literals stop at 254. A literal needs three or
  // more units, since 0, 1 and 0, 2 are other escapes, so {1, 2} becomes two runs of one. In RLE4
  // a unit is a byte of two pixels and counts are in pixels: 127 + 127 + 46 bytes give 254, 254
  // and 92.
  const Case cases[] = {
      {"300 equal pixels: 254 and 46", repeat(9, 300), false, {254, 9, 46, 9, 0, 0}},
      {"all different: absolute runs of 254",
       all,
       false,
       cat({{0, 254}, first254, {0, 46}, last46, {0, 0}})},
      {"an odd literal gets a pad byte", {1, 2, 3, 4, 5}, false, {0, 5, 1, 2, 3, 4, 5, 0, 0, 0}},
      {"a literal stops before a repeat", {1, 2, 3, 4, 4, 4}, false, {0, 4, 1, 2, 3, 4, 2, 4, 0, 0}},
      {"two units left: repeats of one", {1, 2}, false, {1, 1, 1, 2, 0, 0}},
      {"one unit", {7}, false, {1, 7, 0, 0}},
      {"RLE4: 300 equal bytes in runs of 127", repeat(0x35, 300), true,
       {254, 0x35, 254, 0x35, 92, 0x35, 0, 0}},
      {"RLE4: a literal of 3 bytes is 6 pixels, padded", {0x12, 0x34, 0x56}, true,
       {0, 6, 0x12, 0x34, 0x56, 0, 0, 0}},
      {"RLE4: one byte is a repeat of 2 pixels", {0x12}, true, {2, 0x12, 0, 0}},
  };
  for (const Case& c : cases) {
    Bytes out(c.units.size() * 2 + 8, 0xEE);
    const uint16_t n = encode_bmp_rle_row(c.units.data(), uint16_t(c.units.size()), c.rle4, out.data());
    out.resize(n);
    EXPECT_EQ(out, c.want) << c.name;
  }
}

// ---- output buffer and GIF encoder, to a real file --------------------------------------

class OutputTest : public ProgramTest {
 protected:
  Bytes buffer_;
  // Gives the reader a 10010-byte buffer and marks the write buffer fresh. TearDown closes the
  // output file and detaches the buffer before the member is destroyed.
  void SetUp() override {
    ProgramTest::SetUp();
    buffer_.assign(10010, 0);
    reader.read_buffer = buffer_.data();
    reader.read_buffer_size = uint16_t(buffer_.size());
    convert_state.write_buffer_fresh = 1;
  }
  void TearDown() override {
    release_resources(kReleaseFile);
    reader.read_buffer = nullptr;
    reader.read_buffer_size = 0;
    ProgramTest::TearDown();
  }
  // Reads the whole file from the fixture's directory, so what has reached disk can be checked
  // after each call.
  Bytes file(const char* name) {
    std::ifstream in(dir / name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
  }
};

// The result is the number of bytes that reached the file in that call. Without flush, data that
// would pass the limit first sends out what is pending: 110 > 100, so the 60 are written and the
// 50 wait. With flush, only what was already pending is written and the new data waits, so an
// empty flushing call empties the buffer.
TEST_F(OutputTest, BufferedWriteFlushesAtTheLimitAndKeepsFlushedCallsData) {
  ASSERT_EQ(create_output_file("C:\\OUT.BIN"), 0);
  const Bytes a = repeat(1, 60), b = repeat(2, 50), c = repeat(3, 10);
  EXPECT_EQ(buffered_write(a.data(), 60, 0, 100), 0);
  EXPECT_EQ(buffered_write(b.data(), 50, 0, 100), 60);  // 110 > 100: the 60 go first
  EXPECT_EQ(file("OUT.BIN"), a);
  EXPECT_EQ(buffered_write(c.data(), 10, 1, 100), 50);  // flush: c stays behind
  EXPECT_EQ(file("OUT.BIN"), cat({a, b}));
  EXPECT_EQ(buffered_write(nullptr, 0, 1, 100), 10);
  EXPECT_EQ(file("OUT.BIN"), cat({a, b, c}));
  // More than the limit at once goes straight to the file.
  const Bytes big = repeat(4, 300);
  EXPECT_EQ(buffered_write(big.data(), 300, 0, 100), 300);
  EXPECT_EQ(file("OUT.BIN"), cat({a, b, c, big}));
}

TEST_F(OutputTest, ShortWriteIsMinus3) {
  // A file the host may not grow past 100 bytes: a full disk to the program.
  ASSERT_EQ(create_output_file("C:\\OUT.BIN"), 0);
  // The file-size limit is 100 bytes and SIGXFSZ is ignored, so an oversized write returns short
  // instead of ending the process. The first 80 bytes fit. The flush of the second 80 would reach
  // 160, so it yields kFileError. The old limit is restored afterwards.
  struct rlimit kept;
  getrlimit(RLIMIT_FSIZE, &kept);
  signal(SIGXFSZ, SIG_IGN);
  struct rlimit tiny = kept;
  tiny.rlim_cur = 100;
  setrlimit(RLIMIT_FSIZE, &tiny);
  const Bytes a = repeat(1, 80);
  EXPECT_EQ(buffered_write(a.data(), 80, 1, 1000), 0);
  EXPECT_EQ(buffered_write(a.data(), 80, 1, 1000), 80);
  EXPECT_EQ(buffered_write(nullptr, 0, 1, 1000), kFileError);
  setrlimit(RLIMIT_FSIZE, &kept);
}

// A GIF data stream: the sub-block lengths, and the codes with the width
// each was read at, decoded as a reader would.
struct Stream {
  // The length byte of each sub-block, in order, up to the zero-length block.
  std::vector<int> block_lengths;
  std::vector<std::pair<int, int>> codes;  // code, width
  Bytes pixels;
  bool ended = false;
};

// Gathers sub-blocks until a zero length, then reads codes least-significant bit first. A clear
// code rebuilds the 2^min_size single-byte strings and resets the width. Each later code adds
// prev's string plus the first byte of its own string, and the width grows when next reaches
// 2^width, up to 12. A code not yet in the table stands for prev's string plus that string's first
// byte.
Stream read_stream(const Bytes& data, size_t at, int min_size) {
  Stream s;
  Bytes packed;
  while (at < data.size() && data[at] != 0) {
    s.block_lengths.push_back(data[at]);
    packed.insert(packed.end(), data.begin() + long(at) + 1, data.begin() + long(at) + 1 + data[at]);
    at += 1 + data[at];
  }
  const int clear = 1 << min_size, end = clear + 1;
  std::map<int, Bytes> table;
  int width = min_size + 1, next = clear + 2, prev = -1;
  uint32_t acc = 0;
  int bits = 0;
  size_t pos = 0;
  for (;;) {
    while (bits < width && pos < packed.size()) {
      acc |= uint32_t(packed[pos++]) << bits;
      bits += 8;
    }
    // If fewer bits remain than a code needs, the data ended without an end code, and ended stays
    // false.
    if (bits < width) break;
    const int code = int(acc & ((1u << width) - 1));
    acc >>= width;
    bits -= width;
    s.codes.push_back({code, width});
    if (code == clear) {
      table.clear();
      for (int i = 0; i < clear; ++i) table[i] = Bytes{uint8_t(i)};
      width = min_size + 1;
      next = clear + 2;
      prev = -1;
      continue;
    }
    if (code == end) {
      s.ended = true;
      break;
    }
    Bytes str;
    if (table.count(code)) {
      str = table[code];
    } else {
      str = table[prev];
      str.push_back(table[prev][0]);
    }
    s.pixels.insert(s.pixels.end(), str.begin(), str.end());
    // No entry is added right after a clear code (prev is -1), and none is added past 4095.
    if (prev >= 0 && next < 4096) {
      Bytes added = table[prev];
      added.push_back(str[0]);
      table[next++] = added;
    }
    prev = code;
    if (next == (1 << width) && width < 12) ++width;
  }
  return s;
}

TEST_F(OutputTest, GifEncoderRoundTripsAndSteps) {
  struct Case {
    const char* name;
    int bits;
    Bytes pixels;
  };
  Bytes noise;
  uint32_t seed = 12345;
  // A linear congruential generator supplies bits 16 to 23 of each state, so the bytes keep adding
  // new table entries.
  for (int i = 0; i < 60000; ++i) {
    seed = seed * 1103515245u + 12345u;
    noise.push_back(uint8_t(seed >> 16));
  }
  Bytes two;
  for (int i = 0; i < 3000; ++i) two.push_back(uint8_t((i * 7 / 3) & 1));
  const Case cases[] = {
      {"a short stream fits one sub-block", 8, {1, 2, 3, 1, 2, 3, 1, 2, 3}},
      {"2 colours use code size 2", 1, two},
      {"16 colours", 4, Bytes(noise.begin(), noise.begin() + 5000)},
      {"noise fills the table again and again", 8, noise},
      {"one pixel", 8, {42}},
  };
  // Storage for the encoder's tables, supplied by the caller.
  uint8_t tables[kGifTableBlock];
  for (const Case& c : cases) {
    convert_state.write_buffer_fresh = 1;
    ASSERT_EQ(create_output_file("C:\\LZW.BIN"), 0);
    GifEncoder e;
    gif_encoder_start(e, tables, c.bits);
    // Only the low c.bits bits of each pixel are expected back.
    Bytes masked = c.pixels;
    for (uint8_t& p : masked) p &= uint8_t((1 << c.bits) - 1);
    // Row by row, as the writer hands them over.
    for (size_t at = 0; at < c.pixels.size(); at += 1000)
      gif_encode_pixels(e, c.pixels.data() + at, uint16_t(std::min<size_t>(1000, c.pixels.size() - at)));
    ASSERT_EQ(gif_encoder_finish(e), 0) << c.name;
    release_resources(kReleaseFile);
    const Bytes data = file("LZW.BIN");
    // A 1-bit picture uses code size 2, since GIF's minimum code size is at least 2. The stream is
    // read from byte 0, so no code-size byte comes before the sub-blocks.
    const int min_size = c.bits == 1 ? 2 : c.bits;
    const Stream s = read_stream(data, 0, min_size);
    EXPECT_TRUE(s.ended) << c.name;
    EXPECT_EQ(s.pixels, masked) << c.name;
    // Every sub-block but the last holds 254 bytes; then 0 and ";".
    ASSERT_FALSE(s.block_lengths.empty());
    for (size_t i = 0; i + 1 < s.block_lengths.size(); ++i) EXPECT_EQ(s.block_lengths[i], 254) << c.name;
    EXPECT_GT(s.block_lengths.back(), 0);
    EXPECT_EQ(data[data.size() - 2], 0) << c.name;
    EXPECT_EQ(data.back(), ';') << c.name;
    // It opens with a clear code at the first width; a full table is
    // cleared with a 12-bit clear code, and the codes after it are narrow again.
    const int clear = 1 << min_size;
    EXPECT_EQ(s.codes.front(), std::make_pair(clear, min_size + 1));
    for (size_t i = 1; i < s.codes.size(); ++i) {
      if (s.codes[i].first != clear) continue;
      EXPECT_EQ(s.codes[i].second, 12) << c.name << " clear code " << i;
      if (i + 1 < s.codes.size()) {
        EXPECT_EQ(s.codes[i + 1].second, min_size + 1) << c.name;
      }
    }
  }
}

// All 20000 bytes go in one call. Widths 9 to 12 must all occur, and code 256 (the clear code for
// 8 bits) must occur at least twice.
TEST_F(OutputTest, GifEncoderNoiseReachesTwelveBitsAndClears) {
  uint8_t tables[kGifTableBlock];
  Bytes noise;
  uint32_t seed = 7;
  for (int i = 0; i < 20000; ++i) {
    seed = seed * 1103515245u + 12345u;
    noise.push_back(uint8_t(seed >> 16));
  }
  ASSERT_EQ(create_output_file("C:\\LZW.BIN"), 0);
  GifEncoder e;
  gif_encoder_start(e, tables, 8);
  gif_encode_pixels(e, noise.data(), uint16_t(noise.size()));
  ASSERT_EQ(gif_encoder_finish(e), 0);
  release_resources(kReleaseFile);
  const Stream s = read_stream(file("LZW.BIN"), 0, 8);
  std::map<int, int> widths;
  int clears = 0;
  for (auto [code, width] : s.codes) {
    ++widths[width];
    if (code == 256) ++clears;
  }
  for (int w = 9; w <= 12; ++w) EXPECT_GT(widths[w], 0) << "width " << w;
  EXPECT_GE(clears, 2);  // the first and at least one full table
  EXPECT_EQ(s.pixels, noise);
}

// ---- the dialogue's texts, on the text screen --------------------------------------------

class DialogueTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    reset_boxes();
    state.text_colour = 0x1E;
    std::snprintf(state.spec_dir, sizeof state.spec_dir, "C:\\");
  }
  void TearDown() override {
    release_resources(0xEF);
    ProgramTest::TearDown();
  }
  // Returns one row of the screen dump, up to its newline, with trailing spaces dropped so
  // expected strings need no padding.
  static std::string text_row(int row) {
    const std::string dump = mach::video_text_dump();
    size_t start = 0;
    for (int i = 0; i < row; ++i) start = dump.find('\n', start) + 1;
    std::string line = dump.substr(start, dump.find('\n', start) - start);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    return line;
  }
  // Queues each character as a key code with a zero high byte.
  static void type(const std::string& keys) {
    for (char k : keys) ASSERT_TRUE(mach::kbd_push(uint16_t(uint8_t(k))));
  }
};

// Y answers the convert question, lower-case y the change-name question, then NEW and Enter. The
// extension is added before the existence check, and the new name keeps the old directory.
// Afterwards reader.read_buffer_size equals the third argument.
TEST_F(DialogueTest, NewNameWhenTheFileExists) {
  touch("PIC.GIF");
  char path[kPathBuf] = "C:\\PIC";
  type("YyNEW\r");
  EXPECT_EQ(begin_conversion(path, "GIF", 10010), 0);
  EXPECT_STREQ(path, "C:\\NEW.GIF");
  EXPECT_EQ(text_row(0), "Do you want to convert to GIF? Y");
  EXPECT_EQ(text_row(1), "C:\\PIC.GIF exists. Change name?  Y");
  EXPECT_EQ(text_row(2), "New filename ? NEW");  // the directory is not shown
  EXPECT_EQ(reader.read_buffer_size, 10010);
}

TEST_F(DialogueTest, AnswersAndTheirResults) {
  struct Case {
    const char* name;
    const char* keys;
    bool exists;
    int16_t result;
    const char* path;
  };
  // kEscape reports a cancel. The target's extension replaces the source's, so PIC.GIF becomes
  // PIC.PCX. A typed extension is kept. A new name that also exists brings the change-name
  // question back.
  const Case cases[] = {
      {"N to the question", "N", false, kEscape, nullptr},
      {"Escape to the question", "\x1b", false, kEscape, nullptr},
      {"keys other than Y, N and Escape are passed over", "qY", false, 0, "C:\\PIC.PCX"},
      {"N to change name: overwrite", "YN", true, 0, "C:\\PIC.PCX"},
      {"Escape to change name", "Y\x1b", true, kEscape, nullptr},
      {"Escape at the new name", "YYAB\x1b", true, kEscape, nullptr},
      {"a typed extension is kept", "YYOTHER.XYZ\r", true, 0, "C:\\OTHER.XYZ"},
      {"the new name exists too: asked again", "YYPIC\rYQ\r", true, 0, "C:\\Q.PCX"},
  };
  for (const Case& c : cases) {
    // Each case resets the file, the boxes and the keyboard, so keys one case leaves unread never
    // reach the next.
    std::filesystem::remove(dir / "PIC.PCX");
    if (c.exists) touch("PIC.PCX");
    reset_boxes();
    char path[kPathBuf] = "C:\\PIC.GIF";
    type(c.keys);
    const int16_t r = begin_conversion(path, "PCX", 10010);
    EXPECT_EQ(r, c.result) << c.name;
    if (c.path) {
      EXPECT_STREQ(path, c.path) << c.name;
    }
    close_all_boxes();
    mach::kbd_reset();
  }
}

// With opt_default_dir set and no directory in the path, the new name gets no directory either,
// and the prompt starts empty.
TEST_F(DialogueTest, DefaultDirectoryStartsTheNewNameEmpty) {
  touch("PIC.TGA");
  state.opt_default_dir = 1;
  char path[kPathBuf] = "PIC";
  type("YYX\r");
  EXPECT_EQ(begin_conversion(path, "TGA", 22010), 0);
  EXPECT_STREQ(path, "X.TGA");
  EXPECT_EQ(text_row(2), "New filename ? X");
}

// While expanding, the name question becomes a statement and reads no Y or N, so the keys after
// the first Y form the new name.
TEST_F(DialogueTest, ExpansionMayNotKeepTheName) {
  view_flags.expand_in_progress = 1;
  char path[kPathBuf] = "C:\\RLE";
  type("YFLAT\r");
  EXPECT_EQ(begin_conversion(path, "TGA", 22010), 0);
  view_flags.expand_in_progress = 0;
  EXPECT_STREQ(path, "C:\\FLAT.TGA");
  EXPECT_EQ(text_row(1), "C:\\RLE.TGA exists. Must be different.");
}

// Leaves 4999 bytes free, one short of 5000, and the conversion reports kNoMemory.
TEST_F(DialogueTest, NoMemoryBelow5000Bytes) {
  void* hog = allocate(heap_free() - 4999);
  ASSERT_NE(hog, nullptr);
  char path[kPathBuf] = "C:\\PIC";
  EXPECT_EQ(begin_conversion(path, "GIF", 10010), kNoMemory);
  release(hog);
}

TEST_F(DialogueTest, NoticeAndClosingMessages) {
  draw_packing_notice("PCX 16 color, 4 plane");
  EXPECT_EQ(text_row(0), "Packing data into PCX 16 color, 4 plane format");
  EXPECT_EQ(text_row(1), "Please stand by.");
  close_all_boxes();

  struct Case {
    int16_t result;
    const char* first;
    const char* second;
  };
  // files_written grows only on success. The key typed for a failure is consumed, which leaves the
  // keyboard empty.
  const Case cases[] = {
      {0, "File saved as C:\\OUT.GIF", "Press Enter to continue"},
      {kNoMemory, "Not enough memory", "Press Enter to continue"},
      {kCantWrite, "Can't open C:\\OUT.GIF", "Press Enter to continue"},
      {kFileError, "File error, disk probably full", "Press Enter to continue"},
  };
  for (const Case& c : cases) {
    reset_boxes();
    const std::string before = text_row(0);
    const int16_t written = state.files_written;
    if (c.result < 0) type("x");  // a failure waits for a key
    finish_conversion(c.result, "C:\\OUT.GIF");
    EXPECT_EQ(text_row(0), c.first);
    EXPECT_EQ(text_row(1), c.second);
    EXPECT_EQ(state.files_written, written + (c.result >= 0 ? 1 : 0));
    EXPECT_FALSE(mach::kbd_available());
    close_all_boxes();
  }
  // Cancelled: nothing at all.
  const std::string dump = mach::video_text_dump();
  finish_conversion(kEscape, "C:\\OUT.GIF");
  EXPECT_EQ(mach::video_text_dump(), dump);
}

// After kFileError the partial file is deleted and the picture_file handle is cleared.
TEST_F(DialogueTest, ShortWriteDeletesThePartialFile) {
  ASSERT_EQ(create_output_file("C:\\PART.GIF"), 0);
  ASSERT_TRUE(std::filesystem::exists(dir / "PART.GIF"));
  type("x");
  finish_conversion(kFileError, "C:\\PART.GIF");
  EXPECT_FALSE(std::filesystem::exists(dir / "PART.GIF"));
  EXPECT_EQ(work_buffers.picture_file, 0);
}

}  // namespace
