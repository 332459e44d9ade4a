// The GIF decoder on files built here byte by byte: the header phase's fields,
// and the pixel phase drawing into a 320 x 200 256-colour screen (mode 13h,
// display memory read back at A000).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "state/state.h"
#include "decode/decoder.h"
#include "decode/screen_320x200.h"
#include "decode/gif.h"
#include "decode/lzw.h"
#include "decode/lzw_codes.h"
#include "display/display.h"
#include "display/mode_choice.h"
#include "display/row_output.h"
#include "unit/fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Writes v little-endian, low byte first: 320 (140h) becomes 40h, 01h.
void put16(Bytes& b, int v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}

// A GIF file assembled block by block.
struct GifBuilder {
  Bytes b;
  // Builds the 13-byte screen descriptor. The packed byte is 80h plus (global_bits - 1), so 8 bits
  // gives 87h and a 256-entry map. With global_bits 0 the packed byte is 0 and no map follows.
  GifBuilder(const char* version, int width, int height, int global_bits, uint8_t background = 0) {
    b.insert(b.end(), {'G', 'I', 'F'});
    b.insert(b.end(), version, version + 3);
    put16(b, width);
    put16(b, height);
    b.push_back(global_bits ? uint8_t(0x80 | (global_bits - 1)) : 0);
    b.push_back(background);
    b.push_back(0);
    // Entry i is (i, 2i, 255 - i); ReadsTheScreenDescriptor checks this on the last entry, e.g.
    // entry 15 of a 4-bit map is 15, 30, 240.
    for (int i = 0; global_bits && i < (1 << global_bits); ++i) b.insert(b.end(), {uint8_t(i), uint8_t(2 * i), uint8_t(255 - i)});
  }
  // Graphic control extension 21h F9h with block size 4. In flags, bit 0 turns on the transparent
  // index and bits 2 to 4 hold the disposal (the tests pass 2 << 2 for disposal 2). A 0 block
  // terminator ends it.
  GifBuilder& control(uint8_t flags, int delay, uint8_t transparent) {
    b.insert(b.end(), {0x21, 0xF9, 4, flags});
    put16(b, delay);
    b.insert(b.end(), {transparent, 0});
    return *this;
  }
  // Image descriptor 2Ch. The packed byte carries 40h for interlace and 80h plus (local_bits - 1)
  // for a local map of (200, i, i) entries. The LZW minimum code size follows, then the pixels
  // encoded at that size by the lzwtest helpers.
  GifBuilder& image(int left, int top, int width, int height, const Bytes& pixels, int code_size,
                    bool interlaced = false, int local_bits = 0) {
    b.push_back(0x2C);
    put16(b, left);
    put16(b, top);
    put16(b, width);
    put16(b, height);
    b.push_back(uint8_t((interlaced ? 0x40 : 0) | (local_bits ? 0x80 | (local_bits - 1) : 0)));
    for (int i = 0; local_bits && i < (1 << local_bits); ++i) b.insert(b.end(), {uint8_t(200), uint8_t(i), uint8_t(i)});
    b.push_back(uint8_t(code_size));
    const Bytes data = lzwtest::sub_blocks(lzwtest::encode(pixels, code_size));
    b.insert(b.end(), data.begin(), data.end());
    return *this;
  }
  // Appends hand-made bytes unchanged, for blocks the builder cannot express: odd code sizes, a
  // wrong extension size or plain text.
  GifBuilder& raw(const Bytes& bytes) {
    b.insert(b.end(), bytes.begin(), bytes.end());
    return *this;
  }
  // Comment extension 21h FEh. Each string becomes one sub-block led by its length, so a string
  // must stay under 256 bytes or the uint8_t cast cuts the count. A 0 ends the extension.
  GifBuilder& comment(const std::vector<std::string>& blocks) {
    b.insert(b.end(), {0x21, 0xFE});
    for (const auto& s : blocks) {
      b.push_back(uint8_t(s.size()));
      b.insert(b.end(), s.begin(), s.end());
    }
    b.push_back(0);
    return *this;
  }
  // Returns a copy with the 3Bh trailer, so the builder itself stays open for more blocks.
  Bytes done() {
    Bytes out = b;
    out.push_back(0x3B);
    return out;
  }
};

class GifTest : public ProgramTest {
 protected:
  // Handed to the decoder through work_buffers.lzw in SetUp. TearDown clears that pointer again
  // because this vector dies with the fixture.
  Bytes lzw = Bytes(kLzwBlockSize);
  Bytes read_buffer = Bytes(2048);

  void SetUp() override {
    ProgramTest::SetUp();
    work_buffers.lzw = lzw.data();
    picture = PictureFields{};
  }
  void TearDown() override {
    release_resources(kReleaseFile | kReleaseAux);
    work_buffers.lzw = nullptr;
    ProgramTest::TearDown();
  }

  // Header phase only: writes the file, opens it and runs decode_gif with phase 0. The cases below
  // expect 1 with a global map, 0 without, and negative codes for broken files.
  int16_t header(const Bytes& file, const char* name = "T.GIF") {
    touch(name, std::string(file.begin(), file.end()));
    work_buffers.picture_file = open_file(name, 0);
    EXPECT_NE(work_buffers.picture_file, 0);
    return decode_gif(0, 0, 0);
  }

  // Mode 13h with an identity remap, the picture at the top left.
  void screen_320x200() {
    set_screen_320x200();
    // 0xEEh marks pixels the decoder never touched, so the tests can tell drawn pixels from
    // untouched ones.
    far_set(kVideoWindow, 0, 0xEE, 320 * 200);  // a fill no picture uses
    // The program's own 8 x 16 font rather than the BIOS font of mode 13h.
    state.char_height = 16;
    display.text_font = kBuiltinFont;
  }

  // Runs the header phase and stops on a negative result. Only then does it prepare the screen and
  // the read buffer and run phase 1 into kVideoWindow.
  int16_t show(const Bytes& file) {
    const int16_t h = header(file);
    if (h < 0) return h;
    screen_320x200();
    reader.read_buffer = read_buffer.data();
    reader.read_buffer_size = uint16_t(read_buffer.size());
    return decode_gif(1, kVideoWindow, 0);
  }

  // Mode 13h rows are 320 bytes, so (100, 50) is offset 16100. The largest offset, 63999, fits in
  // uint16_t.
  static uint8_t pixel(int x, int y) { return far_peek(kVideoWindow, uint16_t(y * 320 + x)); }
};

// Value (x*3 + y*7) mod colours; with 16 colours, (2, 1) gives 13.
Bytes gradient(int w, int h, int colours) {
  Bytes p(size_t(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) p[size_t(y) * w + x] = uint8_t((x * 3 + y * 7) % colours);
  return p;
}

// ---- Header phase -------------------------------------------------------------------------

struct HeaderCase {
  // Cases with a negative result set only name, file and result; the remaining fields keep these
  // defaults and are not checked.
  const char* name;
  Bytes file;
  int16_t result;
  int16_t width = 0, height = 0, colours = 0;
  int16_t has_palette = 0;
  int16_t mac_header = 0;
  const char* info = "";
};

// 128 bytes of 11h before the signature; the case using it expects mac_header 1.
Bytes with_prefix(Bytes file) {
  file.insert(file.begin(), 128, 0x11);
  return file;
}

class GifHeader : public GifTest, public ::testing::WithParamInterface<HeaderCase> {};

TEST_P(GifHeader, ReadsTheScreenDescriptor) {
  const HeaderCase& hc = GetParam();
  // A name containing "fra" opens as T.FRA; that case expects the same fields a .GIF would give.
  ASSERT_EQ(header(hc.file, std::string(hc.name).find("fra") != std::string::npos ? "T.FRA" : "T.GIF"), hc.result);
  if (hc.result < 0) return;
  EXPECT_EQ(state.image_width, hc.width);
  EXPECT_EQ(state.image_height, hc.height);
  EXPECT_EQ(state.colour_count, hc.colours);
  EXPECT_EQ(has_palette, hc.has_palette);
  EXPECT_EQ(picture.mac_header, hc.mac_header);
  EXPECT_STREQ(picture.info_text, hc.info);
  if (hc.has_palette) {
    const int last = hc.colours - 1;
    EXPECT_EQ(pic_palette[3 * last], uint8_t(last));
    EXPECT_EQ(pic_palette[3 * last + 2], uint8_t(255 - last));
  }
}

// short_global_map keeps the 13-byte header and 100 of the 768 map bytes. screen_wider_than_a_word
// sets the width's high byte to 90h, making the width 9001h = 36865, beyond int16_t. Each case's
// name becomes its test's name.
INSTANTIATE_TEST_SUITE_P(
    Files, GifHeader,
    ::testing::Values(
        HeaderCase{"gif87a", GifBuilder("87a", 320, 200, 8).done(), 1, 320, 200, 256, 1, 0,
                   "GIF87a file with a global color map"},
        HeaderCase{"gif89a_16", GifBuilder("89a", 640, 480, 4).done(), 1, 640, 480, 16, 1, 0,
                   "GIF89a file with a global color map"},
        HeaderCase{"no_global_map", GifBuilder("89a", 10, 20, 0).done(), 0, 10, 20, 2, 0, 0,
                   "GIF89a file with no global color map"},
        HeaderCase{"fra_file", GifBuilder("87a", 33, 44, 1).done(), 1, 33, 44, 2, 1, 0,
                   "GIF87a file with a global color map"},
        HeaderCase{"prefix_128", with_prefix(GifBuilder("89a", 100, 50, 2).done()), 1, 100, 50, 4, 1, 1,
                   "GIF89a file with a global color map"},
        HeaderCase{"bad_signature", Bytes(200, 'x'), kNotValid},
        HeaderCase{"bad_version", [] { auto f = GifBuilder("88a", 1, 1, 1).done(); return f; }(), kNotValid},
        HeaderCase{"short_header", Bytes{'G', 'I', 'F', '8', '9', 'a', 1}, kFileError},
        HeaderCase{"short_global_map", [] { auto f = GifBuilder("89a", 4, 4, 8).done(); f.resize(13 + 100); return f; }(),
                   kFileError},
        HeaderCase{"screen_wider_than_a_word", [] { auto f = GifBuilder("89a", 1, 1, 1).done(); f[7] = 0x90; return f; }(),
                   kSizeConflict}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Pixel phase --------------------------------------------------------------------------

TEST_F(GifTest, ImagesAreDrawnAtTheirPlaces) {
  const Bytes a = gradient(20, 10, 16), b = gradient(7, 5, 16);
  // A 20 x 10 image at (0, 0) and a 7 x 5 image at (100, 50). The pixels just right of each, (20,
  // 0) and (107, 50), must stay EEh.
  ASSERT_EQ(show(GifBuilder("87a", 320, 200, 4).image(0, 0, 20, 10, a, 4).image(100, 50, 7, 5, b, 4).done()), 0);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 20; ++x) ASSERT_EQ(pixel(x, y), a[size_t(y) * 20 + x]) << x << "," << y;
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x) ASSERT_EQ(pixel(100 + x, 50 + y), b[size_t(y) * 7 + x]);
  EXPECT_EQ(pixel(20, 0), 0xEE);
  EXPECT_EQ(pixel(107, 50), 0xEE);
}

TEST_F(GifTest, InterlacedImageLandsInPictureOrder) {
  // The stream's rows come in pass order; the screen must show them in place.
  const int w = 9, h = 13;
  const Bytes want = gradient(w, h, 256);
  // Interlaced row order for 13 rows: every 8th row from 0 (0, 8), then every 8th from 4 (4, 12),
  // then every 4th from 2 (2, 6, 10), then the odd rows.
  const int order[] = {0, 8, 4, 12, 2, 6, 10, 1, 3, 5, 7, 9, 11};
  Bytes stream;
  for (int r : order) stream.insert(stream.end(), want.begin() + r * w, want.begin() + (r + 1) * w);
  ASSERT_EQ(show(GifBuilder("87a", 320, 200, 8).image(3, 4, w, h, stream, 8, true).done()), 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) ASSERT_EQ(pixel(3 + x, 4 + y), want[size_t(y) * w + x]) << x << "," << y;
}

TEST_F(GifTest, ImageSpillingPastTheLogicalScreenIsCut) {
  // Logical screen 16 x 8; the image is 30 x 12 at (10, 4).
  ASSERT_EQ(show(GifBuilder("87a", 16, 8, 4).image(10, 4, 30, 12, gradient(30, 12, 16), 4).done()), 0);
  EXPECT_NE(pixel(15, 7), 0xEE);
  EXPECT_EQ(pixel(16, 4), 0xEE);
  EXPECT_EQ(pixel(10, 8), 0xEE);
}

TEST_F(GifTest, CommentsOfSeveralBlocksAreStoredEndToEnd) {
  const auto file = GifBuilder("89a", 8, 8, 1)
                        .comment({"Hello, ", "world"})
                        .image(0, 0, 2, 2, {1, 0, 0, 1}, 2)
                        .comment({"!", std::string(200, 'x')})
                        .done();
  ASSERT_EQ(show(file), 0);
  ASSERT_NE(work_buffers.aux, nullptr);
  // Read as a C string, so the stored text must end in a 0. The blocks of both comment extensions
  // are joined with no separator.
  const std::string stored(reinterpret_cast<const char*>(work_buffers.aux));
  EXPECT_EQ(stored, "Hello, world!" + std::string(200, 'x'));
}

TEST_F(GifTest, CommentStoreNeverPassesItsSize) {
  GifBuilder g("89a", 8, 8, 1);
  // Twenty blocks of 250 letters 'a' to 't'. Sixteen would be 4000 bytes plus the terminating 0,
  // so only 'a' to 'o' fit.
  for (int i = 0; i < 20; ++i) g.comment({std::string(250, char('a' + i))});
  ASSERT_EQ(show(g.done()), 0);
  const std::string stored(reinterpret_cast<const char*>(work_buffers.aux));
  EXPECT_EQ(stored.size(), 15u * 250);  // a 16th block would need 4001 bytes
  EXPECT_EQ(stored.back(), 'a' + 14);
}

TEST_F(GifTest, BadCodeGivesTheBadCodeResult) {
  lzwtest::CodeWriter w(2);
  // With a 2-bit minimum code size, 4 is clear and 6 the first free code, so 7 is not yet defined.
  // The descriptor below is 4 x 1 at (0, 0) with code size 2.
  for (int c : {4, 1, 7}) w.put(c);
  Bytes data = lzwtest::sub_blocks(w.bytes());
  Bytes img = {0x2C, 0, 0, 0, 0, 4, 0, 1, 0, 0, 2};
  img.insert(img.end(), data.begin(), data.end());
  EXPECT_LT(show(GifBuilder("87a", 8, 8, 1).raw(img).done()), -8);
}

TEST_F(GifTest, CodeSizeOutsideTwoToNine) {
  for (uint8_t size : {1, 10, 0xFF}) {
    // Descriptor 4 x 1 at (0, 0), then the bad code size, a 2-byte data sub-block and its
    // terminator.
    Bytes img = {0x2C, 0, 0, 0, 0, 4, 0, 1, 0, 0, size, 2, 0x00, 0x00, 0};
    EXPECT_EQ(show(GifBuilder("87a", 8, 8, 1).raw(img).done()), kBadCode) << int(size);
    // Closes the picture file so the next show can open its own.
    release_resources(kReleaseFile);
  }
}

TEST_F(GifTest, GraphicControlOfTheWrongSize) {
  // Block size 5 where the extension is 4 bytes.
  const Bytes gce = {0x21, 0xF9, 5, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(show(GifBuilder("89a", 8, 8, 1).raw(gce).done()), kFileError);
}

TEST_F(GifTest, TruncatedFilesEndCleanly) {
  const auto full = GifBuilder("89a", 64, 64, 8).control(0, 0, 0).image(0, 0, 64, 64, gradient(64, 64, 256), 8).done();
  // 13 + 768 bytes is header plus map. Three more lands inside the 8-byte control extension; nine
  // more is one byte into the image descriptor. The last two cuts fall inside the pixel data.
  for (size_t cut : {size_t(13 + 768 + 3), size_t(13 + 768 + 9), full.size() / 2, full.size() - 3}) {
    Bytes part(full.begin(), full.begin() + long(cut));
    EXPECT_EQ(show(part), 0) << cut;
    release_resources(kReleaseFile | kReleaseAux);
  }
}

TEST_F(GifTest, DisposalTwoFillsWithTheBackground) {
  // Background index 5; flags 8 select disposal 2, so the 4 x 4 area at (2, 2) ends filled with 5
  // rather than 9, and (6, 6) outside it stays EEh.
  const auto file = GifBuilder("89a", 32, 32, 4, 5)
                        .control(2 << 2, 0, 0)
                        .image(2, 2, 4, 4, Bytes(16, 9), 4)
                        .done();
  ASSERT_EQ(show(file), 0);
  EXPECT_EQ(pixel(2, 2), 5);
  EXPECT_EQ(pixel(5, 5), 5);
  EXPECT_EQ(pixel(6, 6), 0xEE);
}

TEST_F(GifTest, TransparentPixelsLeaveTheScreen) {
  // The second image marks index 3 transparent, so its 3s leave the first image's 1s: the row
  // reads 1, 2, 1, 2.
  const auto file = GifBuilder("89a", 32, 32, 4)
                        .image(0, 0, 4, 1, {1, 1, 1, 1}, 4)
                        .control(1, 0, 3)
                        .image(0, 0, 4, 1, {3, 2, 3, 2}, 4)
                        .done();
  ASSERT_EQ(show(file), 0);
  EXPECT_EQ(pixel(0, 0), 1);
  EXPECT_EQ(pixel(1, 0), 2);
  EXPECT_EQ(pixel(2, 0), 1);
}

TEST_F(GifTest, PlainTextIsDrawnWithTheFont) {
  // One cell of 8 x 16 for "A" at (40, 20), foreground 7 on background 1.
  Bytes text = {0x21, 0x01, 12};
  put16(text, 40);
  put16(text, 20);
  put16(text, 8);
  put16(text, 16);
  text.insert(text.end(), {8, 16, 7, 1, 1, 'A', 0});
  ASSERT_EQ(show(GifBuilder("89a", 320, 200, 4).raw(text).done()), 0);
  const uint8_t* glyph = program_font() + 16 * 'A';
  int set = 0;
  for (int row = 0; row < 16; ++row)
    for (int x = 0; x < 8; ++x) {
      // Each glyph row is one byte, bit 80h the leftmost pixel.
      const bool on = glyph[row] & (0x80 >> x);
      set += on;
      ASSERT_EQ(pixel(40 + x, 20 + row), on ? 7 : 1) << x << "," << row;
    }
  // More than 20 set bits shows the cell was drawn from a real glyph; (48, 20) lies just right of
  // the single cell.
  EXPECT_GT(set, 20);
  EXPECT_EQ(pixel(48, 20), 0xEE);
}
}  // namespace
