// Rows reach the screen on the adapters besides the Super VGA chips: the
// EGA's 640 x 350 mode through its palette registers, the 8514/A through its
// adapter interface, and packed 16-colour rows on the S3 (low nibble first).
#include <array>
#include <cstring>

#include "display/mode_choice.h"
#include "display/palette.h"
#include "display/row_output.h"
#include "machine/vga_core.h"
#include "machine/adapters.h"
#include "machine/video.h"
#include "unit/fixture.h"

namespace {

uint8_t pattern(int x, int y, int colours) { return uint8_t((x * 7 + y * 13 + (x >> 4)) % colours); }

uint8_t widen6(uint8_t c) { return uint8_t(c << 2 | c >> 4); }

// rgbRGB: bits 0-2 at two thirds, bits 3-5 at one third.
std::array<uint8_t, 3> ega_colour(uint8_t v) {
  auto c = [&](int primary, int secondary) {
    return uint8_t(((v >> primary) & 1) * 0xAA + ((v >> secondary) & 1) * 0x55);
  };
  return {c(2, 5), c(1, 4), c(0, 3)};
}

class AdapterRows : public ProgramTest {
 protected:
  ConfigBlock saved_block;
  void SetUp() override {
    ProgramTest::SetUp();
    saved_block = config_block;
  }
  void TearDown() override {
    config_block = saved_block;
    ProgramTest::TearDown();
  }

  void machine(mach::MachineConfig cfg) {
    mach::machine_init(cfg);
    ASSERT_TRUE(mach::dos_mount('C', dir.string()));
    mach::dos_set_drive(2);
    reset_program_state();
    reset_display_state();
    static uint8_t scratch[kScratchSize];
    state.scratch_buffer = scratch;
    for (int i = 0; i < 256; ++i) remap_table[i] = uint8_t(i);
  }

  void draw(int width, int height, int colours) {
    for (int y = 0; y < height; ++y) {
      // Two pieces a line, the second starting at an odd column.
      const int cut = (y * 37) % (width - 2) | 1;
      const int cuts[3] = {0, cut, width};
      for (int p = 0; p < 2; ++p) {
        for (int i = 0; i < cuts[p + 1] - cuts[p]; ++i)
          state.scratch_buffer[i] = pattern(cuts[p] + i, y, colours);
        ASSERT_EQ(put_row(kVideoWindow, int16_t(cuts[p]), int16_t(y), 0,
                          int16_t(cuts[p + 1] - cuts[p]), 0),
                  0)
            << "line " << y;
      }
    }
  }

  template <class Colour>
  int wrong_pixels(int width, int height, int colours, Colour colour) {
    mach::Frame f;
    mach::video_scanout(f);
    EXPECT_EQ(f.width, width);
    EXPECT_EQ(f.height, height);
    int wrong = 0;
    for (int y = 0; y < height && y < f.height; ++y)
      for (int x = 0; x < width && x < f.width; ++x) {
        const auto want = colour(pattern(x, y, colours));
        wrong += std::memcmp(&f.rgb[(size_t(y) * f.width + x) * 3], want.data(), 3) != 0;
      }
    return wrong;
  }

  const ModeEntry* apply(const ModeEntry& e) {
    state.image_width = int16_t(e.width);
    state.image_height = int16_t(e.height);
    EXPECT_EQ(apply_mode_entry(&e), 0);
    EXPECT_EQ(set_video_mode(e.reg_ax, e.reg_bx, e.reg_cx, e.reg_dx), 0);
    return &e;
  }
};

TEST_F(AdapterRows, EgaModeThroughItsPaletteRegisters) {
  mach::MachineConfig cfg;
  cfg.adapter = mach::Adapter::ega;
  cfg.vesa = mach::Vesa::none;
  machine(cfg);
  state.check_adapter = 1;
  detect_adapter();
  EXPECT_EQ(state.vga_present, 0);
  init_mode_state();
  state.use_256 = 0;
  state.mode16_index = 0;
  apply(config_block.modes_16[0]);  // 640 x 350, 16 colours, palette registers only
  // A palette of the program's own: register i := a colour that differs from i.
  for (int i = 0; i < 16; ++i) ega_palette[i] = uint8_t((i * 5 + 3) & 63);
  palette_pending = 1;
  load_palette();
  draw(640, 350, 16);
  EXPECT_EQ(wrong_pixels(640, 350, 16, [](uint8_t v) { return ega_colour(uint8_t((v * 5 + 3) & 63)); }), 0);
}

TEST_F(AdapterRows, The8514ThroughItsAdapterInterface) {
  mach::MachineConfig cfg;
  cfg.has_8514 = true;
  cfg.vesa = mach::Vesa::none;
  machine(cfg);
  state.use_256 = 1;
  ModeEntry e{};
  e.mode_kind = 1;
  e.has_dac = 1;
  e.reg_ax = 8514;
  e.reg_bx = 0;  // adapter mode 0: 1024 x 768
  e.width = 1024;
  e.height = 768;
  e.colours = 256;
  e.bytes_per_line = 1024;
  e.granularity_kb = 64;
  e.plane_count = 1;
  apply(e);
  ASSERT_NE(display.ai_open, 0);
  for (int i = 0; i < 256; ++i) {
    dac_palette[i * 3] = uint8_t(i);
    dac_palette[i * 3 + 1] = uint8_t(255 - i);
    dac_palette[i * 3 + 2] = uint8_t(i * 7);
  }
  palette_pending = 1;
  load_palette();
  draw(1024, 768, 256);
  // The adapter shows the top six bits of each 8-bit component.
  EXPECT_EQ(wrong_pixels(1024, 768, 256,
                         [](uint8_t v) {
                           return std::array<uint8_t, 3>{widen6(uint8_t(v >> 2)),
                                                         widen6(uint8_t((255 - v) >> 2)),
                                                         widen6(uint8_t(uint8_t(v * 7) >> 2))};
                         }),
            0);
  set_video_mode(3, 0, 0, 0);
  EXPECT_EQ(display.ai_open, 0);
}

// A configured packed 16-colour mode (VESA 120h) on the S3, its VESA
// information ignored (/V) so the chip's own sequences run.
TEST_F(AdapterRows, PackedSixteenColourRowsOnTheS3) {
  for (const char* key : {"S3", "TS4000"}) {
    SCOPED_TRACE(key);
    mach::MachineConfig cfg;
    cfg.chip = key;
    cfg.vesa = mach::Vesa::v12;
    cfg.vram_kb = 1024;
    machine(cfg);
    std::memset(config_block.chip_key, 0, sizeof config_block.chip_key);
    std::strcpy(config_block.chip_key, key);
    state.opt_ignore_vesa = 1;
    detect_adapter();
    ASSERT_STREQ(kChipsetKeys[state.chipset_id], key);
    init_mode_state();
    state.use_256 = 0;
    ModeEntry e{};
    e.mode_kind = 0;
    e.has_dac = 1;
    e.reg_ax = 0x4F02;
    e.reg_bx = 0x120;
    e.width = 1280;
    e.height = 960;
    e.colours = 16;
    e.bytes_per_line = 640;
    e.granularity_kb = 64;
    e.plane_count = 1;
    state.mode16_index = 2;
    apply(e);
    ASSERT_EQ(display.packed_16, 1);
    ASSERT_EQ(mach::vga_mode().layout, mach::VgaLayout::packed16);
    // On the S3 the program writes the first pixel in the low nibble and the
    // chip shows it on the left; elsewhere both use the high nibble.
    draw(1280, 960, 16);
    EXPECT_EQ(wrong_pixels(1280, 960, 16,
                           [](uint8_t v) {
                             uint8_t r, g, b;
                             mach::vga_dac_get(mach::vga_palette_reg_get(v), r, g, b);
                             return std::array<uint8_t, 3>{widen6(r), widen6(g), widen6(b)};
                           }),
              0);
  }
}

}  // namespace
