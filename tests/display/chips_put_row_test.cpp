// End to end in one process, for every chipset key: the chip's BIOS mode is
// set through set_video_mode, a test picture is written row by row with
// put_row in pieces that start at odd columns (and, at 800 pixels a line,
// cross 64 KB inside a row), and the adapter's scanout must show exactly
// that picture. A bank sequence that the chip decodes differently puts rows
// of one bank into another, and the comparison fails.
#include <array>
#include <cstring>
#include <string>
#include <tuple>

#include "display/banks.h"
#include "display/mode_choice.h"
#include "display/row_output.h"
#include "machine/vga_core.h"
#include "machine/adapters.h"
#include "machine/video.h"
#include "unit/fixture.h"

namespace {

struct Chip {
  const char* key;
  uint8_t granularity_kb;  // what the chip's window register counts in
  mach::Vesa vesa;         // the VESA key needs the VESA BIOS; every other chip runs without
  bool decodes;            // GENERIC and CIRRUS decode nothing: their window shows bank 0
  uint8_t banks = 16;      // 64 KB banks the chip's sequence reaches (its memory, configured so)
};

const Chip kChips[] = {
    {"GENERIC", 64, mach::Vesa::none, false},  {"AHEADA", 64, mach::Vesa::none, true},
    {"AHEADB", 64, mach::Vesa::none, true},    {"ATIOLD", 64, mach::Vesa::none, true},
    {"ATINEW", 64, mach::Vesa::none, true},    {"CIRRUS", 64, mach::Vesa::none, false},
    {"CHIPSTECH", 16, mach::Vesa::none, true}, {"EVEREX", 64, mach::Vesa::none, true, 4},
    {"EVBIOS", 64, mach::Vesa::none, true},    {"GENOA", 64, mach::Vesa::none, true, 8},
    {"HEADLAND", 64, mach::Vesa::none, true},  {"OAK", 64, mach::Vesa::none, true},
    {"PARADISE", 4, mach::Vesa::none, true, 8},   {"TRI88BR", 64, mach::Vesa::none, true, 8},
    {"TRI88CS", 64, mach::Vesa::none, true},   {"TRI89", 64, mach::Vesa::none, true},
    {"TS3000", 64, mach::Vesa::none, true, 8},    {"TS4000", 64, mach::Vesa::none, true},
    {"TS4000HI", 64, mach::Vesa::none, true},  {"WD90C", 4, mach::Vesa::none, true},
    {"VIDEO7", 64, mach::Vesa::none, true},    {"VESA", 64, mach::Vesa::v12, true},
    {"ZYMOS", 64, mach::Vesa::none, true},     {"S3", 64, mach::Vesa::none, true},
    {"NCR", 64, mach::Vesa::none, true},       {"REALTEK", 64, mach::Vesa::none, true},
    {"QVISION", 4, mach::Vesa::none, true},    {"PRIMUS", 64, mach::Vesa::none, true},
    {"ACUMOS", 64, mach::Vesa::none, true},
};

struct Mode {
  const char* name;
  bool colours_256;
  int width, height;
  uint16_t vesa_number;  // the same mode on a VESA BIOS
  uint32_t bytes;        // of window addresses (planar bytes in 16-colour modes)
};

const Mode kModes[] = {
    {"38h_1024x768x256", true, 1024, 768, 0x105, 1024u * 768},
    {"30h_800x600x256", true, 800, 600, 0x103, 800u * 600},
    {"37h_1024x768x16", false, 1024, 768, 0x104, 128u * 768},
    {"29h_800x600x16", false, 800, 600, 0x102, 100u * 600},
};

uint8_t pattern(int x, int y, bool colours_256) {
  const int v = x * 7 + y * 13 + (x >> 5) * 3 + (y >> 3) * 5;
  return uint8_t(colours_256 ? v & 0xFF : v & 0x0F);
}

class ChipsPutRow : public ProgramTest,
                    public ::testing::WithParamInterface<std::tuple<Chip, Mode>> {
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

  // The machine and the program as start-up and the mode choice leave them.
  void set_mode(const Chip& chip, const Mode& mode) {
    mach::MachineConfig cfg;
    cfg.chip = chip.key;
    cfg.vesa = chip.vesa;
    cfg.vram_kb = 1024;
    mach::machine_init(cfg);
    std::memset(config_block.chip_key, 0, sizeof config_block.chip_key);
    std::strcpy(config_block.chip_key, chip.key);
    config_block.video_memory_64k = chip.banks;
    for (ModeEntry& e : config_block.modes_256) e.granularity_kb = chip.granularity_kb;
    for (ModeEntry& e : config_block.modes_16) e.granularity_kb = chip.granularity_kb;
    state.check_adapter = 0;
    detect_adapter();
    ASSERT_STREQ(kChipsetKeys[state.chipset_id], chip.key);
    init_mode_state();
    state.use_256 = mode.colours_256;
    state.image_width = int16_t(mode.width);
    state.image_height = int16_t(mode.height);
    // The entry of that size; on a VESA BIOS the probe has rebuilt the tables
    // with the 4F02h modes.
    ModeEntry* table = mode.colours_256 ? config_block.modes_256 : config_block.modes_16;
    int index = -1;
    for (int i = 0; i < kModesPerTable; ++i)
      if (table[i].width == mode.width && table[i].height == mode.height) index = i;
    ASSERT_GE(index, 0);
    const ModeEntry* e = &table[index];
    if (chip.vesa != mach::Vesa::none) {
      ASSERT_EQ(e->reg_ax, 0x4F02);
      ASSERT_EQ(e->reg_bx, mode.vesa_number);
    }
    if (mode.colours_256) state.mode256_index = int16_t(index);
    else state.mode16_index = int16_t(index);
    ASSERT_EQ(apply_mode_entry(e), 0);
    ASSERT_EQ(set_video_mode(e->reg_ax, e->reg_bx, e->reg_cx, e->reg_dx), 0);
    ASSERT_EQ(mach::vga_mode().width, mode.width);
    // A DAC whose 256 entries all differ, so that every value shows as itself.
    port_write(0x3C8, 0);
    for (int i = 0; i < 256; ++i) {
      port_write(0x3C9, uint8_t(i & 63));
      port_write(0x3C9, uint8_t(i >> 6));
      port_write(0x3C9, 0);
    }
  }

  // Each line in three pieces, split at odd columns that move from line to line.
  void draw_picture(const Mode& mode) {
    for (int y = 0; y < mode.height; ++y) {
      const int s1 = (1 + y * 74) % 400 | 1;
      const int s2 = (s1 + 201 + y * 10 % 300) | 1;
      const int cuts[4] = {0, s1, s2, mode.width};
      for (int p = 0; p < 3; ++p) {
        const int x = cuts[p], n = cuts[p + 1] - cuts[p];
        for (int i = 0; i < n; ++i) state.scratch_buffer[i] = pattern(x + i, y, mode.colours_256);
        ASSERT_EQ(put_row(kVideoWindow, int16_t(x), int16_t(y), 0, int16_t(n), 0), 0) << "line " << y;
      }
    }
  }

  // The colour a pixel value shows in: 256-colour values straight to the
  // DAC, 16-colour values through the palette registers.
  static std::array<uint8_t, 3> colour_of(uint8_t v, bool colours_256) {
    const uint8_t index = colours_256 ? v : mach::vga_palette_reg_get(v);
    uint8_t r, g, b;
    mach::vga_dac_get(index, r, g, b);
    auto widen = [](uint8_t c) { return uint8_t(c << 2 | c >> 4); };
    return {widen(r), widen(g), widen(b)};
  }

  // Pixels of the scanout that differ from `want(x, y)`, and the first of them.
  template <class Want>
  void compare(const Mode& mode, Want want) {
    mach::Frame f;
    mach::video_scanout(f);
    ASSERT_EQ(f.width, mode.width);
    ASSERT_EQ(f.height, mode.height);
    int wrong = 0, first_x = -1, first_y = -1;
    std::array<uint8_t, 3> first_want{}, first_got{};
    for (int y = 0; y < f.height; ++y) {
      for (int x = 0; x < f.width; ++x) {
        const auto c = colour_of(want(x, y), mode.colours_256);
        if (std::memcmp(&f.rgb[(size_t(y) * f.width + x) * 3], c.data(), 3) != 0) {
          if (wrong++ == 0) {
            first_x = x;
            first_y = y;
            first_want = c;
            std::memcpy(first_got.data(), &f.rgb[(size_t(y) * f.width + x) * 3], 3);
          }
        }
      }
    }
    EXPECT_EQ(wrong, 0) << "first wrong pixel at (" << first_x << ", " << first_y << "): RGB "
                        << int(first_got[0]) << "," << int(first_got[1]) << "," << int(first_got[2])
                        << " instead of " << int(first_want[0]) << "," << int(first_want[1]) << ","
                        << int(first_want[2]);
  }
};

TEST_P(ChipsPutRow, PictureAppearsPixelForPixel) {
  const auto& [chip, mode] = GetParam();
  if (mode.bytes > uint32_t(chip.banks) * 65536) GTEST_SKIP() << "more memory than the chip's banks reach";
  set_mode(chip, mode);
  if (HasFatalFailure()) return;
  draw_picture(mode);
  if (HasFatalFailure()) return;
  if (chip.decodes) {
    compare(mode, [&](int x, int y) { return pattern(x, y, mode.colours_256); });
    return;
  }
  // No bank register: every bank lands in the first, the last one written
  // wins, and the screen below the first 64 KB stays clear.
  const uint32_t pitch = uint16_t(state.bytes_per_line);
  const uint32_t bank_span = 65536;  // of window addresses: bytes, or planar bytes
  const uint32_t rows = uint32_t(mode.height);
  compare(mode, [&](int x, int y) -> uint8_t {
    const uint32_t column = mode.colours_256 ? uint32_t(x) : uint32_t(x) / 8;
    const uint32_t visible = mode.colours_256 ? uint32_t(mode.width) : uint32_t(mode.width) / 8;
    const uint32_t at = uint32_t(y) * pitch + column;
    if (at >= bank_span) return 0;
    // The last line that wrote this offset of the window, at whichever column.
    for (uint32_t last = rows; last-- > 0;) {
      const uint32_t from = (at + bank_span * 16 - (last * pitch) % bank_span) % bank_span;
      if (from < visible)
        return pattern(int(mode.colours_256 ? from : from * 8 + uint32_t(x) % 8), int(last), mode.colours_256);
    }
    return 0;
  });
}

std::string name_of(const ::testing::TestParamInfo<std::tuple<Chip, Mode>>& info) {
  return std::string(std::get<0>(info.param).key) + "_" + std::get<1>(info.param).name;
}

INSTANTIATE_TEST_SUITE_P(EveryChip, ChipsPutRow,
                         ::testing::Combine(::testing::ValuesIn(kChips), ::testing::ValuesIn(kModes)), name_of);

}  // namespace
