// The CUT decoder on files built here byte by byte from the layouts: the
// run-length rows, and the palette file with its 512-byte blocks.
#include <gtest/gtest.h>

#include <cstring>

#include "decode/cut.h"
#include "decode/decoder_fixture.h"
#include "display/mode_choice.h"
#include "display/palette.h"

namespace {
using namespace dtest;

// Run packets of one row: runs of 3 or more as repeat packets (up to 127),
// the rest as literal packets, then the end byte; the row's byte count first.
Bytes cut_row(const Bytes& row) {
  Bytes packets;
  size_t i = 0;
  while (i < row.size()) {
    size_t run = 1;
    while (i + run < row.size() && run < 127 && row[i + run] == row[i]) ++run;
    if (run >= 3) {
      packets.push_back(uint8_t(0x80 | run));
      packets.push_back(row[i]);
      i += run;
      continue;
    }
    size_t j = i;
    while (j < row.size() && j - i < 127) {
      if (j + 2 < row.size() && row[j] == row[j + 1] && row[j] == row[j + 2]) break;
      ++j;
    }
    packets.push_back(uint8_t(j - i));
    packets.insert(packets.end(), row.begin() + long(i), row.begin() + long(j));
    i = j;
  }
  packets.push_back(0);
  Bytes out;
  put16le(out, int(packets.size()));
  append(out, packets);
  return out;
}

Bytes cut_file(const Picture& p) {
  Bytes file;
  put16le(file, p.w);
  put16le(file, p.h);
  put16le(file, 0);
  for (int y = 0; y < p.h; ++y)
    append(file, cut_row(Bytes(p.pixels.begin() + long(y) * p.w, p.pixels.begin() + long(y + 1) * p.w)));
  return file;
}

// A colour of the palette file: the three 16-bit words, whose low bytes are
// the colour (the high bytes carry noise the reader ignores).
uint8_t red(int i) { return uint8_t(i * 7 + 1); }
uint8_t green(int i) { return uint8_t(255 - i); }
uint8_t blue(int i) { return uint8_t(i * 3 + 2); }

// The palette file's layout: the 40-byte header in the first block, entries
// never straddling a 512-byte block.
Bytes pal_file(int colours, const char* signature = "AH") {
  Bytes file(kPalHeaderSize, 0);
  file[0] = uint8_t(signature[0]);
  file[1] = uint8_t(signature[1]);
  file[12] = uint8_t((colours - 1) & 0xFF);
  file[13] = uint8_t((colours - 1) >> 8);
  for (int i = 0; i < colours; ++i) {
    if (file.size() % kPalBlockSize > kPalBlockSize - 6) file.resize((file.size() / kPalBlockSize + 1) * kPalBlockSize, 0xCC);
    for (const uint8_t c : {red(i), green(i), blue(i)}) {
      file.push_back(c);
      file.push_back(0x5A);
    }
  }
  return file;
}

class CutTest : public DecoderTest {
 protected:
  int16_t show_cut(const Bytes& file) { return show(decode_cut, file, "T.CUT"); }
};

TEST_F(CutTest, PaletteFileBlocks) {
  // 256 colours: entries 0 to 77 fill the first block (4 bytes skipped), the
  // next 85 the second (2 skipped), and so on.
  const Bytes pal = pal_file(256);
  ASSERT_EQ(pal.size(), 3u * 512 + 8 * 6);
  EXPECT_EQ(pal[40 + 77 * 6], red(77));
  EXPECT_EQ(pal[512], red(78));
  EXPECT_EQ(pal[1024], red(163));
  write("T.PAL", pal);
  ASSERT_EQ(header(decode_cut, cut_file(pattern(10, 4, 256)), "T.CUT"), 1);
  EXPECT_EQ(state.colour_count, 256);
  EXPECT_EQ(has_palette, 1);
  EXPECT_EQ(palette_pending, 1);
  EXPECT_STREQ(picture.info_text, "Dr. Halo CUT file with a palette file");
  for (int i = 0; i < 256; ++i) {
    ASSERT_EQ(pic_palette[3 * i], red(i)) << i;
    ASSERT_EQ(pic_palette[3 * i + 1], green(i)) << i;
    ASSERT_EQ(pic_palette[3 * i + 2], blue(i)) << i;
  }
}

TEST_F(CutTest, PaletteFileVariants) {
  const Bytes cut = cut_file(pattern(10, 4, 16));
  // 16 colours.
  write("A.PAL", pal_file(16));
  ASSERT_EQ(header(decode_cut, cut, "A.CUT"), 1);
  EXPECT_EQ(state.colour_count, 16);
  EXPECT_EQ(pic_palette[3 * 15 + 2], blue(15));
  // No palette file, or one without "AH": no colours of its own, and the
  // count of one byte per pixel whatever the previous picture had.
  state.colour_count = 2;
  ASSERT_EQ(header(decode_cut, cut, "B.CUT"), 0);
  EXPECT_EQ(has_palette, 0);
  EXPECT_EQ(palette_pending, 0);
  EXPECT_EQ(state.colour_count, 256);
  EXPECT_STREQ(picture.info_text, "Dr. Halo CUT file");
  write("C.PAL", pal_file(16, "XY"));
  ASSERT_EQ(header(decode_cut, cut, "C.CUT"), 0);
  // A count beyond the 256 entries the palette holds: the first 256 are read.
  write("D.PAL", pal_file(300));
  ASSERT_EQ(header(decode_cut, cut, "D.CUT"), 1);
  EXPECT_EQ(state.colour_count, 256);
  EXPECT_EQ(pic_palette[3 * 255], red(255));
  // A palette file cut short keeps the entries read; the rest are black.
  Bytes short_pal = pal_file(200);
  short_pal.resize(600);  // the first block and 14 entries of the second
  write("E.PAL", short_pal);
  std::memset(pic_palette, 0x77, sizeof pic_palette);
  ASSERT_EQ(header(decode_cut, cut, "E.CUT"), 1);
  EXPECT_EQ(state.colour_count, 200);
  EXPECT_EQ(pic_palette[3 * 91], red(91));
  EXPECT_EQ(pic_palette[3 * 92], 0);
  EXPECT_EQ(pic_palette[3 * 199 + 2], 0);
  // A short CUT header.
  EXPECT_EQ(header(decode_cut, Bytes{1, 0, 1, 0, 0}, "F.CUT"), kFileError);
}

TEST_F(CutTest, Packets) {
  // 83h 07h gives 7, 7, 7; 02h 05h 06h gives 5, 6; 80h ends a row like 00h.
  Bytes file;
  put16le(file, 5);
  put16le(file, 3);
  put16le(file, 0);
  const Bytes rows = {9, 0, 0x83, 7, 0x02, 5, 6, 0,   // row 0: 7 7 7 5 6
                      2, 0, 0x81, 9, 0x80,            // row 1: 9, then the previous row's 7 7 5 6
                      3, 0, 0x02, 1, 2, 0x00};        // row 2: 1 2, then 7 5 6
  append(file, rows);
  ASSERT_EQ(show_cut(file), 0);
  const uint8_t expected[3][5] = {{7, 7, 7, 5, 6}, {9, 7, 7, 5, 6}, {1, 2, 7, 5, 6}};
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) EXPECT_EQ(pixel(x, y), expected[y][x]) << x << "," << y;
  EXPECT_EQ(pixel(5, 0), 0xEE);
}

TEST_F(CutTest, PicturesOfManySizes) {
  for (const auto& [w, h] : std::vector<std::pair<int, int>>{{1, 1}, {3, 7}, {127, 2}, {128, 3}, {300, 150}, {340, 230}}) {
    const Picture p = pattern(w, h, 256);
    ASSERT_EQ(show_cut(cut_file(p)), 0);
    EXPECT_EQ(first_difference(p, std::min(w, 320), std::min(h, 200)), "") << w << "x" << h;
  }
}

// Runs that overflow the row buffer are cut at it; the rest of the row's
// packets are read and passed over.
TEST_F(CutTest, RowsOverflowingTheBuffer) {
  Bytes file;
  put16le(file, 8);
  put16le(file, 2);
  put16le(file, 0);
  Bytes row0 = {0, 0};
  for (int i = 0; i < 40; ++i) row0.insert(row0.end(), {0xFF, uint8_t(i)});  // 40 x 127 = 5080 bytes
  row0.insert(row0.end(), {0x7F});
  row0.insert(row0.end(), 127, 0x44);
  row0.push_back(0);
  append(file, row0);
  append(file, Bytes{0, 0, 0x82, 3, 0});
  ASSERT_EQ(show_cut(file), 0);
  EXPECT_EQ(pixel(0, 0), 0);
  EXPECT_EQ(pixel(7, 0), 0);
  EXPECT_EQ(pixel(0, 1), 3);
  EXPECT_EQ(pixel(1, 1), 3);
  EXPECT_EQ(pixel(2, 1), 0);
}

// A file that ends early: the rows left keep the last row's bytes; a header
// that promises 32767 rows of nothing ends without hanging.
TEST_F(CutTest, TruncatedFiles) {
  const Picture p = pattern(60, 40, 256);
  Bytes file = cut_file(p);
  file.resize(file.size() / 2);
  ASSERT_EQ(show_cut(file), 0);
  EXPECT_EQ(pixel(3, 1), p.at(3, 1));
  Bytes tall;
  put16le(tall, 30000);
  put16le(tall, 32767);
  put16le(tall, 0);
  ASSERT_EQ(show_cut(tall), 0);
}

TEST_F(CutTest, KeysWhileDrawing) {
  const Picture p = pattern(30, 20, 256);
  mach::kbd_push(0x011B);
  EXPECT_EQ(show_cut(cut_file(p)), 27);
  EXPECT_EQ(pixel(0, 1), 0xEE);
  mach::kbd_push(0x1E61);
  EXPECT_EQ(show_cut(cut_file(p)), 'A');
  EXPECT_EQ(first_difference(p, 30, 20), "");
}

// ---- The memory path ------------------------------------------------------------------------

class CutStages : public ViewStagesTest {};

TEST_F(CutStages, DecodingIntoMemoryShowsTheSame) {
  write("SMALL.CUT", cut_file(pattern(150, 90, 256)));
  write("SMALL.PAL", pal_file(256));
  write("LARGE.CUT", cut_file(pattern(800, 620, 256)));
  write("LARGE.PAL", pal_file(256));
  write("NOPAL.CUT", cut_file(pattern(500, 300, 256)));
  start();
  expect_same_both_ways("SMALL.CUT", 320, 200);
  expect_same_both_ways("LARGE.CUT", 640, 480);
  expect_same_both_ways("NOPAL.CUT", 640, 480);
}

}  // namespace
