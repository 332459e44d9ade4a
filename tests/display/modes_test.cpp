// Adapter detection, mode choice, mode application, the hi-colour choice,
// the menu operations and setting the video mode, against the emulated PC.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "state/results.h"
#include "display/mode_choice.h"
#include "machine/vga_core.h"
#include "machine/adapter8514.h"
#include "machine/vesa.h"
#include "machine/video.h"
#include "unit/fixture.h"

namespace {

// Copy of config_block taken when this file's statics are initialised. SetUp and TearDown copy it
// back, so each test starts from the same mode tables and chip key whatever an earlier test wrote
// into the block.
const ConfigBlock kDelivered = config_block;

class ModesTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    config_block = kDelivered;
    // choose_hicolour_mode keeps the palette mode when has_palette is set (see
    // PicturesThatKeepThePaletteMode), so it is cleared here to keep one test's value out of the
    // next.
    has_palette = 0;
  }
  void TearDown() override {
    config_block = kDelivered;
    ProgramTest::TearDown();
  }

  // Boots the emulated PC with cfg and mounts the fixture's directory as drive C. The ASSERT only
  // returns from this helper, so a caller goes on after a failed mount.
  void machine(mach::MachineConfig cfg) {
    mach::machine_init(cfg);
    ASSERT_TRUE(mach::dos_mount('C', dir.string()));
  }

  // The start-up path of the program entry on a VGA, after the options.
  void start_vga() {
    // init_mode_state is called with vga_present already set; InitModeStateDefaults shows the
    // result: use_256 1, mode256_index 3, mode16_index 1, both tallest heights 768.
    state.vga_present = 1;
    init_mode_state();
  }
};

// Where an entry sits: "256/3", "16/0", "hi/2", or "none".
std::string where(const ModeEntry* e) {
  // A null entry means choose_mode found nothing to show.
  if (!e) return "none";
  // all_modes() is the base of three tables of ten entries each, laid end to end: 256-colour,
  // 16-colour, hi-colour. Flat index k is table k / 10 at position k % 10; for example, k = 12
  // gives "16/2".
  const ModeEntry* base = all_modes();
  for (int k = 0; k < 30; ++k) {
    if (e == base + k) {
      static const char* const kNames[3] = {"256", "16", "hi"};
      return std::string(kNames[k / 10]) + "/" + std::to_string(k % 10);
    }
  }
  // Any pointer outside the thirty entries, such as kStandard256, lands here.
  return "outside";
}

// Same field order as mode() below: kind, 1, reg_ax 4F02h, the given reg_bx, width, height,
// colours, bytes per line, 0 virtual rows, 64 KB granularity, one plane, 0 memory units, then 1,
// 0, 1.
ModeEntry hi_entry(int8_t kind, uint16_t bx, uint16_t w, uint16_t h, uint16_t colours, uint16_t bpl) {
  return ModeEntry{kind, 1, 0x4F02, bx, 0, 0, w, h, colours, bpl, 0, 64, 1, 0, 1, 0, 1};
}

// ---- choose_mode ------------------------------------------------------------------

enum Policy { kNormal, kAuto, kLocked };

// One choose_mode call: the policy flags, the colour class, the optional stored indexes, the
// picture size, the mode number passed as the first argument, the table slot expected from
// where(), and use_256 afterwards.
struct ChooseCase {
  const char* name;
  Policy policy;
  int use_256;
  int mode256_index, mode16_index;  // -1: as init_mode_state leaves them
  int width, height;
  int mode_no;
  const char* expected;
  int use_256_after;
};

// On the delivered tables, 256/0 is 320x200, 256/3 is 640x480, 256/5 is the last filled 256-colour
// slot, and 16/3 is the last filled 16-colour slot. A mode number n names flat slot n − 1 (6 gives
// 256/5, 12 gives 16/1). An empty slot falls back to the filled one before it, and 21 (an empty hi
// slot) is ignored. A 16-colour slot picked by index or number leaves use_256 at 1. Auto takes the
// first entry at least as large as the picture: 640x480 fits 256/3, and 641 wide needs 256/4.
const ChooseCase kChooseCases[] = {
    {"normal 320x200 gets mode 13h", kNormal, 1, -1, -1, 320, 200, 0, "256/0", 1},
    {"normal 321x200 gets the default index", kNormal, 1, -1, -1, 321, 200, 0, "256/3", 1},
    {"normal 320x201 gets the default index", kNormal, 1, -1, -1, 320, 201, 0, "256/3", 1},
    {"normal 16 colours takes mode16_index", kNormal, 0, -1, -1, 100, 100, 0, "16/1", 0},
    {"auto first entry large enough", kAuto, 1, -1, -1, 640, 480, 0, "256/3", 1},
    {"auto one pixel wider steps up", kAuto, 1, -1, -1, 641, 480, 0, "256/4", 1},
    {"auto larger than every entry gets the largest", kAuto, 1, -1, -1, 2000, 2000, 0, "256/5", 1},
    {"auto 16 colours larger than every entry", kAuto, 0, -1, -1, 2000, 2000, 0, "16/3", 0},
    {"auto small picture gets the smallest", kAuto, 1, -1, -1, 10, 10, 0, "256/0", 1},
    {"locked 256 index", kLocked, 1, 5, 0, 10, 10, 0, "256/5", 1},
    {"locked index through the contiguous tables", kLocked, 1, 12, 0, 10, 10, 0, "16/2", 1},
    {"locked 16 colours", kLocked, 0, 0, 2, 10, 10, 0, "16/2", 0},
    {"locked index naming an empty entry takes the one before", kLocked, 1, 8, 0, 10, 10, 0, "256/5", 1},
    {"locked hi index with an empty hi table falls back to 256", kLocked, 1, 22, 0, 10, 10, 0, "256/2", 1},
    {"locked index beyond the tables (/M 36)", kLocked, 1, 35, 0, 10, 10, 0, "256/5", 1},
    {"locked index beyond the tables (/M 42)", kLocked, 1, 41, 0, 10, 10, 0, "256/1", 1},
    {"mode number 6", kNormal, 1, -1, -1, 10, 10, 6, "256/5", 1},
    {"mode number 12", kNormal, 1, -1, -1, 10, 10, 12, "16/1", 1},
    {"mode number naming an empty entry takes the one before", kNormal, 1, -1, -1, 10, 10, 9, "256/5", 1},
    {"mode number 21 is left to the policy", kAuto, 1, -1, -1, 700, 500, 21, "256/4", 1},
    {"mode number 0 is left to the policy", kNormal, 1, -1, -1, 10, 10, 0, "256/0", 1},
};

class ChooseModeTest : public ModesTest, public ::testing::WithParamInterface<ChooseCase> {};

TEST_P(ChooseModeTest, PicksTheEntry) {
  const ChooseCase& c = GetParam();
  // kNormal clears both flags, kLocked sets only the lock, and kAuto sets only auto.
  state.opt_mode_lock = c.policy == kLocked;
  state.opt_auto_mode = c.policy == kAuto;
  // start_vga resets both stored indexes to their defaults, so a case's own indexes are written
  // after it.
  start_vga();
  state.use_256 = int16_t(c.use_256);
  if (c.mode256_index >= 0) state.mode256_index = int16_t(c.mode256_index);
  if (c.mode16_index >= 0) state.mode16_index = int16_t(c.mode16_index);
  state.image_width = int16_t(c.width);
  state.image_height = int16_t(c.height);
  // The second argument is the stage; LateStageLeavesTheEntry shows that stage 4 keeps the current
  // entry while stage 3 chooses again.
  EXPECT_EQ(choose_mode(c.mode_no, 0), kOk);
  EXPECT_EQ(where(state.mode_entry), c.expected);
  EXPECT_EQ(state.use_256, c.use_256_after);
  // Only the auto policy's switch to 16 colours for one picture sets temp_16_colour, and no case
  // here causes that switch.
  EXPECT_EQ(display.temp_16_colour, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, ChooseModeTest, ::testing::ValuesIn(kChooseCases),
                         [](const auto& info) {
                           // gtest test names may hold only letters, digits and underscores, so
                           // every other character of the description becomes '_'.
                           std::string n = info.param.name;
                           for (char& ch : n) {
                             // The cast keeps std::isalnum away from negative char values, which
                             // it does not accept.
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           }
                           return n;
                         });

// With an entry already chosen, stage 4 leaves the pointer untouched, while stage 3 re-chooses for
// the 320x200 picture and lands on 256/0.
TEST_F(ModesTest, LateStageLeavesTheEntry) {
  start_vga();
  state.image_width = 320;
  state.image_height = 200;
  const ModeEntry* before = &config_block.modes_256[4];
  state.mode_entry = before;
  choose_mode(0, 4);
  EXPECT_EQ(state.mode_entry, before);
  choose_mode(0, 3);
  EXPECT_EQ(where(state.mode_entry), "256/0");
}

TEST_F(ModesTest, NormalPolicyWithoutTallModesKeeps320x200) {
  // Only the 320x200 entry is left in the 256 table, so init_mode_state finds no tall 256-colour
  // modes and the normal policy keeps 256/0 even for an 800x600 picture.
  for (int i = 1; i < kModesPerTable; ++i) config_block.modes_256[i] = ModeEntry{};
  start_vga();
  EXPECT_EQ(display.tall_256_modes, 0);
  state.image_width = 800;
  state.image_height = 600;
  choose_mode(0, 0);
  EXPECT_EQ(where(state.mode_entry), "256/0");
}

TEST_F(ModesTest, ModeNumbersOfThe256TableNeedAVga) {
  // Without a VGA, mode number 3 (slot 256/2) is not honoured.
  state.vga_present = 0;
  init_mode_state();
  state.image_width = state.image_height = 10;
  choose_mode(3, 0);
  EXPECT_EQ(where(state.mode_entry), "16/1");  // the normal policy's 16-colour choice
}

TEST_F(ModesTest, AutoSwitchesToSixteenColoursForOnePictureAndBack) {
  // Tallest 256-colour mode 480 lines, tallest 16-colour mode 768.
  config_block.modes_256[4] = config_block.modes_256[5] = ModeEntry{};
  state.opt_auto_mode = 1;
  start_vga();
  ASSERT_EQ(display.max256_height, 480);
  ASSERT_EQ(display.max16_height, 768);

  // 600 lines exceed the 480-line limit of every 256-colour mode, so auto takes a 16-colour entry
  // and marks the switch as temporary with temp_16_colour.
  state.image_width = 800;
  state.image_height = 600;
  choose_mode(0, 0);
  EXPECT_EQ(where(state.mode_entry), "16/2");
  EXPECT_EQ(state.use_256, 0);
  EXPECT_EQ(display.temp_16_colour, 1);

  // restore_256_flag turns 256 colours back on and clears the mark. A second call, with no mark
  // set, leaves use_256 as it is.
  restore_256_flag();
  EXPECT_NE(state.use_256, 0);
  EXPECT_EQ(display.temp_16_colour, 0);
  state.image_width = 640;
  state.image_height = 480;
  choose_mode(0, 0);
  EXPECT_EQ(where(state.mode_entry), "256/3");
  restore_256_flag();  // nothing to undo
  EXPECT_EQ(state.use_256, 1);
}

// Even the tallest 16-colour mode (768 lines) is no taller than the tallest 256-colour one, so
// auto stays in 256 colours and takes the largest entry rather than switching.
TEST_F(ModesTest, AutoStaysWith256WhenNo16ColourModeIsTaller) {
  state.opt_auto_mode = 1;
  start_vga();
  state.image_width = 2000;
  state.image_height = 2000;
  choose_mode(0, 0);
  EXPECT_EQ(where(state.mode_entry), "256/5");
  EXPECT_EQ(display.temp_16_colour, 0);
}

TEST_F(ModesTest, EmptyClassTableRefusesTheMode) {
  // An all-zero 16-colour table with use_256 0: each policy must refuse and leave mode_entry null,
  // and apply_mode_entry must refuse that null entry too.
  std::memset(config_block.modes_16, 0, sizeof config_block.modes_16);
  for (Policy p : {kNormal, kAuto, kLocked}) {
    // The enum prints as its number: 0 normal, 1 auto, 2 locked.
    SCOPED_TRACE(p);
    state.opt_mode_lock = p == kLocked;
    state.opt_auto_mode = p == kAuto;
    state.use_256 = 0;
    state.image_width = state.image_height = 100;
    EXPECT_EQ(choose_mode(0, 0), kNotSupported);
    EXPECT_EQ(state.mode_entry, nullptr);
    EXPECT_EQ(apply_mode_entry(state.mode_entry), kNotSupported);
  }
}

// ---- step_mode -----------------------------------------------------------------------

struct StepCase {
  // A where() string to start from, the direction, whether step_mode should report a move, and the
  // slot expected afterwards.
  const char* from;
  bool up;
  bool moves;
  const char* to;
};

// step_mode moves one slot within the entry's own table and stops at either end, so 256/5 up and
// 16/0 down stay where they are.
TEST_F(ModesTest, StepModeMovesWithinItsTable) {
  const StepCase cases[] = {
      {"256/3", true, true, "256/4"},  {"256/3", false, true, "256/2"}, {"256/5", true, false, "256/5"},
      {"256/0", false, false, "256/0"}, {"16/0", false, false, "16/0"},  {"16/3", true, false, "16/3"},
      {"16/1", false, true, "16/0"},
  };
  start_vga();
  state.image_width = 640;
  state.image_height = 480;
  for (const StepCase& c : cases) {
    SCOPED_TRACE(std::string(c.from) + (c.up ? " up" : " down"));
    // The second character tells the tables apart: '6' in "16/…", '5' in "256/…".
    const bool in16 = c.from[1] == '6';
    // The slot is the single digit at the end of the string.
    const int index = c.from[std::strlen(c.from) - 1] - '0';
    state.mode_entry = in16 ? &config_block.modes_16[index] : &config_block.modes_256[index];
    // Zeroing screen_width makes a changed width evidence that step_mode applied the new entry.
    state.screen_width = 0;
    EXPECT_EQ(step_mode(c.up), c.moves);
    EXPECT_EQ(where(state.mode_entry), c.to);
    EXPECT_EQ(state.screen_width, c.moves ? state.mode_entry->width : 0);  // applied only when moved
  }
}

TEST_F(ModesTest, StepModeWithoutAnEntryDoesNothing) {
  state.mode_entry = nullptr;
  EXPECT_FALSE(step_mode(true));
  // kStandard256 lies outside the thirty table slots, so there is no neighbour to step to.
  state.mode_entry = &kStandard256;  // not one of the tables
  EXPECT_FALSE(step_mode(false));
}

// ---- apply_mode_entry ------------------------------------------------------------------

struct ApplyCase {
  // An entry, the program state it is applied under, and every field apply_mode_entry derives into
  // desc and state.
  const char* name;
  ModeEntry entry;
  int use_256;
  uint16_t memory_64k;
  int image_w, image_h;
  uint16_t bytes_per_line, virtual_rows, bank_count, memory_units;
  uint8_t bank_step, pixel_bits, pixel_bytes, component_bits;
  int packed_16;
};

// Builds an entry with reg_ax 4F02h and reg_bx 101h. A vrows of 0 leaves virtual rows to be
// derived, and gran is the window granularity in KB.
constexpr ModeEntry mode(int8_t kind, uint16_t w, uint16_t h, uint16_t colours, uint16_t bpl, uint8_t planes,
                         uint8_t units, uint16_t vrows = 0, uint8_t gran = 64) {
  return ModeEntry{kind, 1, 0x4F02, 0x101, 0, 0, w, h, colours, bpl, vrows, gran, planes, units, 1, 0, 0};
}

// Rows = memory units × 65536 / bytes per line, truncated to 16 bits. Under use_256 a planar entry
// multiplies this by its planes: 10485 × 4 = 41940. The bank count covers the taller of screen and
// picture: 768 × 128 = 98304 bytes is 2 banks. Memory units come from the entry if it sets them
// (12 becomes 8), otherwise from video_memory_64k (0 becomes 1, 24 becomes 16). The bank step is
// 16 for 4 KB granularity and 1 for every other value.
const ApplyCase kApplyCases[] = {
    // 16 x 65536 / 640 = 1638 rows; 480 x 640 bytes span 5 banks.
    {"256 colours 640x480", mode(1, 640, 480, 256, 640, 1, 0), 1, 16, 640, 480, 640, 1638, 5, 16, 1, 8, 1, 8, 0},
    // A picture taller than the screen counts its own rows for the banks.
    {"tall picture", mode(1, 640, 480, 256, 640, 1, 0), 1, 16, 640, 2000, 640, 1638, 20, 16, 1, 8, 1, 8, 0},
    // 16 colours: 65536 / bytes per line, then 768 for 1024 wide, 1024 for 1280 wide.
    {"16 colours 800x600", mode(0, 800, 600, 16, 100, 4, 0), 0, 16, 10, 10, 100, 655, 1, 16, 1, 1, 1, 2, 0},
    {"16 colours 1024 wide", mode(0, 1024, 768, 16, 128, 4, 0), 0, 16, 10, 10, 128, 768, 2, 16, 1, 1, 1, 2, 0},
    {"16 colours 1280 wide", mode(0, 1280, 1024, 16, 160, 4, 0), 0, 16, 10, 10, 160, 1024, 3, 16, 1, 1, 1, 2, 0},
    // Planar with use_256 on: times the plane count.
    {"planar under use_256", mode(0, 800, 600, 16, 100, 4, 0), 1, 16, 10, 10, 100, 41940, 1, 16, 1, 1, 1, 2, 0},
    // The 32-bit product keeps its low 16 bits: 16 x 65536 / 10 = 0x19999.
    {"rows wrap to 16 bits", mode(1, 10, 10, 256, 10, 1, 0), 1, 16, 10, 10, 10, 0x9999, 1, 16, 1, 8, 1, 8, 0},
    // 360 wide: a quarter of each line in each plane.
    {"360 wide quarter", mode(1, 360, 480, 256, 360, 1, 1), 1, 16, 10, 10, 90, 728, 1, 1, 1, 8, 1, 8, 0},
    {"packed 16 colours", mode(0, 1280, 960, 16, 640, 1, 0), 1, 16, 10, 10, 640, 1638, 10, 16, 1, 4, 1, 2, 1},
    {"stored virtual rows win", mode(1, 640, 480, 256, 640, 1, 0, 999), 1, 16, 10, 10, 640, 999, 5, 16, 1, 8, 1, 8, 0},
    {"memory units of the entry", mode(1, 640, 480, 256, 640, 1, 4), 1, 16, 10, 10, 640, 409, 5, 4, 1, 8, 1, 8, 0},
    {"15-bit", mode(2, 640, 480, 0, 1280, 1, 0), 1, 16, 10, 10, 1280, 819, 10, 16, 1, 15, 2, 8, 0},
    {"16-bit", mode(3, 640, 480, 0, 1280, 1, 0), 1, 16, 10, 10, 1280, 819, 10, 16, 1, 16, 2, 8, 0},
    {"24-bit", mode(4, 640, 480, 123, 1920, 1, 0), 1, 16, 10, 10, 1920, 546, 15, 16, 1, 24, 3, 8, 0},
    {"32-bit", mode(5, 640, 480, 123, 2560, 1, 0), 1, 16, 10, 10, 2560, 409, 19, 16, 1, 32, 4, 8, 0},
    {"granularity 4 KB", mode(1, 640, 480, 256, 640, 1, 0, 0, 4), 1, 16, 10, 10, 640, 1638, 5, 16, 16, 8, 1, 8, 0},
    // Edited nonsense: defined results, no division by zero.
    {"granularity 0", mode(1, 640, 480, 256, 640, 1, 0, 0, 0), 1, 16, 10, 10, 640, 1638, 5, 16, 1, 8, 1, 8, 0},
    {"granularity 48", mode(1, 640, 480, 256, 640, 1, 0, 0, 48), 1, 16, 10, 10, 640, 1638, 5, 16, 1, 8, 1, 8, 0},
    {"granularity 128", mode(1, 640, 480, 256, 640, 1, 0, 0, 128), 1, 16, 10, 10, 640, 1638, 5, 16, 1, 8, 1, 8, 0},
    {"memory units 12 round down", mode(1, 640, 480, 256, 640, 1, 12), 1, 16, 10, 10, 640, 819, 5, 8, 1, 8, 1, 8, 0},
    {"memory 0 gives one bank", mode(1, 640, 480, 256, 640, 1, 0), 1, 0, 10, 10, 640, 102, 5, 1, 1, 8, 1, 8, 0},
    {"memory 24 gives 16 banks", mode(1, 640, 480, 256, 640, 1, 0), 1, 24, 10, 10, 640, 1638, 5, 16, 1, 8, 1, 8, 0},
};

class ApplyTest : public ModesTest, public ::testing::WithParamInterface<ApplyCase> {};

TEST_P(ApplyTest, DerivedFields) {
  const ApplyCase& c = GetParam();
  config_block.video_memory_64k = c.memory_64k;
  state.use_256 = int16_t(c.use_256);
  state.image_width = int16_t(c.image_w);
  state.image_height = int16_t(c.image_h);
  // Set to 3 so that the check for 1 below proves apply_mode_entry writes pixel_bytes.
  state.pixel_bytes = 3;
  // Copy of the record, compared at the end to show that apply only reads it.
  const ModeEntry stored = c.entry;
  ASSERT_EQ(apply_mode_entry(&c.entry), kOk);
  EXPECT_EQ(desc->bytes_per_line, c.bytes_per_line);
  EXPECT_EQ(state.bytes_per_line, int16_t(c.bytes_per_line));
  EXPECT_EQ(desc->virtual_rows, c.virtual_rows);
  EXPECT_EQ(uint16_t(state.virtual_rows), c.virtual_rows);
  EXPECT_EQ(state.bank_count, c.bank_count);
  EXPECT_EQ(state.memory_units, c.memory_units);
  EXPECT_EQ(desc->memory_units, uint8_t(c.memory_units));
  EXPECT_EQ(desc->bank_step, c.bank_step);
  EXPECT_EQ(state.bank_step, c.bank_step);
  EXPECT_EQ(desc->pixel_bits, c.pixel_bits);
  EXPECT_EQ(desc->pixel_bytes, c.pixel_bytes);
  EXPECT_EQ(desc->component_bits, c.component_bits);
  EXPECT_EQ(display.packed_16, c.packed_16);
  EXPECT_EQ(state.pixel_bytes, 1);
  EXPECT_EQ(desc->mode_kind, uint8_t(c.entry.mode_kind));
  EXPECT_EQ(desc->screen_width, c.entry.width);
  EXPECT_EQ(desc->screen_height, c.entry.height);
  EXPECT_EQ(desc->mode_params[0], c.entry.reg_ax);
  EXPECT_EQ(desc->mode_params[1], c.entry.reg_bx);
  // The shown size is the picture clipped to the screen, and the shown virtual rows are clipped to
  // the picture's height.
  EXPECT_EQ(desc->shown_width, std::min<int>(c.image_w, c.entry.width));
  EXPECT_EQ(desc->shown_height, std::min<int>(c.image_h, c.entry.height));
  EXPECT_EQ(desc->shown_virtual_rows, std::min<int>(c.virtual_rows, c.image_h));
  EXPECT_EQ(std::memcmp(&stored, &c.entry, sizeof stored), 0);  // the record itself is not changed
}

INSTANTIATE_TEST_SUITE_P(Cases, ApplyTest, ::testing::ValuesIn(kApplyCases), [](const auto& info) {
  std::string n = info.param.name;
  for (char& ch : n) {
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  }
  return n;
});

TEST_F(ModesTest, ApplyRefusesRecordsThatCannotBeShown) {
  const ModeEntry refused[] = {
      mode(1, 0, 480, 256, 640, 1, 0),    // empty
      mode(1, 640, 0, 256, 640, 1, 0),    // no lines
      mode(1, 640, 480, 256, 0, 1, 0),    // no bytes per line
      mode(1, 360, 480, 256, 3, 1, 0),    // a quarter of 3 bytes
      mode(6, 640, 480, 256, 640, 1, 0),  // unknown kind
      mode(-1, 640, 480, 256, 640, 1, 0),
  };
  state.use_256 = 1;
  // A good 640-wide entry is applied first, so each refusal can be shown to leave desc and
  // screen_width exactly as that entry set them.
  ASSERT_EQ(apply_mode_entry(&config_block.modes_256[3]), kOk);
  const ImageDesc before = *desc;
  for (const ModeEntry& e : refused) {
    EXPECT_EQ(apply_mode_entry(&e), kNotSupported);
    EXPECT_EQ(std::memcmp(&before, desc, sizeof before), 0);
    EXPECT_EQ(state.screen_width, 640);
  }
  EXPECT_EQ(apply_mode_entry(nullptr), kNotSupported);
}

// ---- choose_hicolour_mode -------------------------------------------------------------------

// A hi-colour table of the machine's VESA 1.2 modes, richest kind first. The
// mode numbers carry bit 15 so that the BIOS keeps display memory and the
// program's own clearing can be seen.
class HicolourTest : public ModesTest {
 protected:
  void SetUp() override {
    ModesTest::SetUp();
    // Hi slots 0 and 1 are 24-bit, 2 is 16-bit, 3 and 4 are 15-bit. The search walks this order,
    // so the richest fitting kind wins.
    ModeEntry* hi = config_block.modes_hi;
    hi[0] = hi_entry(4, 0x8112, 640, 480, 123, 1920);
    hi[1] = hi_entry(4, 0x8115, 800, 600, 321, 2400);
    hi[2] = hi_entry(3, 0x8111, 640, 480, 0, 1280);
    hi[3] = hi_entry(2, 0x8110, 640, 480, 0, 1280);
    hi[4] = hi_entry(2, 0x8116, 1024, 768, 0, 2048);
    mach::MachineConfig cfg;
    // Boots with 4096 KB of display memory.
    cfg.vram_kb = 4096;
    machine(cfg);
    state.chipset_id = 21;  // VESA windows
    display.hicolour_available = 1;
    state.vga_present = 1;
    state.use_256 = 1;
    // Three bytes a pixel in the picture rows. PicturesThatKeepThePaletteMode shows that one byte
    // keeps the palette mode.
    row_source->pixel_bytes = 3;
  }

  // The palette mode that choose_mode picked, applied.
  void palette_mode(int index, int image_w, int image_h) {
    // The picture size is set before applying, because apply_mode_entry clips the shown size and
    // margins against it.
    state.image_width = int16_t(image_w);
    state.image_height = int16_t(image_h);
    ASSERT_EQ(apply_mode_entry(&config_block.modes_256[index]), kOk);
  }
};

struct HiCase {
  const char* name;
  // 0 accepts any kind; otherwise it is the mode kind that is wanted.
  int lock_class;
  bool locked;
  int palette_index;  // modes_256 entry chosen before
  // A value of -1 means no hi entry fits and the palette mode stays.
  int expected;       // modes_hi entry, or -1 for none
  // The pixel bytes returned: 3 for 24-bit, 2 for 15- and 16-bit, 1 when nothing is switched.
  int result;
};

TEST_F(HicolourTest, PicksTheFirstFittingEntry) {
  // Unlocked, the first entry of the class at least as large as the palette screen wins. After
  // 800x600 (slot 4), class 2 skips 640x480 and takes 1024x768 (hi/4). Locked asks for the same
  // size: 800x600 gives hi/1, which has no 15-bit twin. After mode 13h (slot 0) any size fits, so
  // class 2 takes hi/3. Class 1 and class 5 find no entry.
  const HiCase cases[] = {
      {"any kind, richest first", 0, false, 3, 0, 3},
      {"24-bit class", 4, false, 3, 0, 3},
      {"16-bit class", 3, false, 3, 2, 2},
      {"15-bit at least the screen", 2, false, 4, 4, 2},
      {"no 32-bit entry", 5, false, 3, -1, 1},
      {"256 class takes none", 1, false, 3, -1, 1},
      {"locked wants the same size", 0, true, 4, 1, 3},
      {"locked 15-bit 800x600 has none", 2, true, 4, -1, 1},
      {"mode 13h takes any size", 2, false, 0, 3, 2},
      {"larger than every entry", 0, false, 5, 4, 2},
  };
  for (const HiCase& c : cases) {
    SCOPED_TRACE(c.name);
    state.mode_lock_class = int16_t(c.lock_class);
    state.opt_mode_lock = c.locked;
    // With a 300x100 picture the margins are positive: on a 640x480 hi mode, (640 − 300) / 2 = 170
    // and (480 − 100) / 2 = 190.
    palette_mode(c.palette_index, 300, 100);
    const ImageDesc before = *desc;
    EXPECT_EQ(choose_hicolour_mode(), c.result);
    EXPECT_EQ(state.pixel_bytes, c.result);
    EXPECT_EQ(desc->pixel_bytes, c.result);
    // current_bank reads 99 after every call, whether or not a hi entry was taken.
    EXPECT_EQ(display.current_bank, 99);
    if (c.expected < 0) {
      EXPECT_EQ(display.hicolour_kind, 1);
      EXPECT_EQ(desc->screen_width, before.screen_width);
      continue;
    }
    const ModeEntry& e = config_block.modes_hi[c.expected];
    EXPECT_EQ(display.hicolour_kind, e.mode_kind);
    EXPECT_EQ(desc->mode_kind, e.mode_kind);
    EXPECT_EQ(desc->screen_width, e.width);
    EXPECT_EQ(state.screen_height, e.height);
    EXPECT_EQ(desc->bytes_per_line, e.bytes_per_line);
    EXPECT_EQ(desc->mode_params[1], e.reg_bx);
    EXPECT_EQ(desc->margin_x, (e.width - 300) / 2);
    EXPECT_EQ(state.margin_y, (e.height - 100) / 2);
    // The bank count and memory units come out at 15 for every entry taken here, whatever its
    // size.
    EXPECT_EQ(state.bank_count, 15);
    EXPECT_EQ(desc->memory_units, 15);
    EXPECT_EQ(display.colour_order, e.colours);
    // colour_order copies the entry's colours field, and only hi/1, whose colours value is 321,
    // gives variant 1.
    EXPECT_EQ(desc->hicolour_variant, e.colours == 321 ? 1 : 0);
    EXPECT_EQ(state.text_colour, 0xFF);
    // The emulated BIOS reports the mode number without bit 15: 8112h & 1FFh = 112h.
    EXPECT_EQ(mach::vesa_current_mode(), e.reg_bx & 0x1FF);
  }
}

TEST_F(HicolourTest, VirtualRowsAndMarginsOfALargePicture) {
  palette_mode(3, 2000, 1000);
  ASSERT_EQ(choose_hicolour_mode(), 3);
  // 16 × 65536 / 1920 = 546 rows: the palette mode's 16 memory units over the 24-bit entry's line.
  EXPECT_EQ(desc->virtual_rows, 16 * 65536 / 1920);  // memory_units of the palette mode
  // The 1000-line picture is shown only down to the 546 virtual rows.
  EXPECT_EQ(desc->shown_height, 546);
  // A 2000-wide picture on a 640-wide screen gives a negative centring margin, which is stored as
  // 0.
  EXPECT_EQ(desc->margin_x, 0);  // negative margins become 0
  EXPECT_EQ(desc->margin_y, 0);
}

TEST_F(HicolourTest, ClearsBanksFifteenToOneAndLeavesBankZero) {
  palette_mode(3, 640, 480);
  auto& vram = mach::vga_memory();
  // Every byte is preset to AAh, so a 0 marks a byte that choose_hicolour_mode cleared. Only the
  // first and last byte of each bank are checked.
  std::fill(vram.begin(), vram.end(), 0xAA);
  ASSERT_EQ(choose_hicolour_mode(), 3);
  EXPECT_EQ(vram[0], 0xAA);
  EXPECT_EQ(vram[65535], 0xAA);
  for (uint32_t bank = 1; bank <= 15; ++bank) {
    SCOPED_TRACE(bank);
    EXPECT_EQ(vram[bank * 65536], 0);
    EXPECT_EQ(vram[bank * 65536 + 65535], 0);
  }
  EXPECT_EQ(vram[16 * 65536], 0xAA);  // beyond bank 15
}

TEST_F(HicolourTest, PicturesThatKeepThePaletteMode) {
  // One condition that keeps the palette mode per row, each with the others at values that would
  // allow a switch.
  struct Gate {
    const char* name;
    int use_256, available, palette, pixel_bytes;
  };
  const Gate gates[] = {
      {"16 colours", 0, 1, 0, 3},
      {"no hi-colour modes", 1, 0, 0, 3},
      {"picture with a palette", 1, 1, 1, 3},
      {"one byte per pixel", 1, 1, 0, 1},
  };
  for (const Gate& g : gates) {
    SCOPED_TRACE(g.name);
    palette_mode(3, 300, 100);
    state.use_256 = int16_t(g.use_256);
    display.hicolour_available = int16_t(g.available);
    has_palette = int16_t(g.palette);
    row_source->pixel_bytes = uint8_t(g.pixel_bytes);
    // In every case the call returns 1, the 640-wide palette screen stays, and pixel_bytes drops
    // to 1. hicolour_kind follows use_256.
    EXPECT_EQ(choose_hicolour_mode(), 1);
    EXPECT_EQ(display.hicolour_kind, g.use_256);
    EXPECT_EQ(desc->screen_width, 640);
    EXPECT_EQ(state.pixel_bytes, 1);
  }
}

// ---- Menu operations ----------------------------------------------------------------

TEST_F(ModesTest, ToggleColourClass) {
  // Only 1 turns into 0 and 0 into 1, and 0 into 1 only with a VGA. Without one the class is
  // always forced to 0, and a nonzero value such as 2 counts as on.
  struct Case {
    int use_256, vga, after;
  };
  const Case cases[] = {{1, 1, 0}, {0, 1, 1}, {0, 0, 0}, {1, 0, 0}, {2, 1, 0}};
  for (const Case& c : cases) {
    state.use_256 = int16_t(c.use_256);
    state.vga_present = int16_t(c.vga);
    toggle_colour_class();
    EXPECT_EQ(state.use_256, c.after) << c.use_256 << " " << c.vga;
  }
}

TEST_F(ModesTest, StepIndex) {
  start_vga();  // max256_height 768, max16_height 768
  struct Case {
    int use_256, index, screen_height;
    bool up;
    int after;
  };
  // Up stops at the class's tallest height (768) and down stops at 0. Slot 9, the last of ten,
  // stays even on a 200-line screen. Each step moves by one slot.
  const Case cases[] = {
      {1, 3, 480, true, 4}, {1, 5, 768, true, 5}, {1, 0, 200, false, 0}, {1, 2, 400, false, 1},
      {0, 1, 480, true, 2}, {0, 3, 768, true, 3}, {0, 0, 350, false, 0}, {1, 9, 200, true, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.use_256 << " " << c.index << " " << c.up);
    state.use_256 = int16_t(c.use_256);
    state.mode256_index = state.mode16_index = int16_t(c.index);
    state.screen_height = int16_t(c.screen_height);
    step_index(c.up);
    EXPECT_EQ(c.use_256 ? state.mode256_index : state.mode16_index, c.after);
    EXPECT_EQ(c.use_256 ? state.mode16_index : state.mode256_index, c.index);  // the other class stays
  }
}

TEST_F(ModesTest, ResolutionPolicyCycles) {
  // The order is locked, then auto, then normal, then locked again. Each step sets both flags, so
  // the two are never on together.
  state.opt_mode_lock = 1;
  cycle_resolution_policy();
  EXPECT_EQ(state.opt_mode_lock, 0);
  EXPECT_EQ(state.opt_auto_mode, 1);
  cycle_resolution_policy();
  EXPECT_EQ(state.opt_mode_lock, 0);
  EXPECT_EQ(state.opt_auto_mode, 0);
  cycle_resolution_policy();
  EXPECT_EQ(state.opt_mode_lock, 1);
  EXPECT_EQ(state.opt_auto_mode, 0);
}

TEST_F(ModesTest, ModeLockClass) {
  // A refused value, such as 5, leaves the class as it was. Values 3 and 0 are stored.
  set_mode_lock_class(3);
  EXPECT_EQ(state.mode_lock_class, 3);
  set_mode_lock_class(5);  // outside the question's answers
  EXPECT_EQ(state.mode_lock_class, 3);
  set_mode_lock_class(0);
  EXPECT_EQ(state.mode_lock_class, 0);
}

// ---- detect_adapter and init_mode_state ------------------------------------------------------

mach::MachineConfig without_vesa() {
  mach::MachineConfig cfg;
  // The fixture's default machine has a VESA 1.2 BIOS, which would make the detected chip VESA.
  // Tests that want the block's chip key boot without it.
  cfg.vesa = mach::Vesa::none;
  return cfg;
}

TEST_F(ModesTest, DetectsTheVga) {
  machine(without_vesa());
  // check_adapter 1 has detect_adapter probe the hardware. Without a VESA BIOS the chip comes from
  // the block's key, and no hi-colour modes are offered.
  state.check_adapter = 1;
  EXPECT_EQ(detect_adapter(), 0);
  EXPECT_EQ(state.vga_present, 1);
  EXPECT_EQ(state.chipset_id, 17);  // TS4000 as delivered
  EXPECT_EQ(state.memory_units, 16);
  EXPECT_EQ(display.hicolour_available, 0);
}

TEST_F(ModesTest, AnEgaIsNoVga) {
  mach::MachineConfig cfg = without_vesa();
  cfg.adapter = mach::Adapter::ega;
  machine(cfg);
  state.check_adapter = 1;
  EXPECT_EQ(detect_adapter(), 0);
  EXPECT_EQ(state.vga_present, 0);
}

TEST_F(ModesTest, NoAdapterEndsTheProgram) {
  mach::MachineConfig cfg = without_vesa();
  cfg.adapter = mach::Adapter::none;
  machine(cfg);
  state.check_adapter = 1;
  // A death test: detect_adapter runs in a child process, which must exit with code 255.
  EXPECT_EXIT(detect_adapter(), ::testing::ExitedWithCode(255), "");
}

TEST_F(ModesTest, OptionOWithAnEmpty256TableLeavesTheVgaOff) {
  machine(without_vesa());
  // An empty first 256-colour slot is enough for detect_adapter to report no VGA on VGA hardware,
  // and 256 colours then stay off, even through toggle_colour_class.
  config_block.modes_256[0] = ModeEntry{};
  state.check_adapter = 0;
  detect_adapter();
  EXPECT_EQ(state.vga_present, 0);
  init_mode_state();
  if (state.opt_ega || !state.vga_present) state.use_256 = 0;  // as the entry does
  EXPECT_EQ(state.use_256, 0);
  toggle_colour_class();
  EXPECT_EQ(state.use_256, 0);
}

TEST_F(ModesTest, ChipKeysFromTheBlock) {
  struct Case {
    const char* key;
    int id;
  };
  // Keys match exactly and are case-sensitive: lower-case "ts4000", an unknown key and an empty
  // key all give id 0. Only TRI88BR (13) sets odd_bank_window.
  const Case cases[] = {{"TRI88BR", 13}, {"NCR", 24}, {"ts4000", 0}, {"NOSUCH", 0}, {"", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    machine(without_vesa());
    // Each key is detected from fresh program and display state, so the previous key's id and
    // window flag cannot carry over.
    reset_program_state();
    reset_display_state();
    std::memset(config_block.chip_key, 0, sizeof config_block.chip_key);
    std::strcpy(config_block.chip_key, c.key);
    detect_adapter();
    EXPECT_EQ(state.chipset_id, c.id);
    EXPECT_EQ(display.odd_bank_window, c.id == 13 ? 1 : 0);
  }
  // A key filling its whole field without a terminator is no key.
  std::memset(config_block.chip_key, 'A', sizeof config_block.chip_key);
  reset_program_state();
  detect_adapter();
  EXPECT_EQ(state.chipset_id, 0);
}

TEST_F(ModesTest, VesaBiosMakesTheChipVesa) {
  // Found, the VESA BIOS outranks the block's key (id 21) and brings hi-colour modes.
  state.check_adapter = 1;  // the fixture's machine has the default VESA 1.2 BIOS
  EXPECT_EQ(detect_adapter(), 0);
  EXPECT_EQ(state.chipset_id, 21);
  EXPECT_EQ(display.hicolour_available, 1);
  state.opt_ignore_vesa = 1;
  // The VESA probe rewrites the mode tables, so the delivered block is put back before the second
  // detection.
  config_block = kDelivered;
  reset_program_state();
  // Set after reset_program_state, so that the flag is in force for the second detection. Ignoring
  // the VESA BIOS gives back the block's TS4000 (17).
  state.opt_ignore_vesa = 1;
  detect_adapter();
  EXPECT_EQ(state.chipset_id, 17);
}

TEST_F(ModesTest, InitModeStateDefaults) {
  start_vga();
  EXPECT_EQ(state.use_256, 1);
  // Slot 3 of the 256 table, and slot 1 of the 16 table.
  EXPECT_EQ(state.mode256_index, 3);  // 640x480, the last with at most 480 lines
  EXPECT_EQ(state.mode16_index, 1);
  EXPECT_EQ(display.max256_height, 768);
  EXPECT_EQ(display.max16_height, 768);
  EXPECT_EQ(display.tall_256_modes, 1);
}

// ---- set_video_mode -------------------------------------------------------------------

uint8_t seq(uint8_t i) { return port_read_index(0x3C4, i); }
// Reads a VGA graphics controller register through 3CEh/3CFh.
uint8_t gc(uint8_t i) { return port_read_index(0x3CE, i); }

TEST_F(ModesTest, NcrFixUpSetsItsBits) {
  mach::MachineConfig cfg = without_vesa();
  cfg.chip = "NCR";
  machine(cfg);
  state.chipset_id = 24;
  // Sequencer 1Eh is cleared first, so bits 3 and 4 found set afterwards were written by
  // set_video_mode. Sequencer 05h bit 0 is checked too.
  port_write_index(0x3C4, 0x1E, 0x00);
  ASSERT_EQ(set_video_mode(0x12, 0, 0, 0), 0);
  EXPECT_EQ(seq(0x05) & 0x01, 0x01);
  EXPECT_EQ(seq(0x1E) & 0x18, 0x18);
  ASSERT_EQ(set_video_mode(3, 0, 0, 0), 0);  // on text mode too
  EXPECT_EQ(seq(0x1E) & 0x18, 0x18);
}

TEST_F(ModesTest, QvisionFixUpOnlyInGraphicsModes) {
  mach::MachineConfig cfg = without_vesa();
  cfg.chip = "QVISION";
  machine(cfg);
  state.chipset_id = 26;
  // The mode set puts the chip's registers back to 0; the fix-up unlocks
  // (GC 0Fh bits 0-2 = 5) and maps 128 KB at A0000h (GC 06h bits 2-3 clear).
  ASSERT_EQ(set_video_mode(0x13, 0, 0, 0), 0);
  EXPECT_EQ(gc(0x0F) & 0x07, 5);
  EXPECT_EQ(gc(0x06) & 0x0C, 0);
  ASSERT_EQ(set_video_mode(3, 0, 0, 0), 0);
  // After the text mode set no fix-up runs, so the registers keep the values the mode set left.
  EXPECT_EQ(gc(0x0F) & 0x07, 0);
  EXPECT_EQ(gc(0x06) & 0x0C, 0x0C);  // text mode keeps its B8000 map
}

TEST_F(ModesTest, S3FixUpUnlocksAndEnables) {
  mach::MachineConfig cfg = without_vesa();
  cfg.chip = "S3";
  machine(cfg);
  state.chipset_id = 23;
  ASSERT_EQ(set_video_mode(0x13, 0, 0, 0), 0);
  // CRTC registers through 3D4h: register 38h must hold exactly 48h, and bit 6 of 32h and bit 0 of
  // 31h must be set.
  EXPECT_EQ(port_read_index(0x3D4, 0x38), 0x48);
  EXPECT_EQ(port_read_index(0x3D4, 0x32) & 0x40, 0x40);
  EXPECT_EQ(port_read_index(0x3D4, 0x31) & 0x01, 0x01);
}

TEST_F(ModesTest, TextFontAfterEachMode) {
  machine(without_vesa());
  state.use_256 = 1;
  // In mode 13h with 256 colours, the text font is the one the BIOS vector 43h points at, with the
  // BIOS character height of 8.
  ASSERT_EQ(set_video_mode(0x13, 0, 0, 0), 0);
  EXPECT_EQ(state.char_height, bios_char_height());
  EXPECT_EQ(state.char_height, 8);
  EXPECT_EQ(display.text_font, bios_vector(0x43));
  EXPECT_NE(display.text_font, kBuiltinFont);
  EXPECT_EQ(state.graphics_active, 1);

  // Mode 12h uses the built-in 16-line font.
  ASSERT_EQ(set_video_mode(0x12, 0, 0, 0), 0);
  EXPECT_EQ(state.char_height, 16);
  EXPECT_EQ(display.text_font, kBuiltinFont);

  state.use_256 = 0;  // mode 13h without 256 colours: the built-in font
  ASSERT_EQ(set_video_mode(0x13, 0, 0, 0), 0);
  EXPECT_EQ(state.char_height, 16);
  EXPECT_EQ(display.text_font, kBuiltinFont);
}

TEST_F(ModesTest, TextModeDescribesItself) {
  machine(without_vesa());
  // Preset to 3, so the later check of 1 shows that the mode set rewrote it.
  state.pixel_bytes = 3;
  ASSERT_EQ(set_video_mode(0x12, 0, 0, 0), 0);
  // Mode 3 is set after a graphics mode; its description afterwards is 640x400 with 640 bytes a
  // line and graphics_active cleared.
  ASSERT_EQ(set_video_mode(3, 0, 0, 0), 0);
  EXPECT_EQ(state.graphics_active, 0);
  EXPECT_EQ(state.screen_width, 640);
  EXPECT_EQ(state.screen_height, 400);
  EXPECT_EQ(state.bytes_per_line, 640);
  EXPECT_EQ(state.pixel_bytes, 1);
  EXPECT_EQ(mach::video_mode(), 3);
}

TEST_F(ModesTest, BankBookkeepingAfterAModeSet) {
  struct Case {
    int index256, index16, use_256, temp16, packed;
    int current, selected, linear;
  };
  // Each case seeds current_bank 7, selected_bank 5 and plane_access 1, so every expected value is
  // one set_video_mode wrote. plane_access always ends at 0.
  const Case cases[] = {
      {0, 0, 1, 0, 0, 7, 0, 1},   // no bank reprogrammed until one other than 0 is needed
      {0, 1, 0, 0, 0, 7, 0, 0},   // planar: not linear
      {3, 1, 1, 0, 0, 0, 99, 1},  // a Super VGA index: the first selection programs the chip
      {0, 2, 0, 0, 1, 0, 99, 1},  // packed 16 colours are linear
      {3, 1, 0, 1, 0, 0, 99, 0},  // switched to 16 colours for one picture
  };
  // One machine serves all five cases, which run one after another on it.
  machine(without_vesa());
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.index256 << " " << c.index16);
    state.mode256_index = int16_t(c.index256);
    state.mode16_index = int16_t(c.index16);
    state.use_256 = int16_t(c.use_256);
    display.temp_16_colour = int16_t(c.temp16);
    display.packed_16 = int16_t(c.packed);
    display.current_bank = 7;
    display.selected_bank = 5;
    display.plane_access = 1;
    ASSERT_EQ(set_video_mode(0x12, 0, 0, 0), 0);
    EXPECT_EQ(display.current_bank, c.current);
    EXPECT_EQ(display.selected_bank, c.selected);
    EXPECT_EQ(display.linear_memory, c.linear);
    EXPECT_EQ(display.plane_access, 0);
  }
}

// ---- The 8514/A -----------------------------------------------------------------------

class Ai8514Test : public ModesTest {
 protected:
  // Boots without a VESA BIOS, with or without the 8514/A interface.
  void with_adapter(bool present) {
    mach::MachineConfig cfg = without_vesa();
    cfg.has_8514 = present;
    machine(cfg);
  }
};

TEST_F(Ai8514Test, OpensInTheAskedModeAndClosesOnTheNextModeSet) {
  struct Case {
    uint16_t mode;
    int width, height;
  };
  // Mode 0 opens 1024x768 and mode 1 opens 640x480. ai_open, graphics_active and linear_memory are
  // each set to the mode plus one, so both count as on.
  for (const Case& c : {Case{0, 1024, 768}, Case{1, 640, 480}}) {
    SCOPED_TRACE(c.mode);
    with_adapter(true);
    // The largest free DOS block, measured before opening, so the task state's allocation and its
    // release can be seen.
    const uint16_t free_before = dos_largest_free();
    ASSERT_EQ(set_video_mode(8514, c.mode, 0, 0), 0);
    EXPECT_TRUE(mach::ai_is_open());
    EXPECT_EQ(mach::ai_width(), c.width);
    EXPECT_EQ(mach::ai_height(), c.height);
    EXPECT_EQ(display.ai_open, c.mode + 1);
    EXPECT_EQ(state.graphics_active, c.mode + 1);
    EXPECT_EQ(display.linear_memory, c.mode + 1);
    EXPECT_EQ(state.char_height, 16);
    EXPECT_EQ(display.text_font, kBuiltinFont);
    EXPECT_LT(dos_largest_free(), free_before);  // the task state's block

    // Any following mode set closes the adapter and frees the block, leaving the largest free
    // block as it was before the open.
    ASSERT_EQ(set_video_mode(3, 0, 0, 0), 0);
    EXPECT_FALSE(mach::ai_is_open());
    EXPECT_EQ(display.ai_open, 0);
    EXPECT_EQ(state.graphics_active, 0);
    EXPECT_EQ(dos_largest_free(), free_before);
    EXPECT_EQ(mach::video_mode(), 3);
  }
}

TEST_F(Ai8514Test, ReopeningClosesFirst) {
  with_adapter(true);
  const uint16_t free_before = dos_largest_free();
  // A second open while open must not take a second block; the width shows the second mode took
  // effect.
  ASSERT_EQ(set_video_mode(8514, 0, 0, 0), 0);
  ASSERT_EQ(set_video_mode(8514, 1, 0, 0), 0);
  EXPECT_EQ(mach::ai_width(), 640);
  close_8514();
  EXPECT_FALSE(mach::ai_is_open());
  EXPECT_EQ(dos_largest_free(), free_before);  // no block left behind
}

TEST_F(Ai8514Test, AbsentOrRefusingInterface) {
  struct Case {
    bool present;
    uint16_t mode;
  };
  // Either no interface at all, or an interface asked for mode 7: both return kNo8514 with nothing
  // opened or allocated.
  for (const Case& c : {Case{false, 0}, Case{true, 7}}) {
    SCOPED_TRACE(c.present);
    with_adapter(c.present);
    const uint16_t free_before = dos_largest_free();
    // Cleared first, so that an unchanged 0 shows the refused call did not mark graphics as
    // active.
    state.graphics_active = 0;
    EXPECT_EQ(set_video_mode(8514, c.mode, 0, 0), kNo8514);
    EXPECT_EQ(display.ai_open, 0);
    EXPECT_EQ(state.graphics_active, 0);
    EXPECT_FALSE(mach::ai_is_open());
    EXPECT_EQ(dos_largest_free(), free_before);
  }
}

}  // namespace
