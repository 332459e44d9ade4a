// The VESA BIOS: information blocks per version, the mode list against the
// video memory, mode information with and without the extended fields, mode
// sets and window control.
#include "machine/vesa.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include "machine/machine.h"
#include "machine/vga_core.h"
#include "machine/adapters.h"
#include "machine/video.h"

namespace mach {
namespace {

uint16_t w16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t w32(const uint8_t* p) { return w16(p) | (uint32_t(w16(p + 2)) << 16); }

Regs vesa(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0, void* buf = nullptr) {
  Regs r;
  r.ax = ax;
  r.bx = bx;
  r.cx = cx;
  r.dx = dx;
  r.buf = buf;
  int10(r);
  return r;
}

void machine_with(Vesa v, uint32_t vram_kb = 1024, Adapter a = Adapter::vga) {
  MachineConfig cfg;
  cfg.vesa = v;
  cfg.vram_kb = vram_kb;
  cfg.adapter = a;
  machine_init(cfg);
}

std::vector<uint16_t> mode_list(const uint8_t* info) {
  const uint32_t ptr = w32(info + 14);
  std::vector<uint16_t> modes;
  for (uint16_t off = uint16_t(ptr); modes.size() < 200; off += 2) {
    const uint16_t m = far_read16(uint16_t(ptr >> 16), off);
    if (m == 0xFFFF) break;
    modes.push_back(m);
  }
  return modes;
}

std::string far_string(uint32_t ptr) {
  std::string s;
  for (uint16_t off = uint16_t(ptr); s.size() < 256; ++off) {
    const char c = char(far_read8(uint16_t(ptr >> 16), off));
    if (!c) break;
    s += c;
  }
  return s;
}

struct VersionCase {
  Vesa vesa;
  uint16_t version;
  bool extended;
};

class VesaVersions : public ::testing::TestWithParam<VersionCase> {};

TEST_P(VesaVersions, ControllerInformation) {
  const VersionCase& c = GetParam();
  machine_with(c.vesa, 1024);
  uint8_t info[512];
  std::memset(info, 0xEE, sizeof info);
  const Regs r = vesa(0x4F00, 0, 0, 0, info);
  EXPECT_EQ(r.ax, 0x004F);
  EXPECT_EQ(std::memcmp(info, "VESA", 4), 0);
  EXPECT_EQ(w16(info + 4), c.version);
  EXPECT_EQ(w16(info + 18), 16);  // 1024 KB in 64 KB units
  EXPECT_FALSE(far_string(w32(info + 6)).empty());
  EXPECT_EQ(w32(info + 14) >> 16, 0xC000u);  // the list lives in the video ROM
  EXPECT_EQ(info[256], 0xEE) << "a 256-byte block unless VBE2 is asked for";
}

TEST_P(VesaVersions, ModeInformationExtendedFieldsOnlyFrom12) {
  const VersionCase& c = GetParam();
  machine_with(c.vesa, 1024);
  uint8_t b[256];
  std::memset(b, 0xEE, sizeof b);
  ASSERT_EQ(vesa(0x4F01, 0, 0x105, 0, b).ax, 0x004F);
  const uint16_t attributes = w16(b);
  EXPECT_EQ(attributes & 0x19, 0x19);  // supported, colour, graphics
  EXPECT_EQ((attributes & 0x02) != 0, c.extended);
  EXPECT_EQ(b[2], 0x07);               // window A readable and writable
  EXPECT_EQ(b[3], 0x00);               // no window B
  EXPECT_EQ(w16(b + 4), 64);           // granularity
  EXPECT_EQ(w16(b + 6), 64);           // size
  EXPECT_EQ(w16(b + 8), 0xA000);
  EXPECT_EQ(w16(b + 16), 1024);        // bytes per scan line
  if (c.extended) {
    EXPECT_EQ(w16(b + 18), 1024);
    EXPECT_EQ(w16(b + 20), 768);
    EXPECT_EQ(b[24], 1);  // planes
    EXPECT_EQ(b[25], 8);  // bits per pixel
    EXPECT_EQ(b[27], 4);  // packed pixel
  } else {
    for (int i = 18; i < 256; ++i) ASSERT_EQ(b[i], 0) << "byte " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(AllVersions, VesaVersions,
                         ::testing::Values(VersionCase{Vesa::v10, 0x0100, false},
                                           VersionCase{Vesa::v11, 0x0101, false},
                                           VersionCase{Vesa::v12, 0x0102, true},
                                           VersionCase{Vesa::v20, 0x0200, true}));

TEST(Vesa, Version20FillsTheLongBlockWhenAskedWithVbe2) {
  machine_with(Vesa::v20);
  uint8_t info[512];
  std::memset(info, 0xEE, sizeof info);
  std::memcpy(info, "VBE2", 4);
  ASSERT_EQ(vesa(0x4F00, 0, 0, 0, info).ax, 0x004F);
  EXPECT_EQ(std::memcmp(info, "VESA", 4), 0);
  EXPECT_EQ(info[300], 0);  // inside the OEM data area: written
  EXPECT_EQ(info[511], 0);
  EXPECT_FALSE(far_string(w32(info + 22)).empty());  // vendor name pointer
}

TEST(Vesa, InformationBlockThroughEsDi) {
  machine_with(Vesa::v12);
  Regs r;
  r.ax = 0x4F00;
  r.es = 0x2000;
  r.di = 0x0010;
  int10(r);
  EXPECT_EQ(r.ax, 0x004F);
  EXPECT_EQ(far_read8(0x2000, 0x10), 'V');
  EXPECT_EQ(far_read16(0x2000, 0x14), 0x0102);
}

// The mode list holds only modes whose screen fits the memory, each of which
// answers 4F01h; it ends in FFFFh.
struct MemoryCase {
  Vesa vesa;
  uint32_t vram_kb;
  std::set<uint16_t> must_have, must_not_have;
};

class VesaMemory : public ::testing::TestWithParam<MemoryCase> {};

TEST_P(VesaMemory, ListFitsTheMemory) {
  const MemoryCase& c = GetParam();
  machine_with(c.vesa, c.vram_kb);
  uint8_t info[256];
  ASSERT_EQ(vesa(0x4F00, 0, 0, 0, info).ax, 0x004F);
  EXPECT_EQ(w16(info + 18), c.vram_kb / 64);
  const std::vector<uint16_t> modes = mode_list(info);
  ASSERT_LT(modes.size(), 200u) << "no FFFFh end";
  const std::set<uint16_t> listed(modes.begin(), modes.end());
  EXPECT_EQ(listed.size(), modes.size()) << "a mode listed twice";
  for (uint16_t m : c.must_have) EXPECT_TRUE(listed.count(m)) << std::hex << m;
  for (uint16_t m : c.must_not_have) EXPECT_FALSE(listed.count(m)) << std::hex << m;
  for (uint16_t m : modes) {
    uint8_t b[256];
    ASSERT_EQ(vesa(0x4F01, 0, m, 0, b).ax, 0x004F) << std::hex << m;
    if (w16(b) & 0x02) {
      const uint32_t planes = b[24];
      const uint64_t bytes = uint64_t(w16(b + 16)) * w16(b + 20) * planes;
      EXPECT_LE(bytes, uint64_t(c.vram_kb) * 1024) << std::hex << m;
    }
  }
  // A mode that is not listed cannot be set or described.
  for (uint16_t m : c.must_not_have) {
    uint8_t b[256];
    EXPECT_EQ(vesa(0x4F01, 0, m, 0, b).ax, 0x014F) << std::hex << m;
    EXPECT_EQ(vesa(0x4F02, m).ax, 0x014F) << std::hex << m;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, VesaMemory,
    ::testing::Values(
        // 256 KB: 640x400 (250 KB) fits, 640x480x256 (300 KB) does not.
        MemoryCase{Vesa::v12, 256, {0x100, 0x102, 0x10D, 0x10E, 0x10F}, {0x101, 0x103, 0x104, 0x110, 0x120}},
        // 512 KB: 800x600x256 and 1024x768x16 fit; 1024x768x256 and 640x480 hi-colour do not.
        MemoryCase{Vesa::v12, 512, {0x101, 0x103, 0x104, 0x10F}, {0x105, 0x110, 0x112, 0x106, 0x120}},
        // 1 MB: the 1280x960 packed 16-colour mode; 1280x1024x256 (1.25 MB) does not fit.
        MemoryCase{Vesa::v12, 1024, {0x105, 0x106, 0x112, 0x114, 0x120}, {0x107, 0x115, 0x117}},
        // 1.0 lists the packed 16-colour mode nowhere: its number needs the extended fields.
        MemoryCase{Vesa::v10, 1024, {0x105, 0x106, 0x112}, {0x107, 0x120}},
        // 2.0's 112h is 32-bit: 1.2 MB, not in 1 MB.
        MemoryCase{Vesa::v20, 1024, {0x105, 0x111}, {0x112, 0x107}},
        MemoryCase{Vesa::v20, 2048, {0x107, 0x112, 0x115, 0x117}, {0x118}},
        MemoryCase{Vesa::v12, 4096, {0x107, 0x118, 0x11A, 0x11B}, {}}));

// Extended fields of the direct-colour and 16-colour modes.
struct FieldCase {
  Vesa vesa;
  uint16_t mode;
  uint16_t width, height;
  uint8_t planes, bits, model;
  uint16_t bytes_per_line;
  uint8_t red_size, red_pos, green_size, green_pos, blue_size, blue_pos;
};

class VesaFields : public ::testing::TestWithParam<FieldCase> {};

TEST_P(VesaFields, ModeInformation) {
  const FieldCase& c = GetParam();
  machine_with(c.vesa, 4096);
  uint8_t b[256];
  ASSERT_EQ(vesa(0x4F01, 0, c.mode, 0, b).ax, 0x004F);
  EXPECT_EQ(w16(b) & 0x1B, 0x1B);
  EXPECT_EQ(w16(b + 16), c.bytes_per_line);
  EXPECT_EQ(w16(b + 18), c.width);
  EXPECT_EQ(w16(b + 20), c.height);
  EXPECT_EQ(b[24], c.planes);
  EXPECT_EQ(b[25], c.bits);
  EXPECT_EQ(b[27], c.model);
  EXPECT_EQ(b[31], c.red_size);
  EXPECT_EQ(b[32], c.red_pos);
  EXPECT_EQ(b[33], c.green_size);
  EXPECT_EQ(b[34], c.green_pos);
  EXPECT_EQ(b[35], c.blue_size);
  EXPECT_EQ(b[36], c.blue_pos);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, VesaFields,
    ::testing::Values(FieldCase{Vesa::v12, 0x102, 800, 600, 4, 4, 3, 100, 0, 0, 0, 0, 0, 0},
                      FieldCase{Vesa::v12, 0x120, 1280, 960, 1, 4, 4, 640, 0, 0, 0, 0, 0, 0},
                      FieldCase{Vesa::v12, 0x10D, 320, 200, 1, 15, 6, 640, 5, 10, 5, 5, 5, 0},
                      FieldCase{Vesa::v12, 0x111, 640, 480, 1, 16, 6, 1280, 5, 11, 6, 5, 5, 0},
                      // 24 bits: blue byte first, so red at bit 16.
                      FieldCase{Vesa::v12, 0x112, 640, 480, 1, 24, 6, 1920, 8, 16, 8, 8, 8, 0},
                      FieldCase{Vesa::v12, 0x118, 1024, 768, 1, 24, 6, 3072, 8, 16, 8, 8, 8, 0},
                      // 2.0: the same number is 32 bits, blue, green, red, unused.
                      FieldCase{Vesa::v20, 0x112, 640, 480, 1, 32, 6, 2560, 8, 16, 8, 8, 8, 0}));

// The 24-bit field positions describe the memory: a pixel written blue,
// green, red comes out as that colour.
TEST(Vesa, TrueColourMemoryOrderMatchesTheFieldPositions) {
  machine_with(Vesa::v12, 1024);
  ASSERT_EQ(vesa(0x4F02, 0x112).ax, 0x004F);
  far_write8(0xA000, 0, 0x11);  // blue
  far_write8(0xA000, 1, 0x22);  // green
  far_write8(0xA000, 2, 0x33);  // red
  Frame f;
  video_scanout(f);
  ASSERT_EQ(f.width, 640);
  ASSERT_EQ(f.height, 480);
  EXPECT_EQ(f.rgb[0], 0x33);
  EXPECT_EQ(f.rgb[1], 0x22);
  EXPECT_EQ(f.rgb[2], 0x11);
}

// After 4F02h, 4F05h moves window A: a byte written at A000:off with the
// window at position b lands at b * 64 KB + off of the video memory.
struct WindowCase {
  uint16_t mode;
  uint16_t bank;
  uint16_t offset;
  uint32_t memory_index;
};

class VesaWindow : public ::testing::TestWithParam<WindowCase> {};

TEST_P(VesaWindow, WriteLandsInTheSelectedBank) {
  const WindowCase& c = GetParam();
  machine_with(Vesa::v12, 1024);
  ASSERT_EQ(vesa(0x4F02, c.mode).ax, 0x004F);
  ASSERT_EQ(vesa(0x4F05, 0x0000, 0, c.bank).ax, 0x004F);
  EXPECT_EQ(vesa(0x4F05, 0x0100).dx, c.bank);
  far_write8(0xA000, c.offset, 0x5A);
  const auto& mem = vga_memory();
  ASSERT_LT(c.memory_index, mem.size());
  EXPECT_EQ(mem[c.memory_index], 0x5A);
  EXPECT_EQ(far_read8(0xA000, c.offset), 0x5A);
  // Back at bank 0 the same window address is another cell.
  ASSERT_EQ(vesa(0x4F05, 0x0000, 0, 0).ax, 0x004F);
  EXPECT_EQ(far_read8(0xA000, c.offset), 0x00);
}

INSTANTIATE_TEST_SUITE_P(Banks, VesaWindow,
                         ::testing::Values(WindowCase{0x101, 1, 0x0000, 0x10000},
                                           WindowCase{0x105, 3, 0x1234, 0x31234},
                                           WindowCase{0x105, 11, 0xFFFF, 0xBFFFF},
                                           WindowCase{0x111, 7, 0x8000, 0x78000},
                                           WindowCase{0x120, 9, 0x0001, 0x90001}));

// The mode of the configuration's own size (batch conversion's board for a
// picture larger than every standard mode): listed after the others by the
// BIOS versions with the extended fields, where the memory holds it; its
// window reaches the whole memory, past 16 MB.
struct ExtraModeCase {
  const char* name;
  Vesa vesa;
  uint32_t vram_kb;
  uint16_t width, height;
  bool listed;
};

class VesaExtraMode : public ::testing::TestWithParam<ExtraModeCase> {};

TEST_P(VesaExtraMode, ListedWhereTheMemoryHoldsIt) {
  const ExtraModeCase& c = GetParam();
  MachineConfig cfg;
  cfg.vesa = c.vesa;
  cfg.vram_kb = c.vram_kb;
  cfg.extra_mode_width = c.width;
  cfg.extra_mode_height = c.height;
  machine_init(cfg);
  uint8_t info[256];
  ASSERT_EQ(vesa(0x4F00, 0, 0, 0, info).ax, 0x004F);
  const std::vector<uint16_t> modes = mode_list(info);
  EXPECT_EQ(!modes.empty() && modes.back() == kVesaExtraMode, c.listed);
  EXPECT_EQ(vesa_lists_256_colours(c.width, c.height), c.listed);
  EXPECT_TRUE(c.vesa == Vesa::v10 || vesa_lists_256_colours(1600, 1200));  // the standard modes stay
  EXPECT_FALSE(vesa_lists_256_colours(c.width + 1, c.height));
  EXPECT_FALSE(vesa_lists_256_colours(c.width, c.height + 1));
  uint8_t b[256];
  if (!c.listed) {
    EXPECT_EQ(vesa(0x4F01, 0, kVesaExtraMode, 0, b).ax, 0x014F);
    EXPECT_EQ(vesa(0x4F02, kVesaExtraMode).ax, 0x014F);
    return;
  }
  ASSERT_EQ(vesa(0x4F01, 0, kVesaExtraMode, 0, b).ax, 0x004F);
  EXPECT_EQ(w16(b + 16), c.width);  // bytes per line
  EXPECT_EQ(w16(b + 18), c.width);
  EXPECT_EQ(w16(b + 20), c.height);
  EXPECT_EQ(b[25], 8);  // bits per pixel
  EXPECT_EQ(b[27], 4);  // packed pixels
  ASSERT_EQ(vesa(0x4F02, kVesaExtraMode).ax, 0x004F);
  // The last row's last pixel, through the window at its bank.
  const uint32_t last = uint32_t(c.width) * c.height - 1;
  ASSERT_EQ(vesa(0x4F05, 0, 0, uint16_t(last >> 16)).ax, 0x004F);
  far_write8(0xA000, uint16_t(last), 0x5A);
  EXPECT_EQ(vga_memory()[last], 0x5A);
  EXPECT_EQ(vesa(0x4F05, 0, 0, uint16_t(c.vram_kb / 64)).ax, 0x014F);  // past the memory
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, VesaExtraMode,
    ::testing::Values(
        ExtraModeCase{"wide_in_32_MB", Vesa::v12, 32768, 6000, 3200, true},
        ExtraModeCase{"tall_in_16_MB", Vesa::v20, 16384, 1200, 9000, true},
        ExtraModeCase{"largest_board", Vesa::v12, kMaxVramKb, 32767, 32767, true},
        ExtraModeCase{"more_than_the_memory", Vesa::v12, 16384, 6000, 3200, false},
        ExtraModeCase{"no_extended_fields", Vesa::v10, 32768, 6000, 3200, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Vesa, PlanarWindowPositionIsSixtyFourKPlanarAddresses) {
  machine_with(Vesa::v12, 1024);
  ASSERT_EQ(vesa(0x4F02, 0x104).ax, 0x004F);  // 1024x768x16: 96 KB per plane
  ASSERT_EQ(vesa(0x4F05, 0, 0, 1).ax, 0x004F);
  // Write mode 0, map mask 0Fh, all bits: the byte reaches all four planes.
  far_write8(0xA000, 0x0010, 0xC3);
  const auto& mem = vga_memory();
  for (int p = 0; p < 4; ++p) EXPECT_EQ(mem[(0x10000 + 0x10) * 4 + p], 0xC3) << "plane " << p;
  Frame f;
  video_scanout(f);
  EXPECT_EQ(f.width, 1024);
  EXPECT_EQ(f.height, 768);
}

TEST(Vesa, WindowFailures) {
  machine_with(Vesa::v12, 1024);
  ASSERT_EQ(vesa(0x4F02, 0x101).ax, 0x004F);
  EXPECT_EQ(vesa(0x4F05, 0x0001, 0, 1).ax, 0x014F) << "no window B";
  EXPECT_EQ(vesa(0x4F05, 0x0000, 0, 16).ax, 0x014F) << "beyond 1 MB";
  EXPECT_EQ(vesa(0x4F05, 0x0000, 0, 15).ax, 0x004F);
}

TEST(Vesa, SetModeGeometryAndMemory) {
  machine_with(Vesa::v12, 1024);
  vga_memory()[0x20000] = 0x77;
  ASSERT_EQ(vesa(0x4F02, 0x8103).ax, 0x004F);  // bit 15: memory kept
  EXPECT_EQ(vga_memory()[0x20000], 0x77);
  EXPECT_EQ(vga_mode().layout, VgaLayout::packed256);
  EXPECT_EQ(vga_mode().width, 800);
  EXPECT_EQ(vga_mode().bytes_per_line, 800u);
  EXPECT_EQ(vesa(0x4F03).bx, 0x103);
  EXPECT_EQ(far_read16(0x40, 0x85), 16);  // character height of the 8 x 16 font
  ASSERT_EQ(vesa(0x4F02, 0x0103).ax, 0x004F);
  EXPECT_EQ(vga_memory()[0x20000], 0x00) << "cleared without bit 15";
  ASSERT_EQ(vesa(0x4F02, 0x0012).ax, 0x004F);  // a BIOS mode through VESA
  EXPECT_EQ(video_mode(), 0x12);
  EXPECT_EQ(vesa(0x4F03).bx, 0x12);
}

struct RefusedCase {
  uint16_t bx;
  const char* why;
};

class VesaRefused : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(VesaRefused, UnknownModeFailsAndChangesNothing) {
  machine_with(Vesa::v12, 1024);
  ASSERT_EQ(vesa(0x4F02, 0x101).ax, 0x004F);
  EXPECT_EQ(vesa(0x4F02, GetParam().bx).ax, 0x014F) << GetParam().why;
  EXPECT_EQ(vga_mode().width, 640);
  EXPECT_EQ(vga_mode().height, 480);
  if (GetParam().bx & 0x4000) return;  // the mode itself exists; only the way it was asked for is refused
  uint8_t b[256];
  EXPECT_EQ(vesa(0x4F01, 0, GetParam().bx, 0, b).ax, 0x014F) << GetParam().why;
}

INSTANTIATE_TEST_SUITE_P(Modes, VesaRefused,
                         ::testing::Values(RefusedCase{0x108, "a text mode this BIOS lacks"},
                                           RefusedCase{0x11C, "beyond the standard numbers"},
                                           RefusedCase{0x107, "does not fit 1 MB"},
                                           RefusedCase{0x0055, "no such BIOS mode"},
                                           RefusedCase{0x4101, "linear frame buffer asked"}));

struct AbsentCase {
  Vesa vesa;
  Adapter adapter;
};

class VesaAbsent : public ::testing::TestWithParam<AbsentCase> {};

TEST_P(VesaAbsent, RegistersLeftAsTheyWere) {
  machine_with(GetParam().vesa, 1024, GetParam().adapter);
  for (uint16_t ax : {0x4F00, 0x4F01, 0x4F02, 0x4F05}) {
    uint8_t b[256] = {};
    const Regs r = vesa(ax, 0x0101, 0x0101, 0x0001, b);
    EXPECT_EQ(r.ax, ax);
    EXPECT_EQ(r.bx, 0x0101);
    EXPECT_EQ(r.dx, 0x0001);
    EXPECT_EQ(b[0], 0);
  }
}

INSTANTIATE_TEST_SUITE_P(NoVesa, VesaAbsent,
                         ::testing::Values(AbsentCase{Vesa::none, Adapter::vga},
                                           AbsentCase{Vesa::v12, Adapter::ega},
                                           AbsentCase{Vesa::v12, Adapter::none}));

TEST(Vesa, UnsupportedFunctionLeavesAlUnchanged) {
  machine_with(Vesa::v12);
  EXPECT_EQ(vesa(0x4F09).ax, 0x4F09);
}

// A VESA mode is kept between runs like a BIOS mode.
TEST(Vesa, KeptScreenInAVesaMode) {
  const std::string file =
      (std::filesystem::temp_directory_path() / ("dornel_vesa_" + std::to_string(getpid()))).string();
  machine_with(Vesa::v12, 1024);
  ASSERT_EQ(vesa(0x4F02, 0x105).ax, 0x004F);
  ASSERT_EQ(vesa(0x4F05, 0, 0, 2).ax, 0x004F);
  far_write8(0xA000, 0x0400, 0x42);
  ASSERT_TRUE(machine_save_screen(file));
  machine_with(Vesa::v12, 1024);
  ASSERT_TRUE(machine_load_screen(file));
  std::filesystem::remove(file);
  EXPECT_EQ(vga_mode().layout, VgaLayout::packed256);
  EXPECT_EQ(vga_mode().width, 1024);
  EXPECT_EQ(video_mode(), kExtendedModeByte);
  EXPECT_EQ(vga_memory()[0x20400], 0x42);
  Frame f;
  video_scanout(f);
  EXPECT_EQ(f.width, 1024);
  EXPECT_EQ(f.height, 768);
}

}  // namespace
}  // namespace mach

namespace mach {
namespace {

// 4F07h moves the picture by lines past the CRT controller's 16 bits: the
// first visible line of the scanout is the one asked for, and it reads back.
TEST(VesaDisplayStart, ShowsTheLineAskedFor) {
  struct Case {
    uint16_t mode;
    uint16_t line;
  } const cases[] = {{0x101, 0}, {0x101, 300}, {0x101, 420}, {0x103, 700}, {0x105, 500}};
  for (const Case& c : cases) {
    machine_with(Vesa::v12, 2048);
    ASSERT_EQ(vesa(0x4F02, c.mode).ax, 0x004F);
    const VgaModeInfo m = vga_mode();
    // Every byte of memory line y holds a value made from y.
    auto value = [](uint32_t y) { return uint8_t(y * 37 + 11); };
    auto& mem = vga_memory();
    for (uint32_t y = 0; (y + 1) * m.bytes_per_line <= mem.size(); ++y)
      std::fill(mem.begin() + y * m.bytes_per_line, mem.begin() + (y + 1) * m.bytes_per_line, value(y));
    ASSERT_EQ(vesa(0x4F07, 0, 0, c.line).ax, 0x004F) << c.line;
    EXPECT_EQ(vesa(0x4F07, 1).dx, c.line);
    Frame f;
    vga_scanout(f);
    for (int row = 0; row < 8; ++row) {
      uint8_t r, g, b;
      vga_dac_get(value(c.line + row), r, g, b);
      const uint8_t* px = &f.rgb[size_t(row) * f.width * 3 + 5 * 3];
      EXPECT_EQ(px[0], uint8_t(r << 2 | r >> 4)) << std::hex << c.mode << std::dec << " line "
                                                 << c.line << " row " << row;
      EXPECT_EQ(px[2], uint8_t(b << 2 | b >> 4));
    }
  }
}

TEST(VesaDisplayStart, AbsentFromVersion10) {
  machine_with(Vesa::v10);
  ASSERT_EQ(vesa(0x4F02, 0x101).ax, 0x004F);
  EXPECT_EQ(vesa(0x4F07, 0, 0, 100).ax, 0x014F);
}

}  // namespace
}  // namespace mach
