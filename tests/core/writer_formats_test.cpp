// Byte-exact tables for the packers and layouts of the IFF, Dr. Halo,
// Pictor, ColoRIX and TIFF writers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "state/state.h"
#include "encode/colorix_writer.h"
#include "encode/cut_writer.h"
#include "encode/lbm_writer.h"
#include "encode/pictor_writer.h"
#include "encode/tiff_writer.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes repeat(uint8_t v, int n) { return Bytes(size_t(n), v); }
Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
// Gives from, from + 1 and so on, wrapping past 255, so no two neighbours are equal.
Bytes counting(int n, int from = 0) {
  Bytes out;
  for (int i = 0; i < n; ++i) out.push_back(uint8_t(from + i));
  return out;
}

TEST(ByteRun1, PacketsAt127) {
  const Bytes diff130 = counting(130);
  struct Case {
    const char* name;
    Bytes in;
    Bytes want;
  };
  // A literal of n bytes has header n - 1 (126 for 127, 0 for one byte). A run of n has 1 - n as a
  // signed byte (0xFF for 2, 0x82 for 127). No packet holds more than 127 bytes. In {1, 2, 3, 3,
  // 4} the pair 3, 3 closes the literal 1, 2 and leaves 4 as a literal of one.
  const Case cases[] = {
      {"two equal bytes", {7, 7}, {0xFF, 7}},
      {"127 equal bytes", repeat(9, 127), {0x82, 9}},
      {"a 128th equal byte starts a new packet", repeat(9, 128), {0x82, 9, 0x00, 9}},
      {"130 different bytes: 127 and 3", diff130,
       cat({{126}, Bytes(diff130.begin(), diff130.begin() + 127), {2, 127, 128, 129}})},
      {"a literal closed by a run", {1, 2, 3, 3, 4}, {1, 1, 2, 0xFF, 3, 0, 4}},
      {"one byte", {0x80}, {0, 0x80}},
  };
  for (const Case& c : cases) {
    // The buffer is larger than any expected output, and the returned length trims it to what was
    // written.
    Bytes out(c.in.size() * 2 + 4, 0xEE);
    out.resize(compress_byterun1(c.in.data(), out.data(), uint16_t(c.in.size())));
    EXPECT_EQ(out, c.want) << c.name;
  }
}

TEST(CutLine, CountsRunsAndLiterals) {
  struct Case {
    const char* name;
    Bytes pixels;
    uint8_t mask;
    Bytes want;
  };
  // A row is a little-endian length of what follows, then packets, then a closing zero. A run is
  // 0x80 plus the count before one pixel: 0xFF, 0xFF, 0xAE give 127 + 127 + 46 = 300. A literal is
  // its count (at most 127) and then the pixels. The mask applies before comparing, so 0x11, 0x21,
  // 0x31 become a run of three 1s, written 0x83.
  const Case cases[] = {
      {"300 equal pixels", repeat(5, 300), 0xFF, {7, 0, 0xFF, 5, 0xFF, 5, 0xAE, 5, 0}},
      {"3 different pixels", {1, 2, 3}, 0xFF, {5, 0, 3, 1, 2, 3, 0}},
      {"16 colours are masked to 4 bits", {0x11, 0x21, 0x31, 0x02}, 0x0F, {5, 0, 0x83, 1, 1, 2, 0}},
      {"a literal of 127 is closed", counting(128), 0xFF,
       cat({{131, 0, 127}, counting(127), {1, 127, 0}})},
  };
  for (const Case& c : cases) {
    Bytes out(c.pixels.size() * 2 + 8, 0xEE);
    out.resize(encode_cut_row(c.pixels.data(), out.data(), uint16_t(c.pixels.size()), c.mask));
    EXPECT_EQ(out, c.want) << c.name;
  }
}

TEST(PalFile, HeaderEntriesAndBlocks) {
  // Since i * 7 wraps at 256, entry i holds 21i, 21i + 7 and 21i + 14, all modulo 256.
  for (int i = 0; i < 768; ++i) dac_palette[i] = uint8_t(i * 7);
  Bytes out(4096, 0xEE);
  ASSERT_EQ(build_pal_file(out.data(), 16), 512);
  // The 28-byte header is followed by 12 zero bytes, so entries begin at byte 40.
  const Bytes head16 = {'A', 'H', 0xE2, 0, 0, 0, 10, 0, 21, 0, 0xC8, 0xFF, 15, 0, 255, 0, 255, 0, 255, 0,
                        'D', 'r', '.', ' ', 'H', 'a', 'l', 'o'};
  EXPECT_EQ(Bytes(out.begin(), out.begin() + 28), head16);
  EXPECT_EQ(Bytes(out.begin() + 28, out.begin() + 40), Bytes(12, 0));
  // Each entry is six bytes: each component's byte followed by a zero byte. Entry 0 is 0, 7, 14.
  // Sixteen entries end at 40 + 96 = 136, and the rest of the 512-byte block is zero.
  EXPECT_EQ(Bytes(out.begin() + 40, out.begin() + 46), (Bytes{0, 0, 7, 0, 14, 0}));
  EXPECT_EQ(Bytes(out.begin() + 40 + 96, out.begin() + 512), Bytes(512 - 136, 0));

  ASSERT_EQ(build_pal_file(out.data(), 256), 2048);
  EXPECT_EQ(out[8], 60);
  EXPECT_EQ(out[10], 195);
  EXPECT_EQ(out[12], 255);
  EXPECT_EQ(out[14], 255);
  // 78 entries in the first block, 85 in each full block after it.
  auto entry_at = [&](size_t at, int i) {
    const Bytes want = {dac_palette[3 * i], 0, dac_palette[3 * i + 1], 0, dac_palette[3 * i + 2], 0};
    return Bytes(out.begin() + long(at), out.begin() + long(at) + 6) == want;
  };
  // No entry crosses a 512-byte block. The first block fits 78 entries (40 + 78 * 6 = 508, with
  // four spare bytes), and each later block fits 85 (510 bytes). Entry 255 is 78 + 170 + 7, so it
  // sits at 1536 + 42, and its block is zero from 1584.
  EXPECT_TRUE(entry_at(40 + 77 * 6, 77));
  EXPECT_EQ(Bytes(out.begin() + 508, out.begin() + 512), Bytes(4, 0));
  EXPECT_TRUE(entry_at(512, 78));
  EXPECT_TRUE(entry_at(1024, 78 + 85));
  EXPECT_TRUE(entry_at(1536, 78 + 170));
  EXPECT_TRUE(entry_at(1536 + 7 * 6, 255));
  EXPECT_EQ(Bytes(out.begin() + 1536 + 48, out.begin() + 2048), Bytes(2048 - 1584, 0));
}

TEST(PictorBlock, MarkersAndRuns) {
  Bytes every;  // every value twice, 0x42 once
  for (int v = 0; v < 256; ++v) {
    every.push_back(uint8_t(v));
    if (v != 0x42) every.push_back(uint8_t(v));
  }
  struct Case {
    const char* name;
    Bytes raw;
    uint8_t marker;
    Bytes packed;
  };
  // With marker m, a run is m, a count byte, then the value. A count of 0 means a little-endian
  // 16-bit count follows: 0x012C for 300 and 0x0100 for 256, while 255 fits the byte. Runs of two
  // stay as two plain bytes. In each case here the marker is the lowest value absent from the
  // block.
  const Case cases[] = {
      {"300 equal bytes", repeat(0, 300), 1, {1, 0, 0x2C, 0x01, 0}},
      {"a run of 2 is two bytes, of 3 a run", {5, 5, 6, 6, 6}, 0, {5, 5, 0, 3, 6}},
      {"255 and 256 equal bytes", cat({repeat(3, 255), {4}, repeat(3, 256)}), 0,
       {0, 255, 3, 4, 0, 0, 0, 1, 3}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pictor_marker(c.raw.data(), uint16_t(c.raw.size())), c.marker) << c.name;
    Bytes out(c.raw.size() * 3 + 8, 0xEE);
    out.resize(pack_pictor_block(c.raw.data(), uint16_t(c.raw.size()), c.marker, out.data()));
    EXPECT_EQ(out, c.packed) << c.name;
  }
  // Every value occurs: the least frequent is the marker, and its single
  // occurrence is written as marker, 1, marker.
  ASSERT_EQ(pictor_marker(every.data(), uint16_t(every.size())), 0x42);
  Bytes out(every.size() * 3, 0);
  out.resize(pack_pictor_block(every.data(), uint16_t(every.size()), 0x42, out.data()));
  const Bytes around = {0x41, 0x41, 0x42, 1, 0x42, 0x43, 0x43};
  EXPECT_NE(std::search(out.begin(), out.end(), around.begin(), around.end()), out.end());
  // Only the marker's single occurrence grows, by two bytes. Every pair stays as two plain bytes.
  EXPECT_EQ(out.size(), every.size() + 2);
}

TEST(ColorixSizes, ExtensionsByScreen) {
  struct Case {
    bool c256;
    int16_t width, height;
    uint16_t w, h;
    const char* ext;
  };
  // A picture is rounded up to one of a fixed set of screen sizes, and that size gives the
  // extension. For 16 colours, heights of 200 and 350 give 640 x 350, and 351 to 480 give 640 x
  // 480. For 256 colours, 360 x 400 widens to 640 x 400.
  const Case cases[] = {
      {false, 640, 200, 640, 350, "SCR"}, {false, 640, 350, 640, 350, "SCR"},
      {false, 640, 351, 640, 480, "SCP"}, {false, 640, 480, 640, 480, "SCP"},
      {false, 800, 600, 800, 600, "SCG"}, {false, 1024, 768, 1024, 768, "SCU"},
      {true, 320, 200, 320, 200, "SCI"},  {true, 640, 350, 640, 350, "SCW"},
      {true, 640, 400, 640, 400, "SCL"},  {true, 360, 480, 360, 480, "SCQ"},
      {true, 640, 480, 640, 480, "SCF"},  {true, 720, 540, 720, 540, "SCY"},
      {true, 800, 600, 800, 600, "SCN"},  {true, 1024, 768, 1024, 768, "SCO"},
      {true, 360, 400, 640, 400, "SCL"},
  };
  for (const Case& c : cases) {
    const ColorixSize s = colorix_size(c.c256, c.width, c.height);
    EXPECT_EQ(s.width, c.w) << c.ext;
    EXPECT_EQ(s.height, c.h) << c.ext;
    EXPECT_STREQ(s.extension, c.ext);
  }
}

// Little-endian reads, matching the "II" byte order the header declares.
uint16_t le16(const Bytes& b, size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }
uint32_t le32(const Bytes& b, size_t at) { return uint32_t(le16(b, at) | uint32_t(le16(b, at + 2)) << 16); }

TEST(TiffHeader, FieldsOfEachKind) {
  for (int i = 0; i < 768; ++i) dac_palette[i] = uint8_t(i * 5 + 1);
  struct Field {
    uint16_t tag, type;
    uint32_t count, value;
  };
  struct Case {
    const char* name;
    TiffKind kind;
    uint16_t width, rows;
    uint16_t length;  // the pixel data's offset
    std::vector<Field> fields;
  };
  // Types 3 and 4 are TIFF's SHORT and LONG. The header takes 8 bytes, the entry count 2, ten
  // 12-byte entries 120, and the next-IFD offset 4, so extra data starts at 134. A 3 * 16 * 2 =
  // 96-byte colour map puts pixels at 230, and a 3 * 256 * 2 = 1536-byte map puts them at 1670.
  // Tag 262 is 3 for a palette and 2 for RGB.
  const Case cases[] = {
      {"16 colours, 104 wide (52 bytes a row)", kTiff16, 104, 50, 134 + 96,
       {{254, 4, 1, 0}, {256, 3, 1, 104}, {257, 3, 1, 50}, {258, 3, 1, 4}, {259, 3, 1, 1}, {262, 3, 1, 3},
        {273, 4, 1, 230}, {278, 3, 1, 50}, {279, 4, 1, 50 * 52}, {320, 3, 48, 134}}},
      {"256 colours, 640 x 480", kTiff256, 640, 480, 1670,
       {{254, 4, 1, 0}, {256, 3, 1, 640}, {257, 3, 1, 480}, {258, 3, 1, 8}, {259, 3, 1, 1}, {262, 3, 1, 3},
        {273, 4, 1, 1670}, {278, 3, 1, 480}, {279, 4, 1, 640 * 480}, {320, 3, 768, 134}}},
      {"24 bits, 1024 x 768", kTiff24, 1024, 768, 140,
       {{254, 4, 1, 0}, {256, 3, 1, 1024}, {257, 3, 1, 768}, {258, 3, 3, 134}, {259, 3, 1, 1}, {262, 3, 1, 2},
        {273, 4, 1, 140}, {277, 3, 1, 3}, {278, 3, 1, 768}, {279, 4, 1, 3u * 1024 * 768}}},
  };
  for (const Case& c : cases) {
    // Room for the header and the largest colour map, plus 0xEE bytes that show anything written
    // past the returned length.
    Bytes out(kTiffHeaderBytes + 6 * 256 + 8, 0xEE);
    ASSERT_EQ(build_tiff_header(out.data(), c.kind, c.width, c.rows), c.length) << c.name;
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 10), Bytes({'I', 'I', 42, 0, 8, 0, 0, 0, 10, 0})) << c.name;
    EXPECT_EQ(le32(out, 130), 0u) << c.name << ": no further IFD";
    ASSERT_EQ(c.fields.size(), 10u);
    uint16_t previous = 0;
    for (size_t i = 0; i < 10; ++i) {
      // Entries start after the 8-byte header and the 2-byte entry count.
      const size_t at = 10 + 12 * i;
      const Field& f = c.fields[i];
      EXPECT_EQ(le16(out, at), f.tag) << c.name << " entry " << i + 1;
      EXPECT_GT(le16(out, at), previous) << c.name << ": tags in ascending order";
      previous = le16(out, at);
      EXPECT_EQ(le16(out, at + 2), f.type) << c.name << " tag " << f.tag;
      EXPECT_EQ(le32(out, at + 4), f.count) << c.name << " tag " << f.tag;
      // A single SHORT stands in the value field's first two bytes, the rest zero.
      EXPECT_EQ(le32(out, at + 8), f.value) << c.name << " tag " << f.tag;
    }
    if (c.kind == kTiff24) {
      // Tag 258's count of 3 moves its value out to offset 134: three SHORTs of 8.
      EXPECT_EQ(Bytes(out.begin() + 134, out.begin() + 140), Bytes({8, 0, 8, 0, 8, 0}));
      EXPECT_EQ(out[140], 0xEE) << "nothing written past the sample sizes";
      continue;
    }
    // Reds, then greens, then blues; 65535 is full, so each 8-bit component
    // stands in both bytes.
    const uint16_t colours = c.kind == kTiff16 ? 16 : 256;
    for (uint16_t k = 0; k < 3; ++k)
      for (uint16_t i = 0; i < colours; ++i)
        ASSERT_EQ(le16(out, 134 + 2 * (k * colours + i)), dac_palette[3 * i + k] * 257) << c.name << " " << k << " " << i;
    EXPECT_EQ(out[c.length], 0xEE) << c.name << ": nothing written past the colour map";
  }
}

}  // namespace
