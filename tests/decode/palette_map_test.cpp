// Palette preparation: the first call of a picture, local colour maps, the
// EGA register colours, the background swap and the text colours.
#include "decode/palette_map.h"

#include <array>
#include <cstring>
#include <vector>

#include "state/results.h"
#include "decode/reduce.h"
#include "display/boxes.h"
#include "unit/fixture.h"

namespace {

using Rgb = std::array<uint8_t, 3>;
using Bytes = std::vector<uint8_t>;

// Tests drive palette preparation through shared global state (state, palette_map, pic_palette,
// dac_palette, ega_palette, remap_table, remap_saved), so each case must start from SetUp; loops
// over cases call SetUp() again for that reason.
class PaletteMapTest : public ProgramTest {
 protected:
  // Every test starts as the first palette call of a new picture (display_pending 1) on a display
  // with a DAC; the local-map tests clear display_pending themselves to make later calls.
  void SetUp() override {
    ProgramTest::SetUp();
    reset_palette_map();
    state.display_pending = 1;
    state.has_dac = 1;
  }

  // A 256-colour or a 16-colour display.
  void display_256(bool on) { state.use_256 = on ? 1 : 0; }

  // Entries are packed RGB triples, entry i at bytes 3i to 3i + 2.
  static void put(uint8_t* palette, int i, Rgb c) { std::memcpy(palette + 3 * i, c.data(), 3); }
  static Rgb at(const uint8_t* palette, int i) {
    return {palette[3 * i], palette[3 * i + 1], palette[3 * i + 2]};
  }

  // A palette of `count` distinct colours, none of them black, so that
  // entry 0 differs from every other entry.
  static void fill_distinct(uint8_t* palette, int count) {
    // Entry i is (i, 255 - i, 7i mod 256): the green byte alone keeps all 256 entries apart, e.g.
    // entry 2 is (2, 253, 14).
    for (int i = 0; i < count; ++i) put(palette, i, {uint8_t(i), uint8_t(255 - i), uint8_t(i * 7)});
  }

  static std::vector<uint8_t> copy(const uint8_t* p, int bytes) { return {p, p + bytes}; }
};

// ---- nearest_ega and ega_palette_to_rgb --------------------------------------

TEST_F(PaletteMapTest, NearestEgaBinsEachComponent) {
  struct Case {
    Rgb colour;
    uint8_t ega;
  };
  // The cases bin each component at 64, 128 and 192: 64-127 sets only the low bit, 128-191 only
  // the high bit, 192 and up both; red's bits are 32 and 4, green's 16 and 2, blue's 8 and 1. So
  // (64, 128, 200) is 32 + 2 + 9 = 43.
  const Case cases[] = {
      {{0, 0, 0}, 0},      {{63, 63, 63}, 0},    {{64, 0, 0}, 32},      {{127, 0, 0}, 32},
      {{128, 0, 0}, 4},    {{191, 0, 0}, 4},     {{192, 0, 0}, 36},     {{0, 64, 0}, 16},
      {{0, 128, 0}, 2},    {{0, 255, 0}, 18},    {{0, 0, 64}, 8},       {{0, 0, 128}, 1},
      {{0, 0, 200}, 9},    {{64, 128, 200}, 43}, {{255, 255, 255}, 63}, {{170, 85, 0}, 20},
      {{85, 255, 85}, 58},
  };
  for (const Case& c : cases)
    EXPECT_EQ(nearest_ega(c.colour.data()), c.ega)
        << int(c.colour[0]) << "," << int(c.colour[1]) << "," << int(c.colour[2]);
}

TEST_F(PaletteMapTest, EgaRegisterColoursRoundTrip) {
  // Every register value gives levels 0, 85, 170, 255 that bin back to it.
  for (int base = 0; base < 64; base += 16) {
    // Bases 0, 16, 32 and 48 cover all 64 register values in four rounds of 16.
    for (int i = 0; i < 16; ++i) ega_palette[i] = uint8_t(base + i);
    uint8_t rgb[48];
    ega_palette_to_rgb(rgb);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(nearest_ega(rgb + 3 * i), base + i) << base + i;
  }
}

// ---- First call: 256-colour displays ---------------------------------------------

TEST_F(PaletteMapTest, OwnColoursOnA256ColourDisplay) {
  struct Case {
    int16_t file_type;
    int16_t count;
    int16_t used;
  };
  // A PCX picture keeps all 256 entries on a 256-colour display even with 16 declared, so its used
  // count is 256 where a GIF gives its own count.
  const Case cases[] = {
      {kGif, 2, 2}, {kGif, 16, 16}, {kGif, 256, 256}, {kPcx, 16, 256}, {kPcx, 256, 256},
  };
  for (const Case& c : cases) {
    SetUp();
    display_256(true);
    state.file_type = c.file_type;
    state.colour_count = c.count;
    fill_distinct(pic_palette, 256);
    const auto original = copy(pic_palette, 768);
    // The 0xEE fill shows map_palette writes the identity table itself rather than leaving earlier
    // contents.
    std::memset(remap_table, 0xEE, 256);

    EXPECT_EQ(map_palette(pic_palette, c.count, kOwnColours), c.used)
        << c.file_type << " " << c.count;
    EXPECT_EQ(palette_map.palette_used, c.used);
    EXPECT_EQ(palette_map.cube_palette, 0);
    EXPECT_EQ(copy(pic_palette, 3 * c.used),
              std::vector<uint8_t>(original.begin(), original.begin() + 3 * c.used));
    EXPECT_EQ(copy(palette_map.prepared_palette, 3 * c.used), copy(pic_palette, 3 * c.used));
    for (int i = 0; i < 256; ++i) ASSERT_EQ(remap_table[i], i);
    EXPECT_EQ(std::memcmp(remap_saved, remap_table, 256), 0);
  }
}

TEST_F(PaletteMapTest, NoColoursGiveBlackAndWhiteOrTheCube) {
  display_256(true);
  state.file_type = kPcx;

  state.colour_count = 2;
  EXPECT_EQ(map_palette(pic_palette, 2, kNoColours), 0);
  EXPECT_EQ(at(pic_palette, 0), (Rgb{0, 0, 0}));
  EXPECT_EQ(at(pic_palette, 1), (Rgb{255, 255, 255}));
  EXPECT_EQ(palette_map.cube_palette, 0);
  EXPECT_EQ(state.text_colour, 1);

  // With 256 colours the palette becomes a 6 x 6 x 6 cube of levels 21, 63, 105, 147, 189, 231,
  // indexed 36r + 6g + b; entry 215 is the top level in all three.
  state.colour_count = 256;
  EXPECT_EQ(map_palette(pic_palette, 256, kNoColours), 216);
  EXPECT_EQ(palette_map.cube_palette, 1);
  EXPECT_EQ(at(pic_palette, 0), (Rgb{21, 21, 21}));
  EXPECT_EQ(at(pic_palette, 1), (Rgb{21, 21, 63}));  // blue runs fastest
  EXPECT_EQ(at(pic_palette, 6), (Rgb{21, 63, 21}));
  EXPECT_EQ(at(pic_palette, 36), (Rgb{63, 21, 21}));
  EXPECT_EQ(at(pic_palette, 215), (Rgb{231, 231, 231}));

  // With 8 colours the cube is cut after entry 7, which is g 1 and b 1: (21, 63, 63).
  state.colour_count = 8;
  EXPECT_EQ(map_palette(pic_palette, 8, kNoColours), 8);  // the cube stops after count entries
  EXPECT_EQ(at(pic_palette, 7), (Rgb{21, 63, 63}));
}

// A merge call for a two-colour TGA fills pic_palette from the two prepared entries, not from the
// picture.
TEST_F(PaletteMapTest, KeepingTheScreenPaletteWithTwoColoursPreparesNothing) {
  display_256(true);
  state.file_type = kTga;
  state.colour_count = 2;
  put(palette_map.prepared_palette, 0, {1, 2, 3});
  put(palette_map.prepared_palette, 1, {4, 5, 6});
  map_palette(pic_palette, 2, kMergeColours);
  EXPECT_EQ(at(pic_palette, 0), (Rgb{1, 2, 3}));
  EXPECT_EQ(at(pic_palette, 1), (Rgb{4, 5, 6}));
}

// ---- First call: 16-colour displays ----------------------------------------------

TEST_F(PaletteMapTest, SixteenColoursOnA16ColourDisplaySetTheRegisters) {
  display_256(false);
  state.file_type = kPcx;
  state.colour_count = 16;
  fill_distinct(pic_palette, 16);
  put(pic_palette, 3, {64, 128, 200});
  const auto original = copy(pic_palette, 48);

  // Sixteen colours on a 16-colour display leave the palette as it is and set each register to
  // nearest_ega of its entry, so entry 3, changed to (64, 128, 200), gets 43.
  EXPECT_EQ(map_palette(pic_palette, 16, kOwnColours), 16);
  EXPECT_EQ(copy(pic_palette, 48), original);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(ega_palette[i], nearest_ega(original.data() + 3 * i)) << i;
  EXPECT_EQ(ega_palette[3], 43);
}

TEST_F(PaletteMapTest, NoColoursOnA16ColourDisplayGetTheStandardEgaPalette) {
  display_256(false);
  state.file_type = kPcx;
  state.colour_count = 16;
  EXPECT_EQ(map_palette(pic_palette, 16, kNoColours), 16);
  EXPECT_EQ(palette_map.cube_palette, 1);
  // The standard registers are 0-7 and 56-63, whose RGB levels are 0, 85, 170 and 255, as the
  // sampled entries show.
  const uint8_t registers[16] = {0, 1, 2, 3, 4, 5, 6, 7, 56, 57, 58, 59, 60, 61, 62, 63};
  EXPECT_EQ(std::memcmp(ega_palette, registers, 16), 0);
  EXPECT_EQ(at(pic_palette, 1), (Rgb{0, 0, 170}));
  EXPECT_EQ(at(pic_palette, 6), (Rgb{170, 170, 0}));
  EXPECT_EQ(at(pic_palette, 8), (Rgb{85, 85, 85}));
  EXPECT_EQ(at(pic_palette, 12), (Rgb{255, 85, 85}));
  EXPECT_EQ(at(pic_palette, 15), (Rgb{255, 255, 255}));
}

TEST_F(PaletteMapTest, A256ColourPaletteIsReducedFor16Colours) {
  display_256(false);
  state.file_type = kGif;
  state.colour_count = 256;
  // Four clusters of 64 colours each, near the four corners below.
  const Rgb corners[4] = {{0, 0, 0}, {240, 0, 0}, {0, 240, 0}, {0, 0, 240}};
  // The offset d splits into red (bits 0-1), green (bits 2-3) and blue (bits 4-5), each times 4,
  // so two colours of one cluster differ by at most 12 per component while the corners lie 240
  // apart; the 24 allowed below only admits an entry from the same cluster.
  for (int i = 0; i < 256; ++i) {
    const Rgb& c = corners[i / 64];
    const int d = i % 64;
    put(pic_palette, i,
        {uint8_t(c[0] + (d & 3) * 4), uint8_t(c[1] + (d >> 2 & 3) * 4),
         uint8_t(c[2] + (d >> 4) * 4)});
  }
  std::vector<uint8_t> original = copy(pic_palette, 768);

  // Reduction returns 16 and also lowers state.colour_count, so later steps see 16 colours.
  EXPECT_EQ(map_palette(pic_palette, 256, kOwnColours), 16);
  EXPECT_EQ(state.colour_count, 16);
  for (int i = 0; i < 256; ++i) {
    ASSERT_LT(remap_table[i], 16) << i;
    // Each colour is shown in an entry of its own cluster.
    const Rgb shown = at(pic_palette, remap_table[i]);
    for (int c = 0; c < 3; ++c)
      EXPECT_LE(std::abs(int(shown[c]) - int(original[3 * i + c])), 24) << i;
  }
}

// ---- Background swap and text colour ---------------------------------------------------

TEST_F(PaletteMapTest, GifBackgroundMovesToEntryZero) {
  struct Case {
    int16_t no_swap;
    uint8_t background;
    int16_t count;
    bool swapped;
  };
  // The swap takes place only with /P off, a nonzero background, and the background inside
  // colour_count.
  const Case cases[] = {
      {0, 5, 16, true},   // the background and entry 0 change places
      {1, 5, 16, false},  // /P
      {0, 0, 16, false},  // already there
      {0, 7, 4, false},   // outside the picture's four colours
  };
  for (const Case& c : cases) {
    SetUp();
    display_256(true);
    state.file_type = kGif;
    state.opt_no_bg_swap = c.no_swap;
    state.colour_count = c.count;
    palette_map.gif_background = c.background;
    fill_distinct(pic_palette, 256);
    const auto original = copy(pic_palette, 768);
    map_palette(pic_palette, c.count, kOwnColours);
    const int b = c.background;
    if (c.swapped) {
      // After a swap remap_table[0] and remap_table[b] exchange too, so pixels keep their colours
      // though the entries moved.
      EXPECT_EQ(at(pic_palette, 0), at(original.data(), b));
      EXPECT_EQ(at(pic_palette, b), at(original.data(), 0));
      EXPECT_EQ(remap_table[0], b);
      EXPECT_EQ(remap_table[b], 0);
    } else {
      EXPECT_EQ(copy(pic_palette, 3 * c.count),
                std::vector<uint8_t>(original.begin(), original.begin() + 3 * c.count));
      for (int i = 0; i < 256; ++i) ASSERT_EQ(remap_table[i], i);
    }
    // remap_saved matches remap_table in every case, swap or not.
    EXPECT_EQ(std::memcmp(remap_saved, remap_table, 256), 0);
  }
}

// Without a DAC the EGA registers are what shows, so they are swapped with the palette: register 0
// gets 63, the white of old entry 5.
TEST_F(PaletteMapTest, WithoutADacTheRegistersFollowTheSwappedPalette) {
  display_256(false);
  state.has_dac = 0;
  state.file_type = kGif;
  state.colour_count = 16;
  palette_map.gif_background = 5;
  for (int i = 0; i < 16; ++i) put(pic_palette, i, {0, 0, 0});
  put(pic_palette, 5, {255, 255, 255});  // white background, black picture
  map_palette(pic_palette, 16, kOwnColours);
  EXPECT_EQ(ega_palette[0], 63);  // display entry 0 now shows the white background
  EXPECT_EQ(ega_palette[5], 0);
  EXPECT_EQ(ega_palette[16], 0);  // overscan
  EXPECT_EQ(remap_table[5], 0);
}

TEST_F(PaletteMapTest, SwapRelabelsEveryIndexOfBothEntries) {
  state.has_dac = 0;
  state.colour_count = 16;
  fill_distinct(pic_palette, 16);
  const auto original = copy(pic_palette, 48);
  // Index i points at entry i mod 4, as after a reduction; the swap must rewrite every index that
  // pointed at entry 1 or 3, not just indices 1 and 3.
  for (int i = 0; i < 256; ++i) remap_table[i] = uint8_t(i % 4);  // a reduced palette
  // Registers 40 + i make the register swap visible: 41 and 43 change places.
  for (int i = 0; i < 16; ++i) ega_palette[i] = uint8_t(i + 40);

  swap_palette_entries(pic_palette, 1, 3);
  EXPECT_EQ(at(pic_palette, 1), at(original.data(), 3));
  EXPECT_EQ(at(pic_palette, 3), at(original.data(), 1));
  EXPECT_EQ(ega_palette[1], 43);
  EXPECT_EQ(ega_palette[3], 41);
  for (int i = 0; i < 256; ++i) {
    const int expected[4] = {0, 3, 2, 1};
    ASSERT_EQ(remap_table[i], expected[i % 4]) << i;
    // The colour each index shows has not changed.
    ASSERT_EQ(at(pic_palette, remap_table[i]), at(original.data(), i % 4)) << i;
  }

  // Swapping an entry with itself changes nothing.
  swap_palette_entries(pic_palette, 2, 2);
  EXPECT_EQ(at(pic_palette, 2), at(original.data(), 2));
}

TEST_F(PaletteMapTest, TextColourIsTheEntryMostDifferentFromEntryZero) {
  struct Case {
    std::vector<Rgb> palette;
    int16_t colour_count;
    int16_t use_256;
    uint16_t text;
    uint8_t dark, bright;
  };
  // Each candidate is measured against entry 0: in the first case (200, 0, 0) and (0, 200, 0) are
  // equally far from black and the lower index wins. dark_colour and bright_colour are the darker
  // and brighter of entry 0 and the text colour, so with a white entry 0 the black entry 2 is
  // dark.
  const Case cases[] = {
      {{{0, 0, 0}, {10, 10, 10}, {200, 0, 0}, {0, 200, 0}}, 4, 1, 2, 0, 2},  // ties: the first
      {{{255, 255, 255}, {250, 250, 250}, {0, 0, 0}, {20, 20, 20}}, 4, 1, 2, 2, 0},
      {{{7, 7, 7}, {7, 7, 7}, {7, 7, 7}}, 3, 1, 0, 0, 0},         // nothing differs
      {{{0, 0, 0}, {30, 0, 0}, {255, 255, 255}}, 2, 1, 1, 0, 1},  // colour_count limits
      {{{0, 0, 0}, {100, 0, 0}}, 256, 0, 1, 0, 1},  // 16 of them on a 16-colour display
  };
  for (const Case& c : cases) {
    SetUp();
    uint8_t palette[768] = {};
    for (size_t i = 0; i < c.palette.size(); ++i) put(palette, int(i), c.palette[i]);
    // White at entry 20 would win any search that went past the allowed entries, so it checks the
    // limits: colour_count, or 16 on a 16-colour display even when 256 colours are declared.
    put(palette, 20, {255, 255, 255});  // beyond the entries looked at in every case
    state.colour_count = c.colour_count;
    state.use_256 = c.use_256;
    EXPECT_EQ(pick_text_colour(palette), c.text);
    EXPECT_EQ(palette_map.dark_colour, c.dark);
    EXPECT_EQ(palette_map.bright_colour, c.bright);
  }
}

// ---- Local colour maps -------------------------------------------------------------------

TEST_F(PaletteMapTest, LocalMapReusesCloseColoursAndAppendsNewOnes) {
  display_256(true);
  state.file_type = kGif;
  state.colour_count = 16;
  fill_distinct(pic_palette, 16);
  map_palette(pic_palette, 16, kOwnColours);
  // dac_palette then holds what the screen shows, and clearing display_pending makes the next call
  // a local map instead of a first call.
  std::memcpy(dac_palette, pic_palette, 768);
  state.display_pending = 0;

  uint8_t local[4 * 3];
  put(local, 0, at(dac_palette, 9));  // already there
  put(local, 1, {uint8_t(dac_palette[12] + 10), dac_palette[13], dac_palette[14]});  // 100 away
  put(local, 2, {255, 0, 255});                                                      // new
  put(local, 3, at(dac_palette, 2));
  // Distances are sums of squared component differences: local 1 is 10^2 = 100 from entry 4 and
  // reuses it, local 2 matches nothing and is appended as entry 16, so the count grows from 16 to
  // 17.
  EXPECT_EQ(map_palette(local, 4, kMergeColours), 17);
  EXPECT_EQ(remap_table[0], 9);
  EXPECT_EQ(remap_table[1], 4);
  EXPECT_EQ(remap_table[2], 16);
  EXPECT_EQ(remap_table[3], 2);
  EXPECT_EQ(at(dac_palette, 16), (Rgb{255, 0, 255}));
  for (int i = 0; i < 16; ++i) EXPECT_EQ(ega_palette[i], nearest_ega(dac_palette + 3 * i));
  // Only the close colour is shown by another: the one its pixels would lack.
  EXPECT_EQ(palette_map.approximating, 1);
  // approximated flags each local index shown by a colour not exactly its own; approximating is
  // set when any flag is.
  EXPECT_EQ((Bytes{palette_map.approximated, palette_map.approximated + 5}), (Bytes{0, 1, 0, 0, 0}));

  // The same map again adds nothing.
  EXPECT_EQ(map_palette(local, 4, kMergeColours), 17);
  EXPECT_EQ(remap_table[2], 16);
  // A map of colours already there, exactly, is shown exactly.
  put(local, 1, at(dac_palette, 4));
  map_palette(local, 4, kMergeColours);
  EXPECT_EQ(palette_map.approximating, 0);
  EXPECT_EQ((Bytes{palette_map.approximated, palette_map.approximated + 4}), (Bytes{0, 0, 0, 0}));
}

// At the 300 boundary (81, 83, 97) is 1 + 9 + 289 = 299 from (80, 80, 80) and reuses entry 1, (90,
// 90, 90) is 3 x 100 = 300 and becomes entry 4, and (159, 161, 160) is 2 from entry 2.
TEST_F(PaletteMapTest, LocalMapColoursFrom300AwayAreNew) {
  display_256(true);
  state.file_type = kGif;
  state.colour_count = 4;
  for (int i = 0; i < 4; ++i)
    put(pic_palette, i, {uint8_t(i * 80), uint8_t(i * 80), uint8_t(i * 80)});
  map_palette(pic_palette, 4, kOwnColours);
  std::memcpy(dac_palette, pic_palette, 768);
  state.display_pending = 0;

  uint8_t local[3 * 3];
  put(local, 0, {81, 83, 97});  // 1 + 9 + 289 = 299 from entry 1: close
  put(local, 1, {90, 90, 90});  // 300 from entry 1: not close
  put(local, 2, {159, 161, 160});
  EXPECT_EQ(map_palette(local, 3, kMergeColours), 5);
  EXPECT_EQ(remap_table[0], 1);
  EXPECT_EQ(remap_table[1], 4);
  EXPECT_EQ(remap_table[2], 2);
  EXPECT_EQ(at(dac_palette, 4), (Rgb{90, 90, 90}));
}

// With all 16 entries taken nothing is appended, so each local colour goes to its nearest entry
// and is flagged as approximated even when close, as (33, 33, 33) is, at 3 from entry 2; (250,
// 250, 250) is 300 from entry 15.
TEST_F(PaletteMapTest, LocalMapOnAFullPaletteTakesTheNearestEntries) {
  display_256(false);
  state.file_type = kGif;
  state.colour_count = 16;
  for (int i = 0; i < 16; ++i)
    put(pic_palette, i, {uint8_t(i * 16), uint8_t(i * 16), uint8_t(i * 16)});
  map_palette(pic_palette, 16, kOwnColours);
  std::memcpy(dac_palette, pic_palette, 768);
  state.display_pending = 0;

  uint8_t local[3 * 3];
  put(local, 0, {0, 0, 255});   // far from every grey, but no room left
  put(local, 1, {33, 33, 33});  // nearest grey 32 (entry 2)
  put(local, 2, {250, 250, 250});
  EXPECT_EQ(map_palette(local, 3, kMergeColours), 16);
  EXPECT_EQ(remap_table[1], 2);
  EXPECT_EQ(remap_table[2], 15);
  // The nearest grey to (0, 0, 255) is 80 (entry 5): 2 * 80^2 + 175^2 = 43425.
  EXPECT_EQ(remap_table[0], 5);
  // The neighbouring greys are farther: 64 (entry 4) gives 2 x 4096 + 191^2 = 44673, and 96 (entry
  // 6) gives 18432 + 25281 = 43713.
  EXPECT_EQ((Bytes{palette_map.approximated, palette_map.approximated + 3}), (Bytes{1, 1, 1}));
  EXPECT_EQ(palette_map.approximating, 1);
}

// On a resumed screen the first 20 entries are already in use, so a new colour goes to entry 20
// and the count becomes 21.
TEST_F(PaletteMapTest, LocalMapOnAResumedScreenAppendsAfterItsColours) {
  display_256(true);
  state.resumed = 1;
  state.display_pending = 0;
  state.colour_count = 20;
  fill_distinct(dac_palette, 20);
  uint8_t local[3] = {255, 0, 255};
  EXPECT_EQ(map_palette(local, 1, kMergeColours), 21);
  EXPECT_EQ(remap_table[0], 20);
}

// nearest_colour searches only the first count entries and reports the squared distance of the one
// it picks through its pointer.
TEST_F(PaletteMapTest, NearestColourSkipsOverflowingSums) {
  uint8_t palette[3 * 3];
  put(palette, 0, {0, 0, 0});        // 3 * 255^2 overflows 16 bits: passed over
  put(palette, 1, {255, 255, 100});  // 155^2 = 24025
  put(palette, 2, {255, 255, 255});
  const uint8_t white[3] = {255, 255, 255}, pale[3] = {255, 255, 120};
  uint16_t distance = 0;
  // With count 2 only entries 0 and 1 are looked at; entry 0's sum, 195075, does not fit 16 bits,
  // so entry 1 wins.
  EXPECT_EQ(nearest_colour(white, palette, 2, &distance), 1);
  EXPECT_EQ(distance, 24025);
  EXPECT_EQ(nearest_colour(white, palette, 3, &distance), 2);
  EXPECT_EQ(distance, 0);
  // Pale against black is 2 x 65025 + 14400 = 144450, also too large, so no entry qualifies and
  // entry 0 is returned with a distance no closeness test accepts.
  EXPECT_EQ(nearest_colour(pale, palette, 1, &distance), 0);  // none below 49152: 0, not close
  EXPECT_GE(distance, kCloseDistance);

  uint8_t out[2] = {9, 9};
  const uint8_t colours[6] = {255, 255, 255, 250, 250, 110};
  // map_to_nearest writes one index per colour: (250, 250, 110) is 25 + 25 + 100 = 150 from entry
  // 1, against 21075 from entry 2.
  map_to_nearest(colours, 2, palette, 3, out);
  EXPECT_EQ(out[0], 2);
  EXPECT_EQ(out[1], 1);
}

}  // namespace
