// The IFF decoder on files built here byte by byte: ILBM pictures of 1 to 8
// interleaved planes and chunky PBM pictures, plain and ByteRun1-compressed.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "decode/decoder_fixture.h"
#include "decode/iff.h"
#include "display/mode_choice.h"
#include "display/palette.h"

namespace {
using namespace dtest;

// ByteRun1 of one line: runs of 3 or more equal bytes as repeat packets,
// the rest as literal packets of up to 128 bytes.
Bytes byterun1(const Bytes& line) {
  Bytes out;
  size_t i = 0;
  while (i < line.size()) {
    size_t run = 1;
    while (i + run < line.size() && run < 128 && line[i + run] == line[i]) ++run;
    if (run >= 3) {
      out.push_back(uint8_t(1 - int(run)));
      out.push_back(line[i]);
      i += run;
      continue;
    }
    size_t j = i;
    while (j < line.size() && j - i < 128) {
      if (j + 2 < line.size() && line[j] == line[j + 1] && line[j] == line[j + 2]) break;
      ++j;
    }
    out.push_back(uint8_t(j - i - 1));
    out.insert(out.end(), line.begin() + long(i), line.begin() + long(j));
    i = j;
  }
  return out;
}

struct IffOptions {
  int planes = 4;
  bool compressed = false;
  bool pbm = false;
  bool colour_map = true;
  Bytes before_body;  // chunks between the colour map and the body
};

// The body's lines of one row: the plane lines (or the PBM row), each padded
// to an even length.
std::vector<Bytes> row_lines(const Picture& p, int y, const IffOptions& o) {
  std::vector<Bytes> lines;
  if (o.pbm) {
    Bytes row(p.pixels.begin() + long(y) * p.w, p.pixels.begin() + long(y + 1) * p.w);
    if (row.size() & 1) row.push_back(0);
    lines.push_back(row);
    return lines;
  }
  const size_t m = size_t((p.w + 7) / 8 + ((p.w + 7) / 8 & 1));
  for (int k = 0; k < o.planes; ++k) {
    Bytes line(m, 0);
    for (int x = 0; x < p.w; ++x)
      if (p.at(x, y) >> k & 1) line[size_t(x / 8)] |= uint8_t(0x80 >> (x & 7));
    lines.push_back(line);
  }
  return lines;
}

Bytes chunk(const char* name, const Bytes& data) {
  Bytes c;
  append(c, name);
  put32be(c, uint32_t(data.size()));
  append(c, data);
  if (data.size() & 1) c.push_back(0);
  return c;
}

Bytes colour_map(int planes) {
  Bytes map;
  for (int i = 0; i < (1 << planes); ++i) {
    map.push_back(uint8_t(i * 37));
    map.push_back(uint8_t(255 - i));
    map.push_back(uint8_t(i * 11 + 5));
  }
  return map;
}

Bytes iff_file(const Picture& p, const IffOptions& o) {
  Bytes bmhd;
  put16be(bmhd, p.w);
  put16be(bmhd, p.h);
  put32be(bmhd, 0);
  bmhd.insert(bmhd.end(), {uint8_t(o.planes), 0, uint8_t(o.compressed ? 1 : 0), 0});
  put16be(bmhd, 0);
  bmhd.insert(bmhd.end(), {10, 11});
  put16be(bmhd, p.w);
  put16be(bmhd, p.h);
  Bytes body;
  for (int y = 0; y < p.h; ++y)
    for (const Bytes& line : row_lines(p, y, o)) append(body, o.compressed ? byterun1(line) : line);
  Bytes form;
  append(form, o.pbm ? "PBM " : "ILBM");
  append(form, chunk("BMHD", bmhd));
  if (o.colour_map) append(form, chunk("CMAP", colour_map(o.planes)));
  append(form, o.before_body);
  append(form, chunk("BODY", body));
  Bytes file;
  append(file, "FORM");
  put32be(file, uint32_t(form.size()));
  append(file, form);
  return file;
}

class IffTest : public DecoderTest {
 protected:
  int16_t show_iff(const Bytes& file) { return show(decode_iff, file, "T.LBM"); }
};

// ---- Header phase -------------------------------------------------------------------------

struct HeaderCase {
  const char* name;
  IffOptions options;
  int w, h;
  const char* info;
};

class IffHeader : public IffTest, public ::testing::WithParamInterface<HeaderCase> {};

TEST_P(IffHeader, ReadsSizesColoursAndDescription) {
  const HeaderCase& c = GetParam();
  const Picture p = pattern(c.w, c.h, 1 << c.options.planes);
  const int16_t r = header(decode_iff, iff_file(p, c.options), "T.LBM");
  EXPECT_EQ(r, c.options.colour_map ? 1 : 0);
  EXPECT_EQ(state.image_width, c.w);
  EXPECT_EQ(state.image_height, c.h);
  EXPECT_EQ(state.colour_count, 1 << c.options.planes);
  EXPECT_EQ(has_palette, c.options.colour_map ? 1 : 0);
  EXPECT_EQ(palette_pending, c.options.colour_map ? 1 : 0);
  EXPECT_STREQ(picture.info_text, c.info);
  if (c.options.colour_map) {
    const Bytes map = colour_map(c.options.planes);
    EXPECT_EQ(0, std::memcmp(pic_palette, map.data(), map.size()));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IffHeader,
    ::testing::Values(
        HeaderCase{"plain", {5, false, false, true, {}}, 320, 200, "DPII with a color map"},
        HeaderCase{"compressed", {4, true, false, true, {}}, 100, 20, "compressed DPII with a color map"},
        HeaderCase{"pbm", {8, false, true, true, {}}, 33, 7, "DPIIe with a color map"},
        HeaderCase{"compressed_pbm", {8, true, true, true, {}}, 64, 9, "compressed DPIIe with a color map"},
        HeaderCase{"no_map", {1, false, false, false, {}}, 17, 3, "DPII"},
        // Other chunks on the way are passed over by the scan.
        HeaderCase{"chunks_between", {3, true, false, true, chunk("CAMG", Bytes(4, 0))}, 40, 4,
                   "compressed DPII with a color map"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(IffTest, DamagedHeadersGiveResultCodes) {
  const Picture p = pattern(16, 4, 16);
  const Bytes good = iff_file(p, {});
  EXPECT_EQ(header(decode_iff, Bytes(good.begin(), good.begin() + 39), "A.LBM"), kFileError);
  Bytes not_form = good;
  not_form[0] = 'X';
  EXPECT_EQ(header(decode_iff, not_form, "B.LBM"), kNotValid);
  for (const int planes : {0, 9, 24}) {
    Bytes bad = good;
    bad[28] = uint8_t(planes);
    EXPECT_EQ(header(decode_iff, bad, "C.LBM"), kNotValid) << planes << " planes";
  }
  Bytes wide = good;
  wide[20] = 0x80;
  EXPECT_EQ(header(decode_iff, wide, "D.LBM"), kSizeConflict);
}

// The body must start within the bytes scanned after the 40-byte record:
// behind a chunk that pushes it out of reach there is no picture to show.
TEST_F(IffTest, BodyOutOfTheScanIsNotAValidFile) {
  const Picture p = pattern(16, 4, 16);
  IffOptions near;
  near.before_body = chunk("ANNO", Bytes(kIffScanBytes - 200, 'x'));
  EXPECT_EQ(header(decode_iff, iff_file(p, near), "N.LBM"), 1);
  IffOptions far;
  far.before_body = chunk("ANNO", Bytes(kIffScanBytes, 'x'));
  EXPECT_EQ(header(decode_iff, iff_file(p, far), "F.LBM"), kNotValid);
}

// A colour map with fewer entries than the planes give (netpbm writes 13
// entries for 13 colours in 4 planes), the body right after it: the map is
// passed over by its own length. A longer map gives its first entries.
TEST_F(IffTest, ColourMapsOfOtherLengths) {
  const Picture p = pattern(20, 6, 13);
  for (const int entries : {13, 32}) {
    IffOptions o;
    o.colour_map = false;
    Bytes map = colour_map(5);
    map.resize(size_t(entries) * 3);
    o.before_body = chunk("CMAP", map);
    ASSERT_EQ(show_iff(iff_file(p, o)), 0) << entries;
    EXPECT_EQ(has_palette, 1);
    EXPECT_STREQ(picture.info_text, "DPII with a color map");
    EXPECT_EQ(first_difference(p, 20, 6), "") << entries;
    EXPECT_EQ(0, std::memcmp(pic_palette, map.data(), size_t(std::min(entries, 16)) * 3));
    EXPECT_EQ(pic_palette[3 * 13], entries == 13 ? 0 : map[3 * 13]);
    EXPECT_EQ(pic_palette[3 * 16], 0) << "only the 16 entries of 4 planes are taken";
  }
}

// ---- Planes into pixels -------------------------------------------------------------------

TEST(IffPlanes, EachPlaneGivesItsBit) {
  // Three planes of two bytes: pixel j takes bit k from plane k.
  const uint8_t planes[6] = {0x80, 0x01, 0xC0, 0x00, 0xFF, 0x81};
  uint8_t out[16];
  std::memset(out, 0xAA, sizeof out);
  planes_to_pixels(planes, out, 3, 2);
  const uint8_t expected[16] = {7, 6, 4, 4, 4, 4, 4, 4, 4, 0, 0, 0, 0, 0, 0, 5};
  EXPECT_EQ(0, std::memcmp(out, expected, 16));
}

// ---- Pixel phase --------------------------------------------------------------------------

struct PixelCase {
  const char* name;
  int w, h, planes;
  bool compressed, pbm;
};

class IffPixels : public IffTest, public ::testing::WithParamInterface<PixelCase> {};

TEST_P(IffPixels, ShowsEveryPixel) {
  const PixelCase& c = GetParam();
  const Picture p = pattern(c.w, c.h, 1 << c.planes);
  IffOptions o;
  o.planes = c.planes;
  o.compressed = c.compressed;
  o.pbm = c.pbm;
  ASSERT_EQ(show_iff(iff_file(p, o)), 0);
  EXPECT_EQ(first_difference(p, std::min(c.w, 320), std::min(c.h, 200)), "");
  if (c.w < 320) {
    EXPECT_EQ(pixel(c.w, 0), 0xEE) << "nothing drawn right of the picture";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IffPixels,
    ::testing::Values(PixelCase{"one_plane_w1", 1, 3, 1, false, false},
                      PixelCase{"two_planes_w7", 7, 5, 2, true, false},
                      PixelCase{"three_planes_w9", 9, 4, 3, false, false},
                      PixelCase{"four_planes_w17", 17, 6, 4, true, false},
                      // 100 pixels: 13 bytes of bits and one fill byte a line.
                      PixelCase{"five_planes_w100", 100, 8, 5, false, false},
                      PixelCase{"five_planes_w320", 320, 10, 5, true, false},
                      PixelCase{"six_planes_w33", 33, 7, 6, true, false},
                      PixelCase{"seven_planes_w15", 15, 4, 7, false, false},
                      PixelCase{"eight_planes_w100", 100, 9, 8, true, false},
                      PixelCase{"eight_planes_w100_plain", 100, 9, 8, false, false},
                      PixelCase{"pbm_odd", 33, 5, 8, false, true},
                      PixelCase{"pbm_odd_compressed", 35, 6, 8, true, true},
                      PixelCase{"taller_and_wider", 400, 230, 4, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

Bytes header_with_body(int w, int h, int planes, bool compressed, const Bytes& body) {
  const Picture p = pattern(w, h, 2);
  IffOptions o;
  o.planes = planes;
  o.compressed = compressed;
  o.colour_map = false;
  Bytes file = iff_file(p, o);
  // Replace the body built from the picture with the given one.
  for (size_t i = 12; i + 8 <= file.size(); ++i) {
    if (std::memcmp(file.data() + i, "BODY", 4) == 0) {
      file.resize(i + 4);
      put32be(file, uint32_t(body.size()));
      append(file, body);
      break;
    }
  }
  return file;
}

// FEh 00h gives three zero bytes; 80h repeats the next byte 129 times (the
// count is 1 - c of the signed control byte), where other readers skip it.
TEST_F(IffTest, ByteRun1Counts) {
  // One plane, 8 pixels a row: a line is one byte plus the fill byte.
  Bytes body = {0xFE, 0x00,        // row 0: 00 00, row 1: 00 (plane byte)...
                0x00, 0xFF,        // ... row 1's fill byte FF
                0x80, 0xA5};       // 129 x A5: rows 2 to 66, the last half
  data_end = DataEnd{};
  ASSERT_EQ(show_iff(header_with_body(8, 80, 1, true, body)), 0);
  for (int x = 0; x < 8; ++x) {
    EXPECT_EQ(pixel(x, 0), 0);
    EXPECT_EQ(pixel(x, 1), 0);
  }
  // A5 = 10100101: rows 2 to 65 get it as their plane byte.
  for (int y = 2; y <= 65; ++y) EXPECT_EQ(pixel(0, y), 1) << y;
  EXPECT_EQ(pixel(1, 65), 0);
  EXPECT_EQ(pixel(2, 65), 1);
  // Row 66 got A5 as its plane byte too (the 129th byte); the data then
  // ends: row 66 is drawn without its fill byte, no later row is drawn.
  EXPECT_EQ(pixel(0, 66), 1);
  for (int y = 67; y < 80; ++y) EXPECT_EQ(pixel(0, y), 0xEE) << y;
  EXPECT_EQ(data_end.ended, 1);
  EXPECT_EQ(data_end.rows, 66);
}

// A run longer than the rest of its row carries into the next row: the
// completed row is drawn first and nothing is written past the buffers.
TEST_F(IffTest, RunOverflowingItsRowCarriesOn) {
  // Two planes, 16 pixels: lines of 2 bytes, rows of 4 bytes. One run of
  // 10 bytes FF fills rows 0 and 1 and half of row 2.
  const Bytes body = {uint8_t(1 - 10), 0xFF, 0x03, 0x0F, 0xF0, 0x00, 0x00};
  ASSERT_EQ(show_iff(header_with_body(16, 3, 2, true, body)), 0);
  for (int x = 0; x < 16; ++x) {
    EXPECT_EQ(pixel(x, 0), 3) << x;
    EXPECT_EQ(pixel(x, 1), 3) << x;
    // Row 2: plane 0 FF FF, plane 1 0F F0.
    EXPECT_EQ(pixel(x, 2), (x >= 4 && x < 12) ? 3 : 1) << x;
  }
  // A run far longer than the picture stops at its last row.
  ASSERT_EQ(show_iff(header_with_body(16, 3, 2, true, Bytes{0x81, 0x55, 0x81, 0x55})), 0);
  EXPECT_EQ(pixel(1, 2), 3);
  EXPECT_EQ(pixel(0, 3), 0xEE);
}

// A body cut short is shown as far as it goes: the row it ends in (the
// rest of it 0), no later row, and the end noted; nothing hangs (a
// picture of 32767 rows included).
TEST_F(IffTest, BodyCutShortEndsWithTheRowItEndsIn) {
  const Picture p = pattern(40, 60, 16);
  IffOptions o;
  o.compressed = true;
  Bytes file = iff_file(p, o);
  file.resize(file.size() * 2 / 3);
  data_end = DataEnd{};
  ASSERT_EQ(show_iff(file), 0);
  EXPECT_EQ(pixel(5, 2), p.at(5, 2));
  for (int x = 0; x < 40; ++x) EXPECT_EQ(pixel(x, 59), 0xEE);
  EXPECT_EQ(data_end.ended, 1);
  EXPECT_GT(data_end.rows, 2);
  EXPECT_LT(data_end.rows, 59);
  EXPECT_EQ(pixel(5, data_end.rows - 1), p.at(5, data_end.rows - 1));

  for (const bool compressed : {true, false}) {
    SCOPED_TRACE(compressed);
    Bytes tall = header_with_body(8, 32767, 8, compressed, Bytes{0x00, 0x07});
    data_end = DataEnd{};
    ASSERT_EQ(show_iff(tall), 0);
    EXPECT_EQ(data_end.ended, 1);
    EXPECT_EQ(data_end.rows, 0);
  }
}

// Rows wider than the 4096-byte row buffer are cut to it; the rest of each
// line is read and passed over, so the next row starts in the right place.
TEST_F(IffTest, RowsWiderThanTheBufferAreCut) {
  for (const bool pbm : {false, true}) {
    for (const bool compressed : {false, true}) {
      const Picture p = pattern(5000, 3, pbm ? 256 : 16);
      IffOptions o;
      o.planes = pbm ? 8 : 4;
      o.pbm = pbm;
      o.compressed = compressed;
      ASSERT_EQ(show_iff(iff_file(p, o)), 0);
      EXPECT_EQ(first_difference(p, 320, 3), "") << "pbm " << pbm << " compressed " << compressed;
    }
  }
}

// The stop key ends an uncompressed picture at once; a compressed one is
// drawn to its end and returns the key afterwards. Other keys come back after
// the last row.
TEST_F(IffTest, KeysWhileDrawing) {
  const Picture p = pattern(30, 20, 16);
  for (const bool compressed : {false, true}) {
    IffOptions o;
    o.compressed = compressed;
    mach::kbd_push(0x011B);  // Esc
    EXPECT_EQ(show_iff(iff_file(p, o)), 27);
    EXPECT_EQ(pixel(0, 19) == 0xEE, !compressed) << "compressed " << compressed;
    mach::kbd_push(0x1E61);  // a
    EXPECT_EQ(show_iff(iff_file(p, o)), 'A');
    EXPECT_EQ(first_difference(p, 30, 20), "");
  }
}

// The picture in the IFF file kept with the shared test pictures (a chunky
// PBM picture, compressed, 640 x 480 in 256 colours).
TEST_F(IffTest, CorpusPbmPicture) {
  const std::string path = std::string(DORNEL_TEST_DIR) + "/../../shared/corpus/iff/pbm-js/TEST.LBM";
  std::ifstream in(path, std::ios::binary);
  if (!in) GTEST_SKIP() << "no corpus at " << path;
  const Bytes file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_EQ(header(decode_iff, file, "C.LBM"), 1);
  EXPECT_EQ(state.image_width, 640);
  EXPECT_EQ(state.image_height, 480);
  EXPECT_STREQ(picture.info_text, "compressed DPIIe with a color map");
}

// ---- The memory path ------------------------------------------------------------------------

class IffStages : public ViewStagesTest {};

TEST_F(IffStages, DecodingIntoMemoryShowsTheSame) {
  IffOptions o;
  o.planes = 8;
  o.compressed = true;
  write("SMALL.LBM", iff_file(pattern(203, 151, 256), o));
  o.pbm = true;
  write("LARGE.LBM", iff_file(pattern(701, 533, 256), o));
  o.pbm = false;
  o.planes = 5;
  o.compressed = false;
  write("TALL.IFF", iff_file(pattern(300, 260, 32), o));
  start();
  expect_same_both_ways("SMALL.LBM", 320, 200);
  expect_same_both_ways("LARGE.LBM", 640, 480);
  expect_same_both_ways("TALL.IFF", 640, 480);
}

TEST_F(IffStages, LargerThanA320x200Screen) {
  IffOptions o;
  o.planes = 4;
  o.compressed = true;
  write("MID.LBM", iff_file(pattern(330, 210, 16), o));
  write("TINY.LBM", iff_file(pattern(31, 9, 16), o));
  start(false, 1);
  expect_same_both_ways("MID.LBM", 320, 200);
  expect_same_both_ways("TINY.LBM", 320, 200);
}

}  // namespace

namespace {

// ---- Viewport modes --------------------------------------------------------------------------

Bytes camg(uint32_t modes) {
  Bytes v;
  put32be(v, modes);
  return chunk("CAMG", v);
}

TEST_F(IffTest, ExtraHalfBriteHalvesTheFirst32ColoursIntoTheLast32) {
  const Picture p = pattern(20, 3, 64);
  IffOptions o;
  o.planes = 6;
  o.colour_map = false;
  Bytes map = colour_map(5);  // 32 entries
  o.before_body = chunk("CMAP", map);
  append(o.before_body, camg(0x80));
  ASSERT_EQ(show_iff(iff_file(p, o)), 0);
  EXPECT_STREQ(picture.info_text, "DPII with a color map Extra Half-Brite");
  EXPECT_EQ(state.colour_count, 64);
  for (int i = 0; i < 3 * 32; ++i) {
    EXPECT_EQ(pic_palette[i], map[size_t(i)]) << i;
    EXPECT_EQ(pic_palette[3 * 32 + i], map[size_t(i)] >> 1) << i;
  }
  EXPECT_EQ(first_difference(p, 20, 3), "");
}

TEST_F(IffTest, HoldAndModifyIsTrueColourWithoutAPalette) {
  for (int planes : {6, 8}) {
    SCOPED_TRACE(planes);
    IffOptions o;
    o.planes = planes;
    o.before_body = camg(0x800);
    touch("T.LBM", [&] {
      const Bytes f = iff_file(pattern(8, 2, 1 << planes), o);
      return std::string(f.begin(), f.end());
    }());
    work_buffers.picture_file = open_file("T.LBM", 0);
    ASSERT_EQ(decode_iff(0, 0, 0), 0);
    EXPECT_STREQ(picture.info_text, planes == 6 ? "DPII with a color map HAM6" : "DPII with a color map HAM8");
    EXPECT_EQ(has_palette, 0);
    EXPECT_EQ(state.colour_count, 0);
    EXPECT_EQ(row_source->pixel_bytes, 3);
    release_resources(kReleaseFile);
  }
  // HAM on another number of planes is an ordinary palette picture.
  IffOptions o;
  o.before_body = camg(0x800);
  ASSERT_EQ(show_iff(iff_file(pattern(8, 2, 16), o)), 0);
  EXPECT_EQ(has_palette, 1);
  EXPECT_EQ(row_source->pixel_bytes, 1);
}

}  // namespace
