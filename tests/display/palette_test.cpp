// Palette loading, the function-key adjustments and colour cycling, checked
// against the adapter's DAC and palette registers.
#include "display/palette.h"

#include <cstring>

#include "machine/adapter8514.h"
#include "machine/keyboard.h"
#include "machine/vga_core.h"
#include "unit/fixture.h"

namespace {

class PaletteTest : public ProgramTest {
 protected:
  // Marks a palette as pending so that load_palette acts. Selects the 256-colour DAC path by
  // default; the EGA tests clear has_dac and use_256 themselves.
  void SetUp() override {
    ProgramTest::SetUp();
    palette_pending = 1;
    state.has_dac = 1;
    state.use_256 = 1;
    state.colour_count = 256;
  }

  static void fill_dac_palette(uint8_t value) { std::memset(dac_palette, value, sizeof dac_palette); }

  // A palette whose every component differs from its neighbours'.
  static void ramp_palette() {
    // Neighbouring components step by 7, wrapping at 256. For example, entry 0 is 1, entry 1 is 8,
    // entry 2 is 15, and entry 37 is 260 & 0xFF = 4.
    for (int i = 0; i < 768; ++i) dac_palette[i] = uint8_t((i * 7 + 1) & 0xFF);
  }

  // Reads back the DAC's own 6-bit entry. dac_palette holds 8-bit components, so the tests compare
  // against dac_palette >> 2.
  static void dac(int index, uint8_t out[3]) { mach::vga_dac_get(index, out[0], out[1], out[2]); }
};

struct DacAdjustCase {
  const char* name;
  uint8_t scan_code;
  uint8_t before;
  uint8_t red, green, blue;  // every entry's components afterwards
};

// Each step is 4. From the rows, a step happens only when all of it fits: F1 takes 4 down to 0 but
// leaves 3 alone, and F2 takes 251 up to 255 but leaves 252 alone.
const DacAdjustCase kDacAdjustCases[] = {
    {"F1 lowers red", 0x3B, 100, 96, 100, 100},
    {"F1 keeps red at 3", 0x3B, 3, 3, 3, 3},
    {"F1 lowers red from 4", 0x3B, 4, 0, 4, 4},
    {"F3 lowers green", 0x3D, 100, 100, 96, 100},
    {"F5 lowers blue", 0x3F, 100, 100, 100, 96},
    {"F2 raises red", 0x3C, 100, 104, 100, 100},
    {"F2 keeps red at 252", 0x3C, 252, 252, 252, 252},
    {"F2 raises red from 251", 0x3C, 251, 255, 251, 251},
    {"F4 keeps green at 255", 0x3E, 255, 255, 255, 255},
    {"F6 raises blue", 0x40, 0, 0, 0, 4},
    {"F7 pulls 0 towards the middle", 0x41, 0, 4, 4, 4},
    {"F7 pulls 255 towards the middle", 0x41, 255, 252, 252, 252},
    {"F7 leaves 128", 0x41, 128, 128, 128, 128},
    {"F8 leaves 15", 0x42, 15, 15, 15, 15},
    {"F8 leaves 240", 0x42, 240, 240, 240, 240},
    {"F8 leaves 0", 0x42, 0, 0, 0, 0},
    {"F8 pushes 16 down", 0x42, 16, 13, 13, 13},
    {"F8 pushes 239 up", 0x42, 239, 243, 243, 243},
    {"F9 darkens", 0x43, 200, 196, 196, 196},
    {"F9 keeps 3", 0x43, 3, 3, 3, 3},
    {"F10 brightens", 0x44, 200, 204, 204, 204},
    {"F10 keeps 252", 0x44, 252, 252, 252, 252},
};

// Each case fills every entry with one value, presses one key, then samples the first, a middle
// and the last entry. It checks both the stored array and the DAC, which shows adjust_palette
// loads the change at once.
TEST_F(PaletteTest, DacAdjustmentsStayWithinTheirLimits) {
  for (const auto& c : kDacAdjustCases) {
    SCOPED_TRACE(c.name);
    fill_dac_palette(c.before);
    adjust_palette(c.scan_code);
    for (int i : {0, 77, 255}) {
      EXPECT_EQ(dac_palette[i * 3], c.red);
      EXPECT_EQ(dac_palette[i * 3 + 1], c.green);
      EXPECT_EQ(dac_palette[i * 3 + 2], c.blue);
      uint8_t rgb[3];
      dac(i, rgb);  // loaded at once, 6-bit
      EXPECT_EQ(rgb[0], c.red >> 2);
      EXPECT_EQ(rgb[1], c.green >> 2);
      EXPECT_EQ(rgb[2], c.blue >> 2);
    }
  }
}

struct EgaAdjustCase {
  const char* name;
  uint8_t scan_code;
  uint8_t before, after;
};

// Per the rows, each colour has a low bit and a high bit, stepped through none, low, high, both.
// Red uses 0x20 then 0x04, green 0x10 (0x2D becomes 0x3D), and blue 0x08 then 0x01.
const EgaAdjustCase kEgaAdjustCases[] = {
    {"F2 raises red from none to a third", 0x3C, 0x00, 0x20},
    {"F2 raises red from a third to two thirds", 0x3C, 0x20, 0x04},
    {"F2 raises red from two thirds to full", 0x3C, 0x04, 0x24},
    {"F2 keeps full red full", 0x3C, 0x24, 0x24},
    {"F1 lowers full red", 0x3B, 0x24, 0x04},
    {"F1 lowers red to none", 0x3B, 0x20, 0x00},
    {"F1 keeps no red at none", 0x3B, 0x00, 0x00},
    {"F4 raises green, other bits kept", 0x3E, 0x2D, 0x3D},
    {"F3 lowers green, other bits kept", 0x3D, 0x3F, 0x2F},
    {"F6 raises blue", 0x40, 0x08, 0x01},
    {"F5 lowers blue, red kept", 0x3F, 0x25, 0x2C},
};

// Clearing has_dac and use_256 selects the EGA palette. Register 7 matching the entries shows the
// attribute registers were loaded too.
TEST_F(PaletteTest, EgaAdjustmentsStepOneLevel) {
  state.use_256 = 0;
  state.has_dac = 0;
  for (const auto& c : kEgaAdjustCases) {
    SCOPED_TRACE(c.name);
    std::memset(ega_palette, c.before, 16);
    adjust_palette(c.scan_code);
    EXPECT_EQ(ega_palette[0], c.after);
    EXPECT_EQ(ega_palette[15], c.after);
    EXPECT_EQ(mach::vga_palette_reg_get(7), c.after);
  }
}

// Keys 0x41 to 0x44 (F7 to F10) must change neither the entries nor any register. All 17
// registers, overscan included, are preset to 0x3F so that any load would show.
TEST_F(PaletteTest, EgaIgnoresContrastAndBrightness) {
  state.use_256 = 0;
  state.has_dac = 0;
  for (int i = 0; i < 16; ++i) ega_palette[i] = uint8_t(i * 4 % 64);
  for (int i = 0; i <= 16; ++i) mach::vga_palette_reg_set(i, 0x3F);
  for (uint8_t key = 0x41; key <= 0x44; ++key) {
    adjust_palette(key);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(ega_palette[i], uint8_t(i * 4 % 64));
    EXPECT_EQ(mach::vga_palette_reg_get(5), 0x3F) << "nothing is loaded";
  }
}

// 16-colour pictures (a 16-colour mode, or a 256-colour run showing this
// picture in 16 colours) move the colours the screen shows: the DAC where
// there is one (the attribute registers are then the identity), else the
// EGA palette registers.
TEST_F(PaletteTest, SixteenColourModesAdjustWhatTheScreenShows) {
  // The DAC moves exactly when has_dac is set, whatever temp_16_colour says; otherwise F2 raises
  // red in the EGA entries.
  struct {
    int16_t use_256, temp_16, has_dac;
    bool dac_moves;
  } cases[] = {{0, 1, 1, true}, {0, 0, 1, true}, {0, 1, 0, false}, {0, 0, 0, false}};
  for (const auto& c : cases) {
    state.use_256 = c.use_256;
    display.temp_16_colour = c.temp_16;
    state.has_dac = c.has_dac;
    fill_dac_palette(100);
    std::memset(ega_palette, 0x00, 16);
    adjust_palette(0x3C);  // F2: red up
    // F2 takes red from 100 to 104 on the DAC path. On the EGA path it takes entry 3 from 0x00 to
    // 0x20 instead.
    EXPECT_EQ(dac_palette[0], c.dac_moves ? 104 : 100) << c.temp_16 << c.has_dac;
    EXPECT_EQ(dac_palette[1], 100) << "green stays";
    EXPECT_EQ(ega_palette[3], c.dac_moves ? 0x00 : 0x20) << c.temp_16 << c.has_dac;
  }
}

// With palette_pending cleared, load_palette must leave DAC entry 10 exactly as it was.
TEST_F(PaletteTest, NothingIsLoadedWhileNoPaletteIsPending) {
  ramp_palette();
  uint8_t before[3];
  dac(10, before);
  palette_pending = 0;
  load_palette();
  uint8_t after[3];
  dac(10, after);
  EXPECT_EQ(std::memcmp(before, after, 3), 0);
}

// The registers are preset to 0x3F so the expected identity values 0 to 15 and overscan 0 must
// have been written by load_palette.
TEST_F(PaletteTest, DacModesLoadAllEntriesAndIdentityRegisters) {
  ramp_palette();
  for (int i = 0; i <= 16; ++i) mach::vga_palette_reg_set(i, 0x3F);
  load_palette();
  for (int i = 0; i < 256; ++i) {
    uint8_t rgb[3];
    dac(i, rgb);
    for (int c = 0; c < 3; ++c) ASSERT_EQ(rgb[c], dac_palette[i * 3 + c] >> 2) << i;
  }
  for (int i = 0; i < 16; ++i) EXPECT_EQ(mach::vga_palette_reg_get(i), i);
  EXPECT_EQ(mach::vga_palette_reg_get(16), 0) << "overscan";
}

// In packed 16-colour mode, colour k is loaded both at DAC index k and at index 16 * k. Attribute
// register 1 keeping its preset 0x3F shows no register block is written.
TEST_F(PaletteTest, PackedSixteenColoursReachEachColourTwice) {
  display.packed_16 = 1;
  ramp_palette();
  for (int i = 0; i <= 16; ++i) mach::vga_palette_reg_set(i, 0x3F);
  load_palette();
  for (int k = 0; k < 16; ++k) {
    uint8_t low[3], high[3];
    dac(k, low);
    dac(16 * k, high);
    for (int c = 0; c < 3; ++c) {
      EXPECT_EQ(low[c], dac_palette[k * 3 + c] >> 2) << k;
      EXPECT_EQ(high[c], dac_palette[k * 3 + c] >> 2) << k;
    }
  }
  EXPECT_EQ(mach::vga_palette_reg_get(1), 0x3F) << "no register block in packed modes";
}

// Reinitialises the machine as an EGA adapter. ega_palette[16] is set to 9 yet register 16 must
// read 0.
TEST_F(PaletteTest, EgaModesLoadThePaletteRegisters) {
  mach::MachineConfig config;
  config.adapter = mach::Adapter::ega;
  mach::machine_init(config);
  state.has_dac = 0;
  state.use_256 = 0;
  for (int i = 0; i < 16; ++i) ega_palette[i] = uint8_t(63 - i);
  ega_palette[16] = 9;
  load_palette();
  for (int i = 0; i < 16; ++i) EXPECT_EQ(mach::vga_palette_reg_get(i), 63 - i);
  EXPECT_EQ(mach::vga_palette_reg_get(16), 0) << "the border stays black";
}

// The 8514 interface call must succeed with carry clear, and the open call must clear the preset
// 0xFF return byte. The palette then reaches the adapter as full 8-bit components, unlike the
// DAC's >> 2.
TEST_F(PaletteTest, The8514LoadsUnscaledEntries) {
  mach::MachineConfig config;
  config.has_8514 = true;
  mach::machine_init(config);
  BiosRegs r{};
  r.ax = 0x0105;
  interface_8514(r);
  ASSERT_FALSE(r.carry);
  uint8_t open_block[5] = {3, 0, 0, 0, 0xFF};  // {bytes that follow, flags, mode 0, return}
  ASSERT_EQ(call_8514(8, open_block), 0);
  ASSERT_EQ(open_block[4], 0);
  display.ai_open = 1;
  ramp_palette();
  load_palette();
  for (int i : {0, 1, 128, 255}) {
    uint8_t red, green, blue;
    mach::ai_palette_get(i, red, green, blue);
    EXPECT_EQ(red, dac_palette[i * 3]);
    EXPECT_EQ(green, dac_palette[i * 3 + 1]);
    EXPECT_EQ(blue, dac_palette[i * 3 + 2]);
  }
}

// ---- colour cycling ------------------------------------------------------------

TEST_F(PaletteTest, EscapeStopsCyclingAndKeepsThePalette) {
  // Escape is queued before cycling starts, so cycle_colours returns 10 after one shown step and
  // leaves dac_palette untouched.
  ramp_palette();
  uint8_t before[768];
  std::memcpy(before, dac_palette, sizeof before);
  ASSERT_TRUE(mach::kbd_push(0x011B));
  EXPECT_EQ(cycle_colours(0, 2), 10);
  EXPECT_EQ(std::memcmp(before, dac_palette, sizeof before), 0);
  // One step shown: index 0 black, every other index one colour further on.
  uint8_t rgb[3];
  dac(0, rgb);
  EXPECT_EQ(rgb[0] | rgb[1] | rgb[2], 0);
  for (int i = 1; i < 255; ++i) {
    dac(i, rgb);
    for (int c = 0; c < 3; ++c) ASSERT_EQ(rgb[c], before[(i + 1) * 3 + c] >> 2) << i;
  }
}

// Up is read before Enter, so two steps are shown. Return 0 means the cycled colours were kept.
TEST_F(PaletteTest, EnterMakesTheCycledColoursThePalette) {
  ramp_palette();
  uint8_t before[768];
  std::memcpy(before, dac_palette, sizeof before);
  ASSERT_TRUE(mach::kbd_push(0x4800));  // Up: faster
  ASSERT_TRUE(mach::kbd_push(0x1C0D));
  EXPECT_EQ(cycle_colours(0, 3), 0);
  // Two steps: index i shows the colour of i + 2.
  EXPECT_EQ(dac_palette[0] | dac_palette[1] | dac_palette[2], 0);
  for (int i = 1; i < 254; ++i) {
    // Kept entries are cut to what the 6-bit DAC holds. For example, entry 1 shows entry 3, whose
    // ramp value 22 becomes 20.
    for (int c = 0; c < 3; ++c) ASSERT_EQ(dac_palette[i * 3 + c], before[(i + 2) * 3 + c] & 0xFC) << i;
  }
  for (int i = 0; i < 256; ++i) {
    uint8_t rgb[3];
    dac(i, rgb);
    // All 256 DAC entries, times 4, must equal the new dac_palette exactly.
    for (int c = 0; c < 3; ++c) ASSERT_EQ(rgb[c] << 2, dac_palette[i * 3 + c]) << i;
  }
}

// Space pauses, 'a' only ends the pause, and Escape ends cycling with 10. A key count of 0 shows
// all three keys were consumed.
TEST_F(PaletteTest, SpaceWaitsForAnotherKey) {
  ramp_palette();
  ASSERT_TRUE(mach::kbd_push(0x3920));
  ASSERT_TRUE(mach::kbd_push(0x1E61));  // ends the pause, not the cycling
  ASSERT_TRUE(mach::kbd_push(0x011B));
  EXPECT_EQ(cycle_colours(0, 1), 10);
  EXPECT_EQ(mach::kbd_count(), 0);
}

TEST_F(PaletteTest, CyclingEndsWhenTheTimeIsUp) {
  ramp_palette();
  const uint32_t start = tick_count();
  EXPECT_EQ(cycle_colours(2, 1), 0);
  const uint32_t ticks = tick_count() - start;
  // More than 2 seconds of 18.2 ticks (37 ticks), and no more steps than that.
  EXPECT_GE(ticks, 37u);
  // 2 × 18.2 = 36.4, so 37 is the first whole tick past two seconds; the bound of 40 leaves three
  // ticks of slack.
  EXPECT_LE(ticks, 40u);
}

// Taking all free heap leaves cycling no buffer, so it fails with -5. The block is released
// afterwards.
TEST_F(PaletteTest, CyclingWithoutMemoryFails) {
  void* hog = allocate(heap_free());
  ASSERT_NE(hog, nullptr);
  EXPECT_EQ(cycle_colours(0, 1), -5);
  release(hog);
}

// One EGA step puts entry i - 1 into register i. Register 0 and overscan register 16 read 0.
TEST_F(PaletteTest, EgaCyclingMovesTheRegisters) {
  state.has_dac = 0;
  state.use_256 = 0;
  for (int i = 0; i < 16; ++i) ega_palette[i] = uint8_t(0x30 + i);
  ASSERT_TRUE(mach::kbd_push(0x011B));
  EXPECT_EQ(cycle_colours(0, 1), 10);
  EXPECT_EQ(mach::vga_palette_reg_get(0), 0);
  for (int i = 1; i < 16; ++i) EXPECT_EQ(mach::vga_palette_reg_get(i), 0x30 + i - 1) << i;
  EXPECT_EQ(mach::vga_palette_reg_get(16), 0);
}

}  // namespace
