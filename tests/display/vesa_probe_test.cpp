// VESA mode probing: against the emulated PC's VESA BIOS for each version and
// memory size, and against BIOS answers built here for the lists a real
// board may give (odd numbers, missing information, too many modes).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "state/results.h"
#include "display/config.h"
#include "display/vesa_probe.h"
#include "unit/fixture.h"

namespace {

// A copy of config_block made during static initialization; SetUp and TearDown copy it back so
// every test starts from the delivered tables, and the whole-block memcmp checks compare against
// it.
const ConfigBlock kDelivered = config_block;

// Turns a table into the list of mode numbers the expectations use. A VESA entry (reg_ax 4F02h)
// gives its reg_bx, and any other entry gives B000h ORed with its reg_ax, so an entry set with
// AX=0013h reads B013h. Entries with zero width are skipped rather than ending the walk.
std::vector<uint16_t> numbers(const ModeEntry* table) {
  std::vector<uint16_t> out;
  for (int i = 0; i < kModesPerTable; ++i) {
    if (table[i].width) out.push_back(table[i].reg_ax == 0x4F02 ? table[i].reg_bx : uint16_t(0xB000 | table[i].reg_ax));
  }
  return out;
}

// The rules every rebuilt table keeps (what the mode chooser relies on).
void expect_table_rules() {
  // Order matters: t indexes lowest_kind and highest_kind below as 256-colour, 16-colour, then
  // hi-colour.
  const ModeEntry* tables[3] = {config_block.modes_256, config_block.modes_16, config_block.modes_hi};
  for (int t = 0; t < 3; ++t) {
    bool ended = false;
    for (int i = 0; i < kModesPerTable; ++i) {
      const ModeEntry& e = tables[t][i];
      SCOPED_TRACE(testing::Message() << "table " << t << " entry " << i);
      // memory_units must be zero in every slot, empty or not.
      EXPECT_EQ(e.memory_units, 0);
      // Zero width marks an empty slot, and all slots after it must stay empty.
      if (!e.width) {
        ended = true;
        continue;
      }
      EXPECT_FALSE(ended) << "entry in use after an empty one";
      // Allowed kinds per table: the 256-colour table holds only kind 1, the 16-colour table only
      // kind 0, and the hi-colour table kinds 2 to 5.
      const int lowest_kind[3] = {1, 0, 2}, highest_kind[3] = {1, 0, 5};
      EXPECT_GE(e.mode_kind, lowest_kind[t]);
      EXPECT_LE(e.mode_kind, highest_kind[t]);
      if (i == 0) continue;
      const ModeEntry& p = tables[t][i - 1];
      // Kinds never rise along a table, so in the hi-colour table the richest kind comes first.
      EXPECT_GE(p.mode_kind, e.mode_kind);
      // Within a run of one kind, entries ascend by width, then height. The first two tables hold
      // a single kind, so there the check applies to every pair.
      if (t != 2 || p.mode_kind == e.mode_kind) {
        EXPECT_TRUE(p.width < e.width || (p.width == e.width && p.height <= e.height));
      }
    }
  }
}

// ProgramTest is the fixture from unit/fixture.h; the copy in SetUp comes after its setup, and the
// copy in TearDown comes before its teardown.
class VesaProbeTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    config_block = kDelivered;
  }
  void TearDown() override {
    config_block = kDelivered;
    ProgramTest::TearDown();
  }
};

// ---- Against the machine's VESA BIOS -----------------------------------------------

struct MachineCase {
  const char* name;
  mach::Vesa vesa;
  uint32_t vram_kb;
  std::vector<uint16_t> modes_256, modes_16, modes_hi;  // 0xB0nn: BIOS mode nn
  uint16_t colours_24;  // colours of the first 24/32-bit entry, 0 when none
  // Expected from_vesa_info of the second 256-colour entry: 1 for the 1.2 and 2.0 cases, 0 for 1.0
  // and 1.1.
  uint8_t vesa_info;
};

// Compared with the 1.2 case, 1.0 lacks 120h in the 16-colour list, and 2.0 lacks 112h in the
// hi-colour list. Every case expects 123 as the first 24/32-bit entry's colours.
const MachineCase kMachineCases[] = {
    {"vbe12_1MB", mach::Vesa::v12, 1024,
     {0xB013, 0x100, 0x101, 0x103, 0x105},
     {0xB010, 0xB012, 0x102, 0x104, 0x120, 0x106},
     {0x10F, 0x112, 0x10E, 0x111, 0x114, 0x10D, 0x110, 0x113},
     123, 1},
    {"vbe10_1MB", mach::Vesa::v10, 1024,
     {0xB013, 0x100, 0x101, 0x103, 0x105},
     {0xB010, 0xB012, 0x102, 0x104, 0x106},
     {0x10F, 0x112, 0x10E, 0x111, 0x114, 0x10D, 0x110, 0x113},
     123, 0},
    {"vbe20_1MB", mach::Vesa::v20, 1024,
     {0xB013, 0x100, 0x101, 0x103, 0x105},
     {0xB010, 0xB012, 0x102, 0x104, 0x120, 0x106},
     {0x10F, 0x10E, 0x111, 0x114, 0x10D, 0x110, 0x113},
     123, 1},
    {"vbe12_256KB", mach::Vesa::v12, 256,
     {0xB013, 0x100},
     {0xB010, 0xB012, 0x102},
     {0x10F, 0x10E, 0x10D},
     123, 1},
    // 4 MB: more hi-colour modes than the table holds; the eleventh is dropped.
    {"vbe11_4MB", mach::Vesa::v11, 4096,
     {0xB013, 0x100, 0x101, 0x103, 0x105, 0x107},
     {0xB010, 0xB012, 0x102, 0x104, 0x106},
     {0x10F, 0x112, 0x115, 0x118, 0x11B, 0x10E, 0x111, 0x114, 0x117, 0x11A},
     123, 0},
};

// Runs RebuildsTheTables once per MachineCase with the same table-restoring fixture.
class MachineProbeTest : public VesaProbeTest, public ::testing::WithParamInterface<MachineCase> {};

TEST_P(MachineProbeTest, RebuildsTheTables) {
  const MachineCase& c = GetParam();
  mach::MachineConfig cfg;
  cfg.vesa = c.vesa;
  cfg.vram_kb = c.vram_kb;
  mach::machine_init(cfg);
  // 0 is the success result of probing.
  ASSERT_EQ(probe_vesa_modes(), 0);
  EXPECT_STREQ(config_block.chip_name, "VESA");
  EXPECT_STREQ(config_block.chip_key, "VESA");
  // video_memory_64k counts 64 KB units: 1024 KB gives 16, 256 KB gives 4, 4096 KB gives 64.
  EXPECT_EQ(config_block.video_memory_64k, c.vram_kb / 64);
  EXPECT_EQ(numbers(config_block.modes_256), c.modes_256);
  EXPECT_EQ(numbers(config_block.modes_16), c.modes_16);
  EXPECT_EQ(numbers(config_block.modes_hi), c.modes_hi);
  // Only the first 22 bytes of the 16-colour table's first entry are compared with the delivered
  // block.
  EXPECT_EQ(std::memcmp(&config_block.modes_16[0], &kDelivered.modes_16[0], 22), 0);  // the EGA entry stays
  const ModeEntry& first_hi = config_block.modes_hi[0];
  // The colours check applies only when the first hi-colour entry is of kind 4 or above.
  if (first_hi.mode_kind >= 4) {
    EXPECT_EQ(first_hi.colours, c.colours_24);
  }
  // modes_256[1] is the first VESA 256-colour entry after mode 13h; in every case here that is
  // 100h.
  EXPECT_EQ(config_block.modes_256[1].from_vesa_info, c.vesa_info);
  EXPECT_EQ(config_block.modes_256[1].bytes_per_line, 640);
  EXPECT_EQ(config_block.modes_256[1].granularity_kb, 64);
  expect_table_rules();

  // Every collected VESA mode can be set through the entry's own call.
  for (const ModeEntry* e = all_modes(); e != all_modes() + 30; ++e) {
    if (!e->width || e->reg_ax != 0x4F02) continue;
    BiosRegs r{};
    r.ax = e->reg_ax;
    r.bx = e->reg_bx;
    video_bios(r);
    EXPECT_EQ(r.ax, 0x004F) << std::hex << e->reg_bx;
  }
}

// The case's name field becomes the test name.
INSTANTIATE_TEST_SUITE_P(Versions, MachineProbeTest, ::testing::ValuesIn(kMachineCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Without a VESA BIOS, probing still returns 0 and the whole block stays byte for byte as
// delivered.
TEST_F(VesaProbeTest, NoVesaBiosLeavesTheTables) {
  mach::MachineConfig cfg;
  cfg.vesa = mach::Vesa::none;
  mach::machine_init(cfg);
  EXPECT_EQ(probe_vesa_modes(), 0);
  EXPECT_EQ(std::memcmp(&config_block, &kDelivered, sizeof config_block), 0);
}

// With opt_ignore_vesa set, probing returns 0 without changing a byte of the block.
TEST_F(VesaProbeTest, OptionVLeavesTheTables) {
  state.opt_ignore_vesa = 1;
  EXPECT_EQ(probe_vesa_modes(), 0);
  EXPECT_EQ(std::memcmp(&config_block, &kDelivered, sizeof config_block), 0);
}

// ---- Against answers built here ----------------------------------------------------------

struct FakeMode {
  uint16_t number;
  uint16_t attributes;  // 0x1B: supported, extended, colour, graphics
  uint16_t width, height;
  uint8_t planes, bits, model, red_position;
  uint16_t bytes_per_line;
  // When true, the 4F01h call for this mode answers 014Fh.
  bool fails = false;
};

// The answers fake_bios gives. version 0102h means 1.2, and answer is the AX returned from 4F00h
// whatever the block holds.
struct FakeBios {
  uint16_t answer = 0x004F;
  char signature[5] = "VESA";
  uint16_t version = 0x0102;
  uint16_t memory_64k = 16;
  std::vector<uint16_t> list;
  bool list_in_block = false;
  bool terminated = true;
  std::vector<FakeMode> modes;
};

// fake_bios is passed as a plain function, so it reads the current FakeBios through this pointer.
// Each test points it at its local FakeBios before probing.
FakeBios* fake;
constexpr uint16_t kListSegment = 0x7000;

// Stores v little-endian, low byte first, as the BIOS blocks lay out words.
void put16(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}

// Fills r.buffer for the two calls the probe makes. 4F00h answers with signature, version, list
// far pointer (offset at 14, segment at 16) and memory at 18. 4F01h answers with the mode's
// information, and any other AX leaves r unchanged.
void fake_bios(BiosRegs& r) {
  auto* b = static_cast<uint8_t*>(r.buffer);
  if (r.ax == 0x4F00) {
    std::memcpy(b, fake->signature, 4);
    put16(b + 4, fake->version);
    put16(b + 18, fake->memory_64k);
    // Copied so the terminator is not appended to the test's own list.
    std::vector<uint16_t> list = fake->list;
    if (fake->terminated) list.push_back(0xFFFF);
    if (fake->list_in_block) {
      // The list inside the caller's block, as some BIOSes answer.
      put16(b + 14, uint16_t(r.di + 34));
      put16(b + 16, r.es);
      for (size_t i = 0; i < list.size() && 34 + 2 * i + 1 < 256; ++i) put16(b + 34 + 2 * i, list[i]);
    } else {
      put16(b + 14, 0);
      put16(b + 16, kListSegment);
      // The whole 64 KB segment is filled with 55h bytes, so an unterminated list keeps reading
      // 5555h to the segment's end.
      far_set(kListSegment, 0, 0x55, 65536);  // no terminator unless written
      for (size_t i = 0; i < list.size(); ++i) {
        far_poke(kListSegment, uint16_t(2 * i), uint8_t(list[i]));
        far_poke(kListSegment, uint16_t(2 * i + 1), uint8_t(list[i] >> 8));
      }
    }
    r.ax = fake->answer;
    return;
  }
  if (r.ax == 0x4F01) {
    // Looks the mode up by CX. A failing mode breaks out to the 014Fh answer, the same as an
    // unknown number.
    for (const FakeMode& m : fake->modes) {
      if (m.number != r.cx) continue;
      if (m.fails) break;
      // The block is cleared first, so every field not written below reads zero.
      std::memset(b, 0, 256);
      put16(b + 0, m.attributes);
      // Byte 2 (WinAAttributes) is 7 and the word at 4 (granularity) is 64 for every mode, which
      // FieldsOfACollectedEntry checks.
      b[2] = 7;
      put16(b + 4, 64);
      put16(b + 16, m.bytes_per_line);
      put16(b + 18, m.width);
      put16(b + 20, m.height);
      b[24] = m.planes;
      b[25] = m.bits;
      b[27] = m.model;
      b[32] = m.red_position;
      r.ax = 0x004F;
      return;
    }
    r.ax = 0x014F;
  }
}

// m256 builds a packed-pixel mode (model 4, one plane, 8 bits) with one byte per pixel. m16 builds
// a planar one (model 3, 4 planes) with width/8 bytes per line. mdirect builds a direct-colour one
// (model 6) with whole bytes per pixel, e.g. 24 bits at 640 wide gives 640×3 = 1920.
FakeMode m256(uint16_t n, uint16_t w, uint16_t h) { return {n, 0x1B, w, h, 1, 8, 4, 0, w}; }
FakeMode m16(uint16_t n, uint16_t w, uint16_t h) { return {n, 0x1B, w, h, 4, 4, 3, 0, uint16_t(w / 8)}; }
FakeMode mdirect(uint16_t n, uint8_t bits, uint16_t w, uint16_t h, uint8_t red = 16) {
  return {n, 0x1B, w, h, 1, bits, 6, red, uint16_t(w * ((bits + 7) / 8))};
}
// Information without the extended fields: only the mode number tells.
FakeMode bare(uint16_t n, uint16_t bytes_per_line) { return {n, 0x19, 0, 0, 0, 0, 0, 0, bytes_per_line}; }

struct FakeCase {
  const char* name;
  uint16_t version;
  std::vector<FakeMode> modes;
  std::vector<uint16_t> list;  // empty: every mode in order
  std::vector<uint16_t> modes_256, modes_16, modes_hi;
  // Only as many hi-colour entries as this list holds are checked.
  std::vector<uint16_t> colours_hi;  // colours of the hi entries, when checked
};

// In the unusable-modes case, 179h is listed but not described, so its 4F01h call fails and it is
// skipped. In the colour cases, the red-at-16 mode 112h reads 321 on 1.1 but 123 on 1.2, where the
// red-at-0 mode reads 321.
const FakeCase kFakeCases[] = {
    {"no 320x200 yields mode 13h first", 0x0102,
     {m256(0x101, 640, 480)}, {}, {0xB013, 0x101}, {0xB010, 0xB012}, {}, {}},
    {"a listed 320x200 256 mode is taken", 0x0102,
     {m256(0x150, 320, 200), m256(0x101, 640, 480)}, {}, {0x150, 0x101}, {0xB010, 0xB012}, {}, {}},
    {"a listed 640x480 16 mode is taken", 0x0102,
     {m16(0x152, 640, 480), m16(0x102, 800, 600)}, {}, {0xB013}, {0xB010, 0x152, 0x102}, {}, {}},
    {"24-bit colour order by version", 0x0101,
     {mdirect(0x112, 24, 640, 480)}, {}, {0xB013}, {0xB010, 0xB012}, {0x112}, {321}},
    {"24-bit red above blue on 1.2", 0x0102,
     {mdirect(0x112, 24, 640, 480), mdirect(0x160, 32, 640, 480, 0)}, {}, {0xB013}, {0xB010, 0xB012},
     {0x160, 0x112}, {321, 123}},
    {"mode 6Ah is ignored", 0x0102,
     {m16(0x6A, 800, 600), m16(0x102, 800, 600)}, {}, {0xB013}, {0xB010, 0xB012, 0x102}, {}, {}},
    {"the first of two equal modes wins", 0x0102,
     {m256(0x105, 1024, 768), m256(0x130, 1024, 768)}, {}, {0xB013, 0x105}, {0xB010, 0xB012}, {}, {}},
    {"richest kind first, then size", 0x0102,
     {mdirect(0x110, 15, 640, 480), mdirect(0x112, 24, 640, 480), mdirect(0x115, 24, 800, 600)}, {},
     {0xB013}, {0xB010, 0xB012}, {0x112, 0x115, 0x110}, {123, 123, 0}},
    {"640x350 16 colours is never taken", 0x0102,
     {m16(0x140, 640, 350)}, {}, {0xB013}, {0xB010, 0xB012}, {}, {}},
    {"without extended information", 0x0100,
     {bare(0x100, 640), bare(0x102, 100), bare(0x10D, 640), bare(0x112, 1920), bare(0x11B, 3840)}, {},
     {0xB013, 0x100}, {0xB010, 0xB012, 0x102}, {0x112, 0x11B, 0x10D}, {123, 123, 0}},
    {"numbers without a known resolution are skipped", 0x0100,
     {bare(0x050, 80), bare(0x108, 160), bare(0x10C, 264), bare(0x11C, 640), bare(0x1FF, 640), bare(0x101, 640)},
     {}, {0xB013, 0x101}, {0xB010, 0xB012}, {}, {}},
    {"modes that cannot be used are skipped", 0x0102,
     {
         {0x170, 0x1B, 640, 480, 1, 12, 6, 0, 960},   // 12 bits per pixel: no kind
         {0x171, 0x1B, 640, 480, 1, 8, 5, 0, 640},    // memory model 5
         {0x172, 0x0B, 640, 480, 1, 8, 4, 0, 640},    // not graphics
         {0x173, 0x1A, 640, 480, 1, 8, 4, 0, 640},    // not supported
         {0x174, 0x13, 640, 480, 1, 8, 4, 0, 640},    // monochrome
         {0x175, 0x1B, 640, 480, 1, 8, 4, 0, 0},      // no bytes per line
         {0x176, 0x1B, 0, 480, 1, 8, 4, 0, 640},      // no width
         {0x177, 0x1B, 640, 480, 1, 8, 4, 0, 640, true},  // information call fails
         m256(0x178, 800, 600),
     },
     {0x170, 0x171, 0x172, 0x173, 0x174, 0x175, 0x176, 0x177, 0x179, 0x178},
     {0xB013, 0x178}, {0xB010, 0xB012}, {}, {}},
    {"2 and 4 colours are 16-colour kind", 0x0102,
     {{0x180, 0x1B, 640, 480, 1, 1, 4, 0, 80}, {0x181, 0x1B, 800, 600, 2, 2, 3, 0, 100}}, {},
     {0xB013}, {0xB010, 0xB012, 0x180, 0x181}, {}, {}},
};

class FakeProbeTest : public VesaProbeTest, public ::testing::WithParamInterface<FakeCase> {};

TEST_P(FakeProbeTest, RebuildsTheTables) {
  const FakeCase& c = GetParam();
  FakeBios bios;
  bios.version = c.version;
  bios.modes = c.modes;
  bios.list = c.list;
  // An empty list stands for every described mode in the order given.
  if (bios.list.empty()) {
    for (const FakeMode& m : c.modes) bios.list.push_back(m.number);
  }
  fake = &bios;
  ASSERT_EQ(probe_vesa_modes_with(fake_bios), 0);
  EXPECT_EQ(numbers(config_block.modes_256), c.modes_256);
  EXPECT_EQ(numbers(config_block.modes_16), c.modes_16);
  EXPECT_EQ(numbers(config_block.modes_hi), c.modes_hi);
  // Colours are checked only for the leading entries the case names.
  for (size_t i = 0; i < c.colours_hi.size(); ++i) EXPECT_EQ(config_block.modes_hi[i].colours, c.colours_hi[i]) << i;
  expect_table_rules();
}

// Test names may hold only letters, digits and underscores, so every other character of the case
// name becomes '_'.
INSTANTIATE_TEST_SUITE_P(Lists, FakeProbeTest, ::testing::ValuesIn(kFakeCases), [](const auto& info) {
  std::string n = info.param.name;
  for (char& ch : n) {
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  }
  return n;
});

TEST_F(VesaProbeTest, FieldsOfACollectedEntry) {
  FakeBios bios;
  FakeMode m = mdirect(0x112, 24, 640, 480);
  bios.modes = {m};
  bios.list = {0x112};
  fake = &bios;
  ASSERT_EQ(probe_vesa_modes_with(fake_bios), 0);
  const ModeEntry& e = config_block.modes_hi[0];
  EXPECT_EQ(e.mode_kind, 4);
  EXPECT_EQ(e.has_dac, 1);
  EXPECT_EQ(e.reg_ax, 0x4F02);
  EXPECT_EQ(e.reg_bx, 0x112);
  EXPECT_EQ(e.reg_cx, 0);
  EXPECT_EQ(e.width, 640);
  EXPECT_EQ(e.height, 480);
  EXPECT_EQ(e.bytes_per_line, 1920);
  EXPECT_EQ(e.virtual_rows, 0);
  EXPECT_EQ(e.granularity_kb, 64);
  EXPECT_EQ(e.plane_count, 1);
  EXPECT_EQ(e.bank_param_a, 7);  // WinAAttributes as reported
  EXPECT_EQ(e.bank_param_b, 0);
  EXPECT_EQ(e.from_vesa_info, 1);
  // The built-in standard records as they are.
  EXPECT_EQ(std::memcmp(&config_block.modes_256[0], &kStandard256, 22), 0);
  EXPECT_EQ(std::memcmp(&config_block.modes_16[1], &kStandard16, 22), 0);
}

// Eleven 256-colour and eleven hi-colour modes, forty in all: the tables take
// what fits, the work array thirty.
TEST_F(VesaProbeTest, TooManyModes) {
  FakeBios bios;
  // Heights of 300 keep every 256-colour mode from being 320×200, so the 13h entry stays first.
  // The widths rise, so table order follows list order.
  for (uint16_t i = 0; i < 11; ++i) bios.modes.push_back(m256(uint16_t(0x200 + i), uint16_t(400 + 16 * i), 300));
  for (uint16_t i = 0; i < 11; ++i) bios.modes.push_back(mdirect(uint16_t(0x220 + i), 16, uint16_t(400 + 16 * i), 300));
  // Widths start at 656, so no 16-colour mode is 640×480 and the 12h entry is kept. Only the first
  // 8 of these 18 are collected.
  for (uint16_t i = 0; i < 18; ++i) bios.modes.push_back(m16(uint16_t(0x240 + i), uint16_t(656 + 16 * i), 480));
  for (const FakeMode& m : bios.modes) bios.list.push_back(m.number);
  fake = &bios;
  ASSERT_EQ(probe_vesa_modes_with(fake_bios), 0);
  // Entry 0 is the standard mode 13h; nine of the eleven follow.
  EXPECT_EQ(numbers(config_block.modes_256),
            (std::vector<uint16_t>{0xB013, 0x200, 0x201, 0x202, 0x203, 0x204, 0x205, 0x206, 0x207, 0x208}));
  EXPECT_EQ(numbers(config_block.modes_hi),
            (std::vector<uint16_t>{0x220, 0x221, 0x222, 0x223, 0x224, 0x225, 0x226, 0x227, 0x228, 0x229}));
  // Thirty collected: 11 + 11 + the first 8 of the 16-colour modes, of which 8 fit after the EGA and 12h entries.
  EXPECT_EQ(numbers(config_block.modes_16),
            (std::vector<uint16_t>{0xB010, 0xB012, 0x240, 0x241, 0x242, 0x243, 0x244, 0x245, 0x246, 0x247}));
  expect_table_rules();
}

// The mode list is placed inside the caller's own information block, and both modes are still
// found.
TEST_F(VesaProbeTest, ListInsideTheInformationBlock) {
  FakeBios bios;
  bios.modes = {m256(0x101, 640, 480), m16(0x102, 800, 600)};
  bios.list = {0x101, 0x102};
  bios.list_in_block = true;
  fake = &bios;
  ASSERT_EQ(probe_vesa_modes_with(fake_bios), 0);
  EXPECT_EQ(numbers(config_block.modes_256), (std::vector<uint16_t>{0xB013, 0x101}));
  EXPECT_EQ(numbers(config_block.modes_16), (std::vector<uint16_t>{0xB010, 0xB012, 0x102}));
}

// Outside the block, the filler reads as mode 5555h, which the fake describes, so it is taken.
// Inside the block, the expected tables show no 5555h.
TEST_F(VesaProbeTest, UnterminatedListsEnd) {
  for (bool in_block : {false, true}) {
    SCOPED_TRACE(in_block);
    // The fixture restores only per test, so each pass of the loop resets the block itself.
    config_block = kDelivered;
    FakeBios bios;
    bios.modes = {m256(0x101, 640, 480), m256(0x5555, 800, 600)};
    bios.list = {0x101};
    bios.terminated = false;  // the rest of the segment reads 5555h
    bios.list_in_block = in_block;
    fake = &bios;
    ASSERT_EQ(probe_vesa_modes_with(fake_bios), 0);
    const std::vector<uint16_t> expected =
        in_block ? std::vector<uint16_t>{0xB013, 0x101} : std::vector<uint16_t>{0xB013, 0x101, 0x5555};
    EXPECT_EQ(numbers(config_block.modes_256), expected);
  }
}

// Any answer other than 004Fh to 4F00h leaves the block untouched, with 0 returned.
TEST_F(VesaProbeTest, NoVesaAnswerLeavesTheTables) {
  FakeBios bios;
  bios.answer = 0x0100;
  bios.modes = {m256(0x101, 640, 480)};
  bios.list = {0x101};
  fake = &bios;
  EXPECT_EQ(probe_vesa_modes_with(fake_bios), 0);
  EXPECT_EQ(std::memcmp(&config_block, &kDelivered, sizeof config_block), 0);
}

// A signature other than "VESA" ends the process with code 255, which EXPECT_EXIT observes in a
// child process.
TEST_F(VesaProbeTest, WrongSignatureEndsTheProgram) {
  FakeBios bios;
  std::memcpy(bios.signature, "VBE2", 4);
  fake = &bios;
  EXPECT_EXIT(probe_vesa_modes_with(fake_bios), ::testing::ExitedWithCode(255), "");
}

// The allocation hog leaves 100 bytes free, so the work array cannot be allocated and kNoMemory
// comes back. The memory size (32 units) is written before that happens.
TEST_F(VesaProbeTest, NoMemoryForTheWorkArray) {
  FakeBios bios;
  bios.memory_64k = 32;
  bios.modes = {m256(0x101, 640, 480)};
  bios.list = {0x101};
  fake = &bios;
  void* hog = allocate(heap_free() - 100);
  ASSERT_NE(hog, nullptr);
  EXPECT_EQ(probe_vesa_modes_with(fake_bios), kNoMemory);
  release(hog);
  EXPECT_EQ(config_block.video_memory_64k, 32);  // only the memory size is replaced
  // With video_memory_64k put back, the rest of the block must still match the delivered copy.
  config_block.video_memory_64k = kDelivered.video_memory_64k;
  EXPECT_EQ(std::memcmp(&config_block, &kDelivered, sizeof config_block), 0);
}

}  // namespace
