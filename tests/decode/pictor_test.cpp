// The Pictor / PC Paint decoder on files built here from the layout: the
// header phase's fields and refusals, the block reader's runs and counts,
// planar pictures drawn into the planes of mode 12h, packed and raw pictures
// in mode 13h, and the viewing flow: the 16-colour mode a planar picture
// forces, its refusal on a packed 16-colour mode, and the memory path
// (preload, then show) against the direct decode.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "decode/pictor.h"
#include "decode/picture_view.h"
#include "display/config.h"
#include "machine/keyboard.h"
#include "machine/video.h"

namespace {

using namespace picview;

// ---- Writing Pictor files -------------------------------------------------------------------

// Packs one block's bytes: runs of four or more, and every byte equal to the
// marker, become marker, count, value; runs longer than 255 marker, 0, a
// 16-bit count, value.
Bytes pack_runs(const Bytes& raw, uint8_t marker) {
  Bytes out;
  for (size_t i = 0; i < raw.size();) {
    size_t n = 1;
    while (i + n < raw.size() && raw[i + n] == raw[i] && n < 65535) ++n;
    if (n >= 4 || raw[i] == marker) {
      out.push_back(marker);
      if (n > 255) {
        out.push_back(0);
        put16(out, int(n));
      } else {
        out.push_back(uint8_t(n));
      }
      out.push_back(raw[i]);
    } else {
      out.insert(out.end(), n, raw[i]);
    }
    i += n;
  }
  return out;
}

// A block as the file holds it: packed size with the header, unpacked size,
// marker, data.
Bytes block(const Bytes& packed, uint16_t unpacked, uint8_t marker) {
  Bytes b;
  put16(b, int(packed.size() + 5));
  put16(b, unpacked);
  b.push_back(marker);
  b.insert(b.end(), packed.begin(), packed.end());
  return b;
}

struct PictorWriter {
  int width, height;
  uint8_t plane_info;  // bits in the low nibble, planes - 1 in the high
  uint16_t palette_type;
  Bytes palette;
  PictorWriter(int w, int h, uint8_t info, uint16_t type = 0, Bytes pal = {})
      : width(w), height(h), plane_info(info), palette_type(type), palette(std::move(pal)) {}
  uint8_t marker = 0xA5;
  int block_bytes = 1000;  // unpacked bytes per block
  int count = -1;          // the block count written; -1: the true count

  Bytes header() const {
    Bytes f;
    put16(f, 0x1234);
    put16(f, width);
    put16(f, height);
    put16(f, 0);
    put16(f, 0);
    f.push_back(plane_info);
    f.push_back(0xFF);
    f.push_back(0);
    put16(f, palette_type);
    put16(f, int(palette.size()));
    f.insert(f.end(), palette.begin(), palette.end());
    return f;
  }
  Bytes file(const Bytes& data) const {
    Bytes blocks;
    int n = 0;
    for (size_t at = 0; at < data.size(); at += size_t(block_bytes), ++n) {
      const Bytes raw(data.begin() + long(at), data.begin() + long(std::min(data.size(), at + size_t(block_bytes))));
      const Bytes b = block(pack_runs(raw, marker), uint16_t(raw.size()), marker);
      blocks.insert(blocks.end(), b.begin(), b.end());
    }
    Bytes f = header();
    put16(f, count >= 0 ? count : n);
    f.insert(f.end(), blocks.begin(), blocks.end());
    return f;
  }
};

// All rows of plane 0 from the bottom up, then plane 1, ...
Bytes planar_data(const Picture& p, int planes) {
  const int bytes = (p.width + 7) / 8;
  Bytes d;
  for (int plane = 0; plane < planes; ++plane)
    for (int y = p.height - 1; y >= 0; --y) {
      const Bytes line = plane_line(p, y, plane, bytes);
      d.insert(d.end(), line.begin(), line.end());
    }
  return d;
}

// Rows from the bottom up, two pixels a byte (high nibble first) or one.
Bytes packed_data(const Picture& p, bool nibbles) {
  Bytes d;
  for (int y = p.height - 1; y >= 0; --y) {
    if (!nibbles) {
      d.insert(d.end(), p.pixels.begin() + long(y) * p.width, p.pixels.begin() + long(y + 1) * p.width);
      continue;
    }
    for (int x = 0; x < p.width; x += 2)
      d.push_back(uint8_t(p.at(x, y) << 4 | (x + 1 < p.width ? p.at(x + 1, y) : 0)));
  }
  return d;
}

// 6-bit VGA palette of n entries.
Bytes vga_palette(int n) {
  Bytes pal;
  for (int i = 0; i < n; ++i) pal.insert(pal.end(), {uint8_t(i * 7 % 64), uint8_t(63 - i % 64), uint8_t(i * 13 % 64)});
  return pal;
}

Bytes planar_file(const Picture& p, int planes = 4) {
  PictorWriter w{p.width, p.height, uint8_t((planes - 1) << 4 | 1)};
  return w.file(planar_data(p, planes));
}

// Raw layouts: a Viewpoint file (the width first, pixels from offset 16) and
// an "AV" file (palette at 128, pixels after it).
Bytes viewpoint_file(const Picture& p) {
  Bytes f;
  put16(f, p.width);
  put16(f, p.height);
  f.resize(16, 0);
  f.insert(f.end(), p.pixels.begin(), p.pixels.end());
  return f;
}

Bytes av_file(const Picture& p, const Bytes& palette) {
  Bytes f = {0x41, 0x56};
  f.resize(128, 0x33);
  f.insert(f.end(), palette.begin(), palette.end());
  f.insert(f.end(), p.pixels.begin(), p.pixels.end());
  return f;
}

class Pictor : public PictureView {
 protected:
  // Header and pixel phase, to the screen at (mx, my).
  int16_t show(const Bytes& file, int mx = 0, int my = 0) {
    const int16_t h = header(decode_pictor, "T.PIC", file);
    if (h < 0) return h;
    screen(picture.planar_picture != 0, mx, my);
    return decode_pictor(1, kVideoWindow, 0);
  }
  // The block reader on blocks given as the file holds them, after the
  // header of a planar picture of no rows: its pixel phase resets the reader
  // and reads nothing. Returns the bytes delivered into `out`.
  uint32_t read_from(const Bytes& blocks, uint16_t count, Bytes& out) {
    Bytes f = PictorWriter{8, 0, 0x01}.header();
    put16(f, count);
    f.insert(f.end(), blocks.begin(), blocks.end());
    release_resources(kReleaseFile);
    if (show(f) != 0) return 0;
    return read_pictor_bytes(out.data(), uint32_t(out.size()), uint32_t(out.size()));
  }
};

// ---- Header phase ---------------------------------------------------------------------------

struct HeaderCase {
  const char* name;
  Bytes file;
  int16_t result;
  int16_t width = 0, height = 0, colours = 0;
  int16_t has_palette = 0, planar = 0;
  const char* info = "";
};

class PictorHeader : public Pictor, public ::testing::WithParamInterface<HeaderCase> {};

TEST_P(PictorHeader, ReadsTheHeader) {
  const HeaderCase& hc = GetParam();
  std::snprintf(picture.info_text, kInfoTextSize, "%s", "before");
  state.use_256 = 1;
  ASSERT_EQ(header(decode_pictor, "T.PIC", hc.file), hc.result);
  if (hc.result < 0) return;
  EXPECT_EQ(state.image_width, hc.width);
  EXPECT_EQ(state.image_height, hc.height);
  EXPECT_EQ(state.colour_count, hc.colours);
  EXPECT_EQ(has_palette, hc.has_palette);
  EXPECT_EQ(picture.planar_picture, hc.planar);
  EXPECT_STREQ(picture.info_text, hc.info);
  EXPECT_NE(palette_pending, 0);
  // A planar picture alone is shown in a 16-colour mode.
  EXPECT_EQ(state.use_256, hc.planar ? 0 : 1);
  EXPECT_EQ(display.temp_16_colour, hc.planar);
}

PictorWriter with_palette(int w, int h, uint8_t info, uint16_t type, Bytes pal) {
  PictorWriter pw{w, h, info, type, std::move(pal)};
  return pw;
}

INSTANTIATE_TEST_SUITE_P(
    Files, PictorHeader,
    ::testing::Values(
        HeaderCase{"planar_ega", planar_file(pattern(9, 7, 16)), 0, 9, 7, 16, 0, 1, "Pictor EGA"},
        HeaderCase{"planar_two_planes", planar_file(pattern(9, 7, 4), 2), 0, 9, 7, 4, 0, 1, "Pictor EGA"},
        HeaderCase{"planar_with_ega_palette", with_palette(33, 2, 0x31, 3, Bytes(16, 7)).file({}), 1, 33, 2, 16, 1, 1,
                   "Pictor EGA"},
        HeaderCase{"packed_4bit_ega_palette", with_palette(5, 3, 0x04, 3, Bytes(16, 7)).file({}), 1, 5, 3, 16, 1, 0,
                   "PC Paint EGA"},
        HeaderCase{"packed_8bit_vga_palette", with_palette(320, 200, 0x08, 4, vga_palette(256)).file({}), 1, 320, 200,
                   256, 1, 0, "Pictor VGA"},
        HeaderCase{"cga_palette_passed_over", with_palette(4, 4, 0x02, 1, Bytes(5, 0x99)).file({}), 1, 4, 4, 4, 1, 0,
                   "PC Paint EGA"},
        HeaderCase{"colours_above_8_bits_capped", with_palette(4, 4, 0x18, 0, {}).file({}), 0, 4, 4, 256, 0, 1,
                   "Pictor EGA"},
        HeaderCase{"viewpoint", viewpoint_file(pattern(640, 2, 256)), 256, 640, 2, 256, 1, 0, "Viewpoint"},
        HeaderCase{"av_raw", av_file(pattern(320, 200, 256), vga_palette(256)), 256, 320, 200, 256, 1, 0, "before"},
        HeaderCase{"palette_type_0_with_data", with_palette(4, 4, 0x31, 0, Bytes(3, 1)).file({}), kFileError},
        HeaderCase{"ega_palette_too_long", with_palette(4, 4, 0x04, 3, Bytes(17, 1)).file({}), kFileError},
        HeaderCase{"vga_palette_too_long", with_palette(4, 4, 0x08, 4, Bytes(769, 1)).file({}), kFileError},
        HeaderCase{"vga_palette_cut_short", [] { auto f = with_palette(4, 4, 0x08, 4, vga_palette(256)).header(); f.resize(17 + 700); return f; }(),
                   kFileError},
        HeaderCase{"av_palette_cut_short", [] { auto f = av_file(pattern(1, 1, 2), Bytes(768, 1)); f.resize(128 + 767); return f; }(),
                   kFileError},
        HeaderCase{"short_header", Bytes{0x34, 0x12, 1, 0}, kFileError},
        HeaderCase{"other_first_word", Bytes(40, 0x77), kNotValid},
        HeaderCase{"height_beyond_a_word", [] { auto f = viewpoint_file(pattern(640, 1, 2)); f[3] = 0x80; return f; }(),
                   kSizeConflict}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Pictor, PaletteValuesAreScaledOrConverted) {
  // VGA palettes are 6-bit; EGA palettes are register values (rgbRGB).
  ASSERT_GE(header(decode_pictor, "V.PIC", with_palette(2, 2, 0x08, 4, {63, 1, 0, 32, 16, 8}).file({})), 0);
  EXPECT_EQ(pic_palette[0], 252);
  EXPECT_EQ(pic_palette[1], 4);
  EXPECT_EQ(pic_palette[3], 128);
  release_resources(kReleaseFile);
  Bytes ega(16, 0);
  ega[1] = 0x3F;  // white
  ega[2] = 0x24;  // red, both bits
  ega[3] = 0x01;  // blue, low intensity
  ASSERT_GE(header(decode_pictor, "E.PIC", with_palette(2, 2, 0x04, 3, ega).file({})), 0);
  const uint8_t want[4][3] = {{0, 0, 0}, {255, 255, 255}, {255, 0, 0}, {0, 0, 170}};
  for (int i = 0; i < 4; ++i)
    for (int c = 0; c < 3; ++c) EXPECT_EQ(pic_palette[3 * i + c], want[i][c]) << i << "," << c;
}

TEST_F(Pictor, ViewpointPaletteIsTheFixedCube) {
  ASSERT_EQ(header(decode_pictor, "C.PIC", viewpoint_file(pattern(800, 1, 256))), 256);
  EXPECT_EQ(pic_palette[0] | pic_palette[1] | pic_palette[2], 0);
  EXPECT_EQ(pic_palette[3 * 255], 252);
  EXPECT_EQ(pic_palette[3 * 255 + 1], 252);
  EXPECT_EQ(pic_palette[3 * 255 + 2], 252);
  const int r = 3, g = 6, b = 2;  // entry r + 8g + 64b
  EXPECT_EQ(pic_palette[3 * (r + 8 * g + 64 * b)], 36 * r);
  EXPECT_EQ(pic_palette[3 * (r + 8 * g + 64 * b) + 1], 36 * g);
  EXPECT_EQ(pic_palette[3 * (r + 8 * g + 64 * b) + 2], 84 * b);
}

// ---- Block reader ---------------------------------------------------------------------------

// The block reader on blocks given as the file holds them, after the header
// of a picture of no rows: its pixel phase resets the reader and reads nothing.
TEST_F(Pictor, RunWithSixteenBitCountRepeatsItsValue) {
  const Bytes b = block({0xA5, 0, 0x2C, 0x01, 0x5A, 0x11, 0xA5, 3, 0x77}, 304, 0xA5);
  Bytes out(400, 0xCC);
  ASSERT_EQ(read_from(b, 1, out), 304u);
  for (int i = 0; i < 300; ++i) ASSERT_EQ(out[size_t(i)], 0x5A) << i;
  EXPECT_EQ(out[300], 0x11);
  EXPECT_EQ(out[301], 0x77);
  EXPECT_EQ(out[303], 0x77);
}

TEST_F(Pictor, RunOfSixteenBitCountZeroRepeats65536Times) {
  // The count is counted down after each delivery, as a 16-bit word.
  const Bytes b = block({0xA5, 0, 0, 0, 0x42, 0x99}, 0, 0xA5);
  Bytes out(70000, 0xCC);
  ASSERT_EQ(read_from(b, 1, out), 65537u);
  EXPECT_EQ(out[0], 0x42);
  EXPECT_EQ(out[65535], 0x42);
  EXPECT_EQ(out[65536], 0x99);
}

TEST_F(Pictor, RunsAndHeadersCarryOnIntoTheNextBlock) {
  // A run ends exactly where its block ends; the next block has its own
  // marker, and the first block's marker is an ordinary byte there.
  Bytes blocks = block({1, 0xA5, 5, 2}, 6, 0xA5);
  const Bytes second = block({0xA5, 0x10, 3, 0x11}, 4, 0x10);
  blocks.insert(blocks.end(), second.begin(), second.end());
  Bytes out(20, 0xCC);
  ASSERT_EQ(read_from(blocks, 2, out), 10u);
  out.resize(10);
  EXPECT_EQ(out, (Bytes{1, 2, 2, 2, 2, 2, 0xA5, 0x11, 0x11, 0x11}));
}

TEST_F(Pictor, BlockCountPastTheFileEndsCleanly) {
  const Picture p = pattern(24, 10, 16);
  PictorWriter w{p.width, p.height, 0x31};
  w.count = 60000;
  w.block_bytes = 7;
  Bytes f = w.file(planar_data(p, 4));
  EXPECT_EQ(show(f, 8, 5), 0);
  EXPECT_EQ(wrong(p, 8, 5, p.width, p.height, planar_pixel), 0);
  // Cut inside a block, inside a run, inside a header: every one ends.
  for (size_t cut : {f.size() - 1, f.size() - 3, size_t(17 + 2 + 3), size_t(17 + 2 + 5 + 2)}) {
    SCOPED_TRACE(cut);
    release_resources(kReleaseFile);
    Bytes g(f.begin(), f.begin() + long(cut));
    EXPECT_EQ(show(g), 0);
  }
}

TEST_F(Pictor, RowsAfterTheBlockCountRunsOutAreNotDrawn) {
  // Three blocks of two rows each, but a count of 1. The counter starts one
  // above the count and a row is read while it is not negative: rows 5 to 1
  // (bottom-up) are read, the row that reaches the third block's header
  // included; row 0 is not.
  const Picture p = pattern(8, 6, 2);
  PictorWriter w{8, 6, 0x01};
  w.count = 1;
  w.block_bytes = 2;
  EXPECT_EQ(show(w.file(planar_data(p, 1))), 0);
  for (int y = 1; y < 6; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(planar_pixel(x, y), p.at(x, y)) << x << "," << y;
  for (int x = 0; x < 8; ++x) EXPECT_EQ(planar_pixel(x, 0), 0) << x;
}

// ---- Pixel phase ---------------------------------------------------------------------------

TEST_F(Pictor, PlanarPictureIsDrawnIntoThePlanesBottomUp) {
  for (const auto& [w, h] : std::vector<std::pair<int, int>>{{37, 21}, {64, 3}, {1, 1}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    const Picture p = pattern(w, h, 16);
    release_resources(kReleaseFile);
    ASSERT_EQ(show(planar_file(p), 64, 30), 0);
    EXPECT_EQ(wrong(p, 64, 30, w, h, planar_pixel), 0);
    // Nothing above or beside it.
    EXPECT_EQ(planar_pixel(63, 30), 0);
    EXPECT_EQ(planar_pixel(64, 29), 0);
  }
}

TEST_F(Pictor, PlanarPictureWiderThanTheScreenIsClippedAtTheLine) {
  const Picture p = pattern(700, 4, 16);
  ASSERT_EQ(show(planar_file(p)), 0);
  EXPECT_EQ(wrong(p, 0, 0, 640, 4, planar_pixel), 0);
  // The next line starts with the picture's next row, not its right edge.
  Picture band{640, 4, {}};
  for (int y = 0; y < 4; ++y) band.pixels.insert(band.pixels.end(), p.pixels.begin() + y * 700, p.pixels.begin() + y * 700 + 640);
  EXPECT_EQ(wrong(band, 0, 0, 640, 4, planar_pixel), 0);
}

TEST_F(Pictor, PackedFourBitRowsOfOddWidth) {
  const Picture p = pattern(5, 9, 16);
  PictorWriter w{5, 9, 0x04, 4, vga_palette(16)};
  w.block_bytes = 4;  // rows straddle blocks
  ASSERT_EQ(show(w.file(packed_data(p, true)), 100, 50), 0);
  EXPECT_EQ(wrong(p, 100, 50, 5, 9, byte_pixel), 0);
}

TEST_F(Pictor, PackedEightBitRows) {
  const Picture p = pattern(300, 150, 256);
  PictorWriter w{300, 150, 0x08, 4, vga_palette(256)};
  ASSERT_EQ(show(w.file(packed_data(p, false)), 10, 20), 0);
  EXPECT_EQ(wrong(p, 10, 20, 300, 150, byte_pixel), 0);
}

TEST_F(Pictor, RawLayoutsFromTheTop) {
  const Picture v = pattern(640, 30, 256);
  ASSERT_EQ(show(viewpoint_file(v)), 0);
  EXPECT_EQ(wrong(v, 0, 0, 320, 30, byte_pixel), 0);
  release_resources(kReleaseFile);
  const Picture a = pattern(320, 200, 256);
  ASSERT_EQ(show(av_file(a, vga_palette(256))), 0);
  EXPECT_EQ(wrong(a, 0, 0, 320, 200, byte_pixel), 0);
}

TEST_F(Pictor, EscapeStopsAndOtherKeysAreReturned) {
  const Picture p = pattern(16, 40, 16);
  mach::kbd_push(0x1E61);  // 'a'
  EXPECT_EQ(show(planar_file(p)), 'A');
  EXPECT_EQ(wrong(p, 0, 0, 16, 40, planar_pixel), 0);
  release_resources(kReleaseFile);
  mach::kbd_push(0x011B);
  EXPECT_EQ(show(planar_file(p)), 27);
}

TEST_F(Pictor, PlanarPictureIntoMemoryThroughThePlaneBits) {
  const Picture p = pattern(29, 11, 16);
  ASSERT_GE(header(decode_pictor, "M.PIC", planar_file(p)), 0);
  screen(true, 40, 40);  // margins do not reach the memory image
  const uint16_t segment = dos_alloc(uint16_t((29 * 11 + 16) / 16 + 1));
  ASSERT_NE(segment, 0);
  far_set(segment, 0, 0xEE, 29 * 11);
  state.decode_to_memory = 1;
  EXPECT_EQ(decode_pictor(1, segment, 1), 0);
  state.decode_to_memory = 0;
  EXPECT_EQ(wrong(p, 0, 0, 29, 11, [segment](int x, int y) { return image_byte(segment, uint32_t(y) * 29 + x); }), 0);
  dos_free(segment);
}

// ---- The viewing flow -------------------------------------------------------------------------

TEST_F(Pictor, PlanarPictureForcesASixteenColourMode) {
  const Picture p = pattern(100, 60, 16);
  write("EGA.PIC", planar_file(p));
  ASSERT_EQ(state.use_256, 1);
  ASSERT_EQ(view_file("EGA.PIC", kStageShow, 0), 0);
  EXPECT_EQ(mach::video_mode(), 0x12);
  // Centred: 270 lowered to a multiple of 8.
  EXPECT_EQ(state.margin_x, 264);
  EXPECT_EQ(state.margin_y, 210);
  EXPECT_EQ(wrong(p, 264, 210, 100, 60, planar_pixel), 0);
}

TEST_F(Pictor, PlanarPictureIsRefusedOnAPackedSixteenColourMode) {
  // A 16-colour mode of one plane, as a Super VGA configuration may hold.
  ModeEntry& e = config_block.modes_16[state.mode16_index];
  const ModeEntry kept = e;
  e.reg_ax = 0x4F02;
  e.reg_bx = 0x104;
  e.width = 1024;
  e.height = 768;
  e.plane_count = 1;
  e.bytes_per_line = 512;
  state.use_256 = 0;
  write("EGA.PIC", planar_file(pattern(16, 16, 16)));
  const int16_t result = view_file("EGA.PIC", kStageShow, 0);
  e = kept;
  EXPECT_EQ(result, kNotSupported);
  EXPECT_EQ(mach::video_mode(), 3);  // refused before the mode is set
  // Refused too while such a mode is the one applied last.
  display.packed_16 = 1;
  EXPECT_EQ(view_file("EGA.PIC", kStageShow, 0), kNotSupported);
}

TEST_F(Pictor, MemoryPathMatchesTheDirectDecode) {
  struct Case {
    const char* name;
    Bytes file;
  };
  const Picture small = pattern(50, 40, 16), large = pattern(700, 500, 16);
  const Picture small8 = pattern(200, 100, 256), large8 = pattern(700, 520, 256);
  const std::vector<Case> cases = {
      {"PSMALL.PIC", planar_file(small)},
      {"PLARGE.PIC", planar_file(large)},
      {"NSMALL.PIC", PictorWriter{50, 40, 0x04, 4, vga_palette(16)}.file(packed_data(small, true))},
      {"NLARGE.PIC", PictorWriter{700, 500, 0x04, 4, vga_palette(16)}.file(packed_data(large, true))},
      {"BSMALL.PIC", PictorWriter{200, 100, 0x08, 4, vga_palette(256)}.file(packed_data(small8, false))},
      {"BLARGE.PIC", PictorWriter{700, 520, 0x08, 4, vga_palette(256)}.file(packed_data(large8, false))},
      {"VIEW.PIC", viewpoint_file(pattern(800, 600, 256))},
      {"AV.PIC", av_file(pattern(320, 200, 256), vga_palette(256))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write(c.name, c.file);
    direct_and_preloaded(c.name);
  }
}

}  // namespace

namespace {

using namespace picview;

// An EGA palette register value (rgbRGB) as the screen shows it.
std::array<uint8_t, 3> ega_rgb(uint8_t v) {
  const auto level = [v](int primary, int secondary) {
    return uint8_t(85 * (2 * ((v >> primary) & 1) + ((v >> secondary) & 1)));
  };
  return {level(2, 5), level(1, 4), level(0, 3)};
}

// A 1024 x 768 planar mode holds 96 KB a plane: lines below 512 are reached
// through the second bank; rows are written bottom-up, so the bank goes back.
TEST_F(Pictor, PlanarPictureAcrossTheBanksOf1024x768) {
  const Picture p = pattern(1000, 760, 16);
  Bytes regs;
  for (int i = 0; i < 16; ++i) regs.push_back(uint8_t(63 - (i < 8 ? i : i + 48)));
  write("BIG.PIC", PictorWriter(1000, 760, 0x31, 3, regs).file(planar_data(p, 4)));
  state.mode16_index = 3;
  ASSERT_EQ(view_file("BIG.PIC", kStageShow, 0), 0);
  ASSERT_EQ(state.screen_width, 1024);
  ASSERT_EQ(state.margin_x, 8);
  ASSERT_EQ(state.margin_y, 4);
  const mach::Frame f = capture();
  ASSERT_EQ(f.width, 1024);
  int bad = 0;
  for (int y = 0; y < 760; ++y)
    for (int x = 0; x < 1000; ++x) {
      const auto want = ega_rgb(regs[p.at(x, y)]);
      if (std::memcmp(rgb_at(f, 8 + x, 4 + y), want.data(), 3) != 0) ++bad;
    }
  EXPECT_EQ(bad, 0);
}

}  // namespace
