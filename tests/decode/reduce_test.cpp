// Colour reduction of a palette: the boxes, the palette they make and the
// remap table.
#include "decode/reduce.h"

#include <array>
#include <cstring>
#include <vector>

#include "state/results.h"
#include "decode/palette_map.h"
#include "unit/fixture.h"

namespace {

using Rgb = std::array<uint8_t, 3>;

class ReduceTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    reset_palette_map();
  }
  static std::vector<uint8_t> flat(const std::vector<Rgb>& colours) {
    std::vector<uint8_t> out;
    for (const Rgb& c : colours) out.insert(out.end(), c.begin(), c.end());
    return out;
  }
  static Rgb entry(int i) {
    const uint8_t* p = palette_map.prepared_palette + 3 * i;
    return {p[0], p[1], p[2]};
  }
};

TEST_F(ReduceTest, SplitsTheFullestBoxAlongItsLongestSide) {
  // Black and the three primaries cut to 5 bits. Worked by hand: the first
  // split halves red at 124, the second halves green (longer than red, not
  // shorter than blue) of the box holding black, green and blue.
  const auto colours = flat({{0, 0, 0}, {248, 0, 0}, {0, 248, 0}, {0, 0, 248}});
  struct Case {
    int16_t target;
    std::vector<Rgb> palette;
    std::vector<uint8_t> remap;
  };
  const Case cases[] = {
      {1, {{124, 124, 124}}, {0, 0, 0, 0}},
      {2, {{0, 124, 124}, {248, 0, 0}}, {0, 1, 0, 0}},
      {3, {{0, 0, 124}, {0, 248, 0}, {248, 0, 0}}, {0, 2, 1, 0}},
      {4, {{0, 0, 0}, {0, 0, 248}, {0, 248, 0}, {248, 0, 0}}, {0, 3, 2, 1}},
      {16, {{0, 0, 0}, {0, 0, 248}, {0, 248, 0}, {248, 0, 0}}, {0, 3, 2, 1}},
  };
  for (const Case& c : cases) {
    SetUp();
    EXPECT_EQ(reduce_colours(4, c.target, colours.data(), 0), int16_t(c.palette.size()))
        << c.target;
    for (size_t i = 0; i < c.palette.size(); ++i)
      EXPECT_EQ(entry(int(i)), c.palette[i]) << c.target;
    EXPECT_EQ(std::vector<uint8_t>(remap_table, remap_table + 4), c.remap) << c.target;
    EXPECT_EQ(state.colour_count, c.target);
  }
}

TEST_F(ReduceTest, TiesSplitTheFirstBox) {
  // The first split leaves two boxes of two colours each; the third entry
  // comes from splitting the first of them (black and blue).
  const auto colours = flat({{0, 0, 0}, {0, 0, 248}, {248, 0, 0}, {248, 248, 0}});
  ASSERT_EQ(reduce_colours(4, 3, colours.data(), 0), 3);
  EXPECT_EQ(entry(0), (Rgb{0, 0, 0}));
  EXPECT_EQ(entry(1), (Rgb{0, 0, 248}));
  EXPECT_EQ(entry(2), (Rgb{248, 124, 0}));
  EXPECT_EQ(std::vector<uint8_t>(remap_table, remap_table + 4), (std::vector<uint8_t>{0, 1, 2, 2}));
}

TEST_F(ReduceTest, FewColoursKeepTheirOwnCellsSorted) {
  // Ten colours in ten cells, given in no order; the low 3 bits are noise.
  const std::vector<Rgb> given = {{200, 10, 10},   {7, 7, 7},      {100, 60, 33}, {100, 60, 3},
                                  {255, 255, 255}, {9, 200, 0},    {9, 0, 200},   {64, 64, 64},
                                  {100, 8, 250},   {150, 150, 151}};
  const auto colours = flat(given);
  ASSERT_EQ(reduce_colours(10, 256, colours.data(), 0), 10);
  EXPECT_EQ(state.colour_count, 256);
  for (int i = 1; i < 10; ++i)
    EXPECT_LT(entry(i - 1), entry(i)) << i;  // red, then green, then blue
  for (int i = 0; i < 10; ++i) {
    const Rgb cut = {uint8_t(given[i][0] & 0xF8), uint8_t(given[i][1] & 0xF8),
                     uint8_t(given[i][2] & 0xF8)};
    EXPECT_EQ(entry(remap_table[i]), cut) << i;
  }
}

TEST_F(ReduceTest, ColoursInOneCellCountAsOne) {
  const auto colours = flat({{8, 16, 24}, {15, 23, 31}, {8, 16, 24}, {200, 16, 24}});
  EXPECT_EQ(reduce_colours(4, 16, colours.data(), 0), 2);
  EXPECT_EQ(entry(0), (Rgb{8, 16, 24}));
  EXPECT_EQ(entry(1), (Rgb{200, 16, 24}));
  EXPECT_EQ(std::vector<uint8_t>(remap_table, remap_table + 4), (std::vector<uint8_t>{0, 0, 0, 1}));
}

TEST_F(ReduceTest, MoreColoursThanTheTargetAllFindTheirBox) {
  // 64 colours on a 4 x 4 x 4 grid: 16 boxes of four colours each.
  std::vector<Rgb> grid;
  for (int r = 0; r < 4; ++r)
    for (int g = 0; g < 4; ++g)
      for (int b = 0; b < 4; ++b)
        grid.push_back({uint8_t(r * 80), uint8_t(g * 80), uint8_t(b * 80)});
  const auto colours = flat(grid);
  ASSERT_EQ(reduce_colours(64, 16, colours.data(), 0), 16);
  std::vector<int> members(16, 0);
  for (int i = 0; i < 64; ++i) {
    ASSERT_LT(remap_table[i], 16);
    ++members[remap_table[i]];
    const Rgb shown = entry(remap_table[i]);
    for (int c = 0; c < 3; ++c) EXPECT_LE(std::abs(int(shown[c]) - int(grid[i][c])), 40) << i;
  }
  for (int k = 0; k < 16; ++k) EXPECT_EQ(members[k], 4) << k;
}

TEST_F(ReduceTest, ShrinkBoxFindsTheMarkedPlanes) {
  std::vector<uint8_t> table(kColourTableSize, 0);
  table[colour_cell(16, 40, 200)] = 1;
  table[colour_cell(48, 40, 100)] = 1;
  ColourBox box{{0, 0, 0}, {255, 255, 255}, {0, 0, 0}, 0, 0};
  EXPECT_EQ(shrink_box(box, table.data()), 2);
  EXPECT_EQ((Rgb{box.lower[0], box.lower[1], box.lower[2]}), (Rgb{16, 40, 96}));
  EXPECT_EQ((Rgb{box.upper[0], box.upper[1], box.upper[2]}), (Rgb{48, 40, 200}));
  EXPECT_EQ(box.longest_side, 2);
  EXPECT_EQ((Rgb{box.representative[0], box.representative[1], box.representative[2]}),
            (Rgb{32, 40, 148}));

  fill_box(box, table.data(), 7);
  EXPECT_EQ(table[colour_cell(32, 40, 150)], 7);
  EXPECT_EQ(table[colour_cell(32, 48, 150)], 0);  // green outside the box
  EXPECT_EQ(table[colour_cell(56, 40, 150)], 0);
}

TEST_F(ReduceTest, TableLookupReadsTheBlock) {
  const uint16_t seg = dos_alloc(kColourTableParagraphs);
  ASSERT_NE(seg, 0);
  far_set(seg, 0, 0, kColourTableSize);
  far_poke(seg, 0x7FFF, 42);
  far_poke(seg, colour_cell(8, 16, 24), 3);
  EXPECT_EQ(table_lookup(seg, 0x7FFF), 42);
  EXPECT_EQ(table_lookup(seg, 0xFFFF), 42);  // bit 15 is not part of the colour
  EXPECT_EQ(table_lookup(seg, colour_cell(8, 16, 24)), 3);
  dos_free(seg);
}

TEST_F(ReduceTest, MissingMemory) {
  const auto colours = flat({{0, 0, 0}, {255, 255, 255}});
  // No room for the 32 KB colour table: no colours, and the boxes are freed.
  const uint32_t heap_before = heap_free();
  std::vector<uint16_t> held;
  while (dos_largest_free() >= kColourTableParagraphs)
    held.push_back(dos_alloc(kColourTableParagraphs));
  EXPECT_EQ(reduce_colours(2, 16, colours.data(), 0), 0);
  EXPECT_EQ(heap_free(), heap_before);
  for (uint16_t seg : held) dos_free(seg);

  // No room for the boxes.
  void* heap = allocate(heap_free());
  ASSERT_NE(heap, nullptr);
  EXPECT_EQ(reduce_colours(2, 16, colours.data(), 0), kNoMemory);
  release(heap);
  EXPECT_EQ(reduce_colours(2, 16, colours.data(), 0), 2);
}

TEST_F(ReduceTest, ReducePaletteFallsBackToTheStandardEgaColours) {
  // 20 colours, no heap left for the boxes.
  std::vector<Rgb> given;
  for (int i = 0; i < 20; ++i) given.push_back({uint8_t(i * 12), 0, uint8_t(255 - i * 12)});
  const auto colours = flat(given);
  void* heap = allocate(heap_free());
  EXPECT_EQ(reduce_palette(colours.data(), 20), 16);
  release(heap);
  const uint8_t registers[16] = {0, 1, 2, 3, 4, 5, 6, 7, 56, 57, 58, 59, 60, 61, 62, 63};
  EXPECT_EQ(std::memcmp(ega_palette, registers, 16), 0);
  EXPECT_EQ(entry(9), (Rgb{85, 85, 255}));
  // Each colour goes to its nearest standard colour (squared distances).
  EXPECT_EQ(remap_table[0], 1);   // (0, 0, 255): (0, 0, 170) at 7225
  EXPECT_EQ(remap_table[10], 5);  // (120, 0, 135): (170, 0, 170) at 3725
  EXPECT_EQ(remap_table[19], 4);  // (228, 0, 27): (170, 0, 0) at 4093
}

}  // namespace
