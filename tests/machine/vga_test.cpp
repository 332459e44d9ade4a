// The VGA core: planar write and read modes against hand-computed plane
// bytes, chain-4 and packed addressing with banks, scanout of every layout,
// the DAC and attribute ports, retrace, and the saved state.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "machine/clock.h"
#include "machine/vga_core.h"

namespace {

using namespace mach;
using Planes = std::array<uint8_t, 4>;
using Rgb = std::array<uint8_t, 3>;

VgaModeInfo mode_of(VgaLayout layout, uint16_t w, uint16_t h, uint32_t bpl, bool has_dac = true) {
  VgaModeInfo m;
  m.layout = layout;
  m.width = w;
  m.height = h;
  m.bytes_per_line = bpl;
  m.has_dac = has_dac;
  return m;
}

const VgaModeInfo kMode12 = mode_of(VgaLayout::planar16, 640, 480, 80);
const VgaModeInfo kMode13 = mode_of(VgaLayout::chain4_256, 320, 200, 320);

void seq(uint8_t i, uint8_t v) { vga_port_out(0x3C4, i), vga_port_out(0x3C5, v); }
void gc(uint8_t i, uint8_t v) { vga_port_out(0x3CE, i), vga_port_out(0x3CF, v); }
void crtc(uint8_t i, uint8_t v) { vga_port_out(0x3D4, i), vga_port_out(0x3D5, v); }

void set_start(uint16_t start) {
  crtc(0x0C, uint8_t(start >> 8));
  crtc(0x0D, uint8_t(start));
}

Planes planes_at(uint32_t planar) {
  const auto& m = vga_memory();
  return {m[4 * planar], m[4 * planar + 1], m[4 * planar + 2], m[4 * planar + 3]};
}

void put_planes(uint32_t planar, Planes p) {
  for (int i = 0; i < 4; ++i) vga_memory()[4 * planar + i] = p[i];
}

Rgb pixel(const Frame& f, int x, int y) {
  const uint8_t* p = &f.rgb[(size_t(y) * f.width + x) * 3];
  return {p[0], p[1], p[2]};
}

class Vga : public ::testing::Test {
 protected:
  void SetUp() override {
    clock_reset(true);
    vga_reset(256, false);
  }
};

// ---- planar write modes -------------------------------------------------------

struct WriteCase {
  const char* what;
  uint8_t write_mode, map_mask, set_reset, enable_set_reset, data_rotate, bit_mask, cpu;
  Planes before, after;
};

TEST_F(Vga, PlanarWriteModes) {
  const WriteCase cases[] = {
      // what                       wm  map   s/r   en    rot   mask  cpu   before                     after
      {"replace all planes",         0, 0x0F, 0x00, 0x00, 0x00, 0xFF, 0xA5, {0x11, 0x22, 0x33, 0x44}, {0xA5, 0xA5, 0xA5, 0xA5}},
      {"map mask planes 0 and 2",    0, 0x05, 0x00, 0x00, 0x00, 0xFF, 0xA5, {0x11, 0x22, 0x33, 0x44}, {0xA5, 0x22, 0xA5, 0x44}},
      {"bit mask keeps latch bits",  0, 0x0F, 0x00, 0x00, 0x00, 0xF0, 0xA5, {0x11, 0x22, 0x33, 0x44}, {0xA1, 0xA2, 0xA3, 0xA4}},
      {"rotate right 4",             0, 0x0F, 0x00, 0x00, 0x04, 0xFF, 0x1E, {0x00, 0x00, 0x00, 0x00}, {0xE1, 0xE1, 0xE1, 0xE1}},
      {"rotate right 1",             0, 0x0F, 0x00, 0x00, 0x01, 0xFF, 0x01, {0x00, 0x00, 0x00, 0x00}, {0x80, 0x80, 0x80, 0x80}},
      {"set/reset on planes 0-1",    0, 0x0F, 0x05, 0x03, 0x00, 0xFF, 0x3C, {0x00, 0x00, 0x00, 0x00}, {0xFF, 0x00, 0x3C, 0x3C}},
      {"AND with latches",           0, 0x0F, 0x00, 0x00, 0x08, 0xFF, 0x3C, {0xF0, 0x0F, 0xFF, 0x00}, {0x30, 0x0C, 0x3C, 0x00}},
      {"OR with latches",            0, 0x0F, 0x00, 0x00, 0x10, 0xFF, 0x3C, {0xF0, 0x0F, 0xFF, 0x00}, {0xFC, 0x3F, 0xFF, 0x3C}},
      {"XOR with latches",           0, 0x0F, 0x00, 0x00, 0x18, 0xFF, 0x3C, {0xF0, 0x0F, 0xFF, 0x00}, {0xCC, 0x33, 0xC3, 0x3C}},
      {"XOR under bit mask",         0, 0x0F, 0x00, 0x00, 0x18, 0x0F, 0x3C, {0xF0, 0x0F, 0xFF, 0x00}, {0xFC, 0x03, 0xF3, 0x0C}},
      {"mode 2 colour 5, mask 81",   2, 0x0F, 0x00, 0x00, 0x00, 0x81, 0x05, {0x00, 0xFF, 0x00, 0xFF}, {0x81, 0x7E, 0x81, 0x7E}},
      {"mode 2 OR, no rotation",     2, 0x0F, 0x00, 0x00, 0x13, 0xFF, 0x01, {0x00, 0x0F, 0xF0, 0x00}, {0xFF, 0x0F, 0xF0, 0x00}},
      {"mode 2 map mask",            2, 0x0C, 0x00, 0x00, 0x00, 0xFF, 0x0F, {0x00, 0x00, 0x00, 0x00}, {0x00, 0x00, 0xFF, 0xFF}},
      {"mode 3 mask from cpu byte",  3, 0x0F, 0x0A, 0x00, 0x00, 0xF0, 0x3C, {0xFF, 0x00, 0xFF, 0x00}, {0xCF, 0x30, 0xCF, 0x30}},
      {"mode 3 rotated cpu byte",    3, 0x0F, 0x01, 0x00, 0x02, 0xFF, 0x0F, {0x00, 0xFF, 0x00, 0x00}, {0xC3, 0x3C, 0x00, 0x00}},
      {"mode 3 ignores enable s/r",  3, 0x0F, 0x05, 0x00, 0x00, 0xFF, 0xFF, {0x00, 0x00, 0x00, 0x00}, {0xFF, 0x00, 0xFF, 0x00}},
  };
  for (const auto& c : cases) {
    vga_set_mode(kMode12, true);
    const uint32_t at = 0x1234;
    put_planes(at, c.before);
    vga_window_read(at);  // loads the latches
    seq(0x02, c.map_mask);
    gc(0x00, c.set_reset);
    gc(0x01, c.enable_set_reset);
    gc(0x03, c.data_rotate);
    gc(0x05, c.write_mode);
    gc(0x08, c.bit_mask);
    vga_window_write(at, c.cpu);
    EXPECT_EQ(planes_at(at), c.after) << c.what;
  }
}

TEST_F(Vga, WriteMode1CopiesTheLatches) {
  vga_set_mode(kMode12, true);
  put_planes(0x100, {0x11, 0x22, 0x33, 0x44});
  put_planes(0x200, {0xAA, 0xAA, 0xAA, 0xAA});
  vga_window_read(0x100);
  gc(0x05, 0x01);
  gc(0x08, 0x0F);   // the bit mask does not apply in write mode 1
  gc(0x03, 0x18);   // nor the logical function
  seq(0x02, 0x0B);  // plane 2 kept
  vga_window_write(0x200, 0x00);
  EXPECT_EQ(planes_at(0x200), (Planes{0x11, 0x22, 0xAA, 0x44}));
  EXPECT_EQ(planes_at(0x100), (Planes{0x11, 0x22, 0x33, 0x44}));
}

// ---- planar read modes --------------------------------------------------------

TEST_F(Vga, ReadMode0ReturnsTheSelectedPlane) {
  vga_set_mode(kMode12, true);
  put_planes(0x40, {0x11, 0x22, 0x33, 0x44});
  for (int p = 0; p < 4; ++p) {
    gc(0x04, uint8_t(p));
    EXPECT_EQ(vga_window_read(0x40), 0x11 * (p + 1)) << "plane " << p;
  }
}

TEST_F(Vga, ReadMode1ComparesColours) {
  struct Case {
    uint8_t compare, dont_care, expected;
  } cases[] = {
      {0x07, 0x0F, 0x80},  // 1,1,1,0 only in bit 7
      {0x00, 0x08, 0xFF},  // plane 3 alone: zero everywhere
      {0x01, 0x03, 0x30},  // plane 0 set and plane 1 clear
      {0x0F, 0x00, 0xFF},  // no plane takes part: everything matches
      {0x0F, 0x0F, 0x00},  // colour 15 appears nowhere
  };
  vga_set_mode(kMode12, true);
  put_planes(0x40, {0xF0, 0xCC, 0xAA, 0x00});
  gc(0x05, 0x08);
  for (const auto& c : cases) {
    gc(0x02, c.compare);
    gc(0x07, c.dont_care);
    EXPECT_EQ(vga_window_read(0x40), c.expected)
        << "compare " << int(c.compare) << " don't care " << int(c.dont_care);
  }
}

// ---- chain-4, packed layouts and banks --------------------------------------------

TEST_F(Vga, Chain4WindowByteIsMemoryByte) {
  vga_set_mode(kMode13, true);
  vga_window_write(0x1235, 0x77);
  EXPECT_EQ(vga_memory()[0x1235], 0x77);
  EXPECT_EQ(planes_at(0x1235 >> 2)[1], 0x77);  // plane 1 of planar address 0x48D
  EXPECT_EQ(vga_window_read(0x1235), 0x77);
  seq(0x02, 0x0D);  // plane 1 masked off
  vga_window_write(0x1235, 0x55);
  vga_window_write(0x1234, 0x66);
  EXPECT_EQ(vga_memory()[0x1235], 0x77);
  EXPECT_EQ(vga_memory()[0x1234], 0x66);
}

TEST_F(Vga, Chain4OffMakesMode13Planar) {
  vga_set_mode(kMode13, true);
  seq(0x04, 0x06);
  seq(0x02, 0x02);
  vga_window_write(0x10, 0x9C);
  EXPECT_EQ(vga_memory()[4 * 0x10 + 1], 0x9C);
  EXPECT_EQ(vga_memory()[0x10], 0x00);
}

TEST_F(Vga, BanksSelectWhatTheWindowShows) {
  vga_set_mode(mode_of(VgaLayout::packed256, 640, 480, 640), true);
  vga_set_bank(3, 3);
  vga_window_write(0x1234, 0x5A);
  EXPECT_EQ(vga_memory()[3 * 65536 + 0x1234], 0x5A);
  vga_memory()[1 * 65536 + 0x1234] = 0x42;
  vga_set_bank(1, 3);
  EXPECT_EQ(vga_window_read(0x1234), 0x42);
  // The second window shows bank (write_bank | 1).
  vga_set_bank(0, 2);
  vga_window_write(0x10000 + 0x20, 0x99);
  EXPECT_EQ(vga_memory()[3 * 65536 + 0x20], 0x99);
  EXPECT_EQ(vga_window_read(0x10000 + 0x20), 0x99);
}

TEST_F(Vga, PlanarBankIsSixtyFourKilobytesOfPlanarAddresses) {
  vga_reset(1024, false);
  vga_set_mode(mode_of(VgaLayout::planar16, 800, 600, 100), true);
  vga_set_bank(0, 2);
  seq(0x02, 0x04);
  vga_window_write(0x10, 0xC3);
  EXPECT_EQ(vga_memory()[4 * (2 * 65536 + 0x10) + 2], 0xC3);
}

TEST_F(Vga, SetModeProgramsTheBiosRegisters) {
  vga_set_mode(mode_of(VgaLayout::packed256, 640, 480, 640), true);
  vga_set_bank(2, 2);
  vga_memory()[5] = 0x33;
  set_start(0x100);
  vga_set_mode(kMode13, false);
  EXPECT_EQ(vga_memory()[5], 0x33);  // not cleared
  auto reg = [](uint16_t port, uint8_t i) {
    vga_port_out(port, i);
    return vga_port_in(port + 1);
  };
  EXPECT_EQ(reg(0x3C4, 0x02), 0x0F);
  EXPECT_EQ(reg(0x3C4, 0x04) & 0x08, 0x08);
  EXPECT_EQ(reg(0x3CE, 0x05), 0x40);
  EXPECT_EQ(reg(0x3CE, 0x08), 0xFF);
  EXPECT_EQ(reg(0x3D4, 0x0C), 0x00);
  EXPECT_EQ(reg(0x3D4, 0x0D), 0x00);
  EXPECT_EQ(reg(0x3D4, 0x13), 40);
  vga_window_write(7, 0x44);  // banks are back to 0
  EXPECT_EQ(vga_memory()[7], 0x44);
  vga_set_mode(kMode12, true);
  EXPECT_EQ(vga_memory()[5], 0x00);
  EXPECT_EQ(reg(0x3C4, 0x04) & 0x08, 0x00);
  EXPECT_EQ(reg(0x3CE, 0x05), 0x00);
  EXPECT_EQ(reg(0x3D4, 0x13), 40);
}

// ---- addresses wrap at the end of video memory --------------------------------

TEST_F(Vga, AddressesBeyondMemoryWrap) {
  struct Case {
    uint32_t vram_kb, bank;
    VgaLayout layout;
    uint32_t offset, expected_byte;
  } cases[] = {
      {256, 100, VgaLayout::packed256, 0x1234, 0x1234},          // 100 * 64 KB = 25 * 256 KB
      {256, 1, VgaLayout::planar16, 0x10, 4 * 0x10 + 3},          // planar 0x10010 wraps to 0x10
      {768, 12, VgaLayout::packed256, 0x20, 0x20},               // not a power of two
      {768, 13, VgaLayout::packed256, 0x20, 65536 + 0x20},
      {256, 0, VgaLayout::packed256, 0xFFFFFFFF, 65536 + 0xFFFF},  // offset masked to the second window
  };
  for (const auto& c : cases) {
    vga_reset(c.vram_kb, false);
    ASSERT_EQ(vga_memory().size(), c.vram_kb * 1024u);
    vga_set_mode(mode_of(c.layout, 640, 480, c.layout == VgaLayout::planar16 ? 80 : 640), true);
    vga_set_bank(c.bank, c.bank);
    if (c.layout == VgaLayout::planar16) seq(0x02, 0x08);
    vga_window_write(c.offset, 0xE7);
    EXPECT_EQ(vga_memory()[c.expected_byte], 0xE7) << c.vram_kb << " KB bank " << c.bank;
    EXPECT_EQ(std::count(vga_memory().begin(), vga_memory().end(), 0xE7), 1);
  }
}

// ---- ports ----------------------------------------------------------------------

TEST_F(Vga, RegisterFilesKeepEveryIndex) {
  struct Case {
    uint16_t index_port, data_port;
    uint8_t index, value;
  } cases[] = {
      {0x3C4, 0x3C5, 0x01, 0x21}, {0x3C4, 0x3C5, 0x06, 0x5A}, {0x3C4, 0x3C5, 0x35, 0xA5},
      {0x3CE, 0x3CF, 0x03, 0x1B}, {0x3CE, 0x3CF, 0x0B, 0x7E}, {0x3CE, 0x3CF, 0xF0, 0x0F},
      {0x3D4, 0x3D5, 0x0A, 0x2D}, {0x3D4, 0x3D5, 0x0E, 0x12}, {0x3D4, 0x3D5, 0x51, 0xC4},
      {0x3B4, 0x3B5, 0x0F, 0x34},
  };
  for (const auto& c : cases) {
    vga_port_out(c.index_port, c.index);
    vga_port_out(c.data_port, c.value);
    vga_port_out(c.index_port, uint8_t(c.index + 1));  // a neighbour must not disturb it
    vga_port_out(c.data_port, 0x00);
    vga_port_out(c.index_port, c.index);
    EXPECT_EQ(vga_port_in(c.index_port), c.index);
    EXPECT_EQ(vga_port_in(c.data_port), c.value) << std::hex << c.index_port << " " << int(c.index);
  }
  // 3B4h/3B5h and 3D4h/3D5h are one CRT controller.
  vga_port_out(0x3D4, 0x0F);
  EXPECT_EQ(vga_port_in(0x3D5), 0x34);
  vga_port_out(0x3C2, 0xE3);
  EXPECT_EQ(vga_port_in(0x3CC), 0xE3);
  EXPECT_EQ(vga_port_in(0x3C3), 0xFF);
  EXPECT_EQ(vga_port_in(0x3DE), 0xFF);
}

TEST_F(Vga, DacPortsAutoIncrement) {
  vga_port_out(0x3C8, 10);
  for (uint8_t v : {1, 2, 3, 4, 5, 0xFF}) vga_port_out(0x3C9, v);
  EXPECT_EQ(vga_port_in(0x3C8), 12);
  EXPECT_EQ(vga_port_in(0x3C7), 0x00);
  uint8_t r, g, b;
  vga_dac_get(10, r, g, b);
  EXPECT_EQ((Rgb{r, g, b}), (Rgb{1, 2, 3}));
  vga_dac_get(11, r, g, b);
  EXPECT_EQ((Rgb{r, g, b}), (Rgb{4, 5, 0x3F}));  // 6-bit components
  vga_port_out(0x3C7, 10);
  EXPECT_EQ(vga_port_in(0x3C7), 0x03);
  for (uint8_t v : {1, 2, 3, 4, 5, 0x3F}) EXPECT_EQ(vga_port_in(0x3C9), v);
  vga_port_out(0x3C8, 255);  // the index wraps from 255 to 0
  for (uint8_t v : {7, 8, 9, 10, 11, 12}) vga_port_out(0x3C9, v);
  vga_dac_get(0, r, g, b);
  EXPECT_EQ((Rgb{r, g, b}), (Rgb{10, 11, 12}));
  vga_port_out(0x3C6, 0x0F);
  EXPECT_EQ(vga_port_in(0x3C6), 0x0F);
}

TEST_F(Vga, EgaHasNoDacPorts) {
  vga_reset(256, true);
  vga_port_out(0x3C8, 1);
  vga_port_out(0x3C9, 0x3F);
  EXPECT_EQ(vga_port_in(0x3C9), 0xFF);
  EXPECT_EQ(vga_port_in(0x3C6), 0xFF);
}

TEST_F(Vga, AttributeFlipFlopResetByStatusRead) {
  vga_set_mode(kMode12, true);
  vga_port_in(0x3DA);
  vga_port_out(0x3C0, 0x05);
  vga_port_out(0x3C0, 0x2A);
  EXPECT_EQ(vga_palette_reg_get(5), 0x2A);
  vga_port_out(0x3C0, 0x07);  // an index: the flip-flop now waits for data
  vga_port_in(0x3DA);         // ...until the status read resets it
  vga_port_out(0x3C0, 0x23);  // index 3, palette address source set
  vga_port_out(0x3C0, 0x15);
  EXPECT_EQ(vga_palette_reg_get(7), 7);
  EXPECT_EQ(vga_palette_reg_get(3), 0x15);
  EXPECT_EQ(vga_port_in(0x3C0), 0x23);
  EXPECT_EQ(vga_port_in(0x3C1), 0x15);
  vga_port_out(0x3C0, 0x32);  // after data the next write is an index again
  vga_port_out(0x3C0, 0x03);
  vga_port_out(0x3C0, 0x33);
  vga_port_in(0x3BA);  // the monochrome status port resets the flip-flop too
  vga_port_out(0x3C0, 0x33);
  vga_port_out(0x3C0, 0x05);
  EXPECT_EQ(vga_port_in(0x3C1), 0x05);
  vga_port_out(0x3C0, 0x32);
  EXPECT_EQ(vga_port_in(0x3C1), 0x03);
}

TEST_F(Vga, RetraceComesAndGoesWhileTimeStandsStill) {
  const uint64_t t0 = clock_now_ms();
  int reads = 0;
  auto status = [&] {
    ++reads;
    return vga_port_in(0x3DA);
  };
  for (int frame = 0; frame < 3; ++frame) {
    reads = 0;
    while (status() & 0x08) ASSERT_LT(reads, 400);
    while (!(status() & 0x08)) ASSERT_LT(reads, 400);
    uint8_t s;
    while ((s = status()) & 0x08) {
      EXPECT_EQ(s & 0x01, 0x01);  // the display is blanked during vertical retrace
      ASSERT_LT(reads, 400);
    }
  }
  EXPECT_EQ(clock_now_ms(), t0);
}

// Counts status reads from the end of one retrace to the start of the next,
// letting `ms` of machine time pass after the end.
int reads_to_next_retrace(uint64_t ms) {
  int guard = 0;
  while (!(vga_port_in(0x3DA) & 0x08) && ++guard < 1000) {}
  while ((vga_port_in(0x3DA) & 0x08) && ++guard < 1000) {}
  clock_advance_ms(ms);
  int reads = 1;
  while (!(vga_port_in(0x3DA) & 0x08) && reads < 1000) ++reads;
  return reads;
}

TEST_F(Vga, RetraceFollowsMachineTime) {
  const int still = reads_to_next_retrace(0);
  const int later = reads_to_next_retrace(10);  // 10 of the frame's 14.3 ms have passed
  EXPECT_GT(still, 200);
  EXPECT_LT(still, 400);
  EXPECT_GT(later, 20);
  EXPECT_LT(later, still / 2);
}

// ---- default palettes ----------------------------------------------------------

TEST_F(Vga, DefaultDacAndPaletteRegisters) {
  struct Case {
    int index;
    Rgb rgb6;
  } cases[] = {
      {0, {0, 0, 0}},          {6, {0x2A, 0x15, 0x00}}, {8, {0x15, 0x15, 0x15}},
      {15, {0x3F, 0x3F, 0x3F}}, {16, {0, 0, 0}},        {31, {0x3F, 0x3F, 0x3F}},
      {32, {0, 0, 0x3F}},      {40, {0x3F, 0, 0}},      {48, {0, 0x3F, 0}},
      {104, {0, 0, 0x1C}},     {176, {0, 0, 0x10}},     {255, {0, 0, 0}},
  };
  vga_set_mode(kMode13, true);
  for (const auto& c : cases) {
    uint8_t r, g, b;
    vga_dac_get(c.index, r, g, b);
    EXPECT_EQ((Rgb{r, g, b}), c.rgb6) << "DAC " << c.index;
  }
  vga_set_mode(kMode12, true);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(vga_palette_reg_get(i), i);
  vga_set_mode(mode_of(VgaLayout::planar16, 640, 350, 80), true);
  EXPECT_EQ(vga_palette_reg_get(6), 0x14);
  EXPECT_EQ(vga_palette_reg_get(9), 0x39);
}

// ---- scanout --------------------------------------------------------------------

TEST_F(Vga, ScanoutOfPlanarPixels) {
  vga_set_mode(kMode12, true);
  gc(0x05, 0x02);  // write mode 2: the CPU byte is the colour
  gc(0x08, 0x80);
  vga_window_read(0);
  vga_window_write(0, 11);  // pixel (0, 0)
  gc(0x08, 0x01);
  vga_window_read(80 + 1);
  vga_window_write(80 + 1, 4);  // pixel (15, 1)
  vga_palette_reg_set(11, 0x2A);
  vga_dac_set(0x2A, 1, 2, 3);
  Frame f;
  vga_scanout(f);
  ASSERT_EQ(f.width, 640);
  ASSERT_EQ(f.height, 480);
  ASSERT_EQ(f.rgb.size(), 640u * 480 * 3);
  EXPECT_EQ(pixel(f, 0, 0), (Rgb{4, 8, 12}));
  EXPECT_EQ(pixel(f, 1, 0), (Rgb{0, 0, 0}));
  EXPECT_EQ(pixel(f, 15, 1), (Rgb{0xAA, 0, 0}));  // standard colour 4
  EXPECT_EQ(pixel(f, 14, 1), (Rgb{0, 0, 0}));
  // Colour plane enable 7: pixel value 11 is seen as 3.
  vga_port_in(0x3DA);
  vga_port_out(0x3C0, 0x32);
  vga_port_out(0x3C0, 0x07);
  vga_scanout(f);
  EXPECT_EQ(pixel(f, 0, 0), (Rgb{0, 0xAA, 0xAA}));
}

TEST_F(Vga, ColourSelectGivesTheHighDacBits) {
  vga_set_mode(kMode12, true);
  put_planes(0, {0x80, 0, 0, 0});  // pixel value 1
  vga_dac_set(0x81, 0x3F, 0, 0);
  vga_dac_set(0x91, 0, 0x3F, 0);
  vga_port_in(0x3DA);
  vga_port_out(0x3C0, 0x34), vga_port_out(0x3C0, 0x09);  // colour select: bits 7-6 = 2, bits 5-4 = 1
  Frame f;
  vga_scanout(f);
  EXPECT_EQ(pixel(f, 0, 0), (Rgb{0xFF, 0, 0}));
  vga_port_out(0x3C0, 0x30), vga_port_out(0x3C0, 0x81);  // mode control bit 7
  vga_scanout(f);
  EXPECT_EQ(pixel(f, 0, 0), (Rgb{0, 0xFF, 0}));
}

TEST_F(Vga, EgaColoursWithoutDac) {
  struct Case {
    bool ega_adapter;
    bool has_dac;
  } cases[] = {{true, false}, {false, true}};  // the EGA, and mode 10h on a VGA
  for (const auto& c : cases) {
    vga_reset(256, c.ega_adapter);
    vga_set_mode(mode_of(VgaLayout::planar16, 640, 350, 80, c.has_dac), true);
    put_planes(0, {0x00, 0x80, 0x80, 0x00});  // pixel 0: value 6 (palette 14h)
    put_planes(1, {0x00, 0x00, 0x00, 0x80});  // pixel 8: value 8 (palette 38h)
    Frame f;
    vga_scanout(f);
    ASSERT_EQ(f.height, 350);
    EXPECT_EQ(pixel(f, 0, 0), (Rgb{0xAA, 0x55, 0x00})) << c.ega_adapter;
    EXPECT_EQ(pixel(f, 8, 0), (Rgb{0x55, 0x55, 0x55})) << c.ega_adapter;
  }
  vga_reset(256, true);
  vga_set_mode(mode_of(VgaLayout::planar16, 640, 350, 80, false), true);
  vga_palette_reg_set(0, 0x2D);  // 101101: red and blue at 2/3 and at 1/3
  Frame f;
  vga_scanout(f);
  EXPECT_EQ(pixel(f, 0, 0), (Rgb{0xFF, 0x00, 0xFF}));
}

TEST_F(Vga, ScanoutOfChain4AndPelMask) {
  vga_set_mode(kMode13, true);
  vga_window_write(2 * 320 + 5, 0x2B);
  vga_dac_set(0x2B, 0x3F, 0x20, 0x01);
  vga_dac_set(0x0B, 0x01, 0x02, 0x03);
  Frame f;
  vga_scanout(f);
  ASSERT_EQ(f.width, 320);
  EXPECT_EQ(pixel(f, 5, 2), (Rgb{0xFF, 0x82, 0x04}));
  vga_port_out(0x3C6, 0x0F);
  vga_scanout(f);
  EXPECT_EQ(pixel(f, 5, 2), (Rgb{0x04, 0x08, 0x0C}));
}

TEST_F(Vga, Packed16HighNibbleIsLeft) {
  vga_set_mode(mode_of(VgaLayout::packed16, 640, 480, 320), true);
  vga_window_write(320 + 0, 0x1E);
  vga_dac_set(1, 0x3F, 0, 0);
  vga_dac_set(14, 0, 0, 0x3F);
  Frame f;
  vga_scanout(f);
  EXPECT_EQ(pixel(f, 0, 1), (Rgb{0xFF, 0, 0}));
  EXPECT_EQ(pixel(f, 1, 1), (Rgb{0, 0, 0xFF}));
}

TEST_F(Vga, DirectColourConversion) {
  struct Case {
    VgaLayout layout;
    bool red_first;
    std::array<uint8_t, 4> bytes;
    Rgb rgb;
  } cases[] = {
      {VgaLayout::direct15, false, {0xFF, 0x7F}, {255, 255, 255}},
      {VgaLayout::direct15, false, {0x00, 0x7C}, {255, 0, 0}},
      {VgaLayout::direct15, false, {0x10, 0x02}, {0, 132, 132}},
      {VgaLayout::direct15, false, {0x1F, 0x80}, {0, 0, 255}},  // bit 15 ignored
      {VgaLayout::direct16, false, {0x00, 0xF8}, {255, 0, 0}},
      {VgaLayout::direct16, false, {0xE0, 0x07}, {0, 255, 0}},
      {VgaLayout::direct16, false, {0x1F, 0x00}, {0, 0, 255}},
      {VgaLayout::direct16, false, {0x10, 0x84}, {132, 130, 132}},
      {VgaLayout::direct24, false, {0x01, 0x02, 0x03}, {3, 2, 1}},
      {VgaLayout::direct24, true, {0x01, 0x02, 0x03}, {1, 2, 3}},
      {VgaLayout::direct32, false, {0x01, 0x02, 0x03, 0xFF}, {3, 2, 1}},
      {VgaLayout::direct32, true, {0x01, 0x02, 0x03, 0xFF}, {1, 2, 3}},
  };
  for (const auto& c : cases) {
    const int bpp = c.layout == VgaLayout::direct24 ? 3 : c.layout == VgaLayout::direct32 ? 4 : 2;
    VgaModeInfo m = mode_of(c.layout, 64, 4, 64 * bpp);
    m.red_first = c.red_first;
    vga_set_mode(m, true);
    const uint32_t at = 2 * m.bytes_per_line + 3 * bpp;  // pixel (3, 2)
    for (int i = 0; i < bpp; ++i) vga_window_write(at + i, c.bytes[i]);
    Frame f;
    vga_scanout(f);
    EXPECT_EQ(pixel(f, 3, 2), c.rgb) << int(c.layout) << " " << c.red_first << " " << int(c.bytes[0]);
    EXPECT_EQ(pixel(f, 2, 2), (Rgb{0, 0, 0}));
  }
}

TEST_F(Vga, DisplayStartMovesTheScanout) {
  struct Case {
    VgaModeInfo mode;
    uint16_t start;
    uint32_t high;
    uint32_t byte_of_first_pixel;
  } cases[] = {
      {kMode12, 80, 0, 4 * 80},                      // one line down, planar bytes
      {kMode13, 80, 0, 320},                         // dwords of the chain-4 layout
      {mode_of(VgaLayout::packed256, 640, 480, 640), 0x10, 1, 4 * (0x10000 + 0x10)},
      {mode_of(VgaLayout::packed256, 640, 480, 640), 0, 4, 0},  // 4 * 0x40000 wraps to 0
  };
  vga_reset(1024, false);
  for (const auto& c : cases) {
    vga_set_mode(c.mode, true);
    vga_memory()[c.byte_of_first_pixel] = c.mode.layout == VgaLayout::planar16 ? 0x80 : 0x01;
    vga_dac_set(1, 0x3F, 0x3F, 0x3F);
    set_start(c.start);
    vga_set_start_high(c.high);
    Frame f;
    vga_scanout(f);
    EXPECT_EQ(pixel(f, 0, 0), (Rgb{0xFF, 0xFF, 0xFF})) << c.start << " " << c.high;
    EXPECT_EQ(pixel(f, 1, 0), (Rgb{0, 0, 0}));
  }
}

TEST_F(Vga, ScanoutWrapsAtTheEndOfMemory) {
  vga_set_mode(mode_of(VgaLayout::packed256, 640, 480, 640), true);
  set_start(uint16_t((256 * 1024 - 320) / 4));
  vga_memory()[0] = 7;
  vga_memory()[256 * 1024 - 1] = 9;
  vga_dac_set(7, 0x3F, 0, 0);
  vga_dac_set(9, 0, 0x3F, 0);
  Frame f;
  vga_scanout(f);
  EXPECT_EQ(pixel(f, 319, 0), (Rgb{0, 0xFF, 0}));
  EXPECT_EQ(pixel(f, 320, 0), (Rgb{0xFF, 0, 0}));
}

// A frame of four channels holds the three-channel frame's colours and 255,
// in every layout, on lines that wrap around the end of memory too.
TEST_F(Vga, RgbaFramesHoldTheSameColours) {
  const VgaModeInfo modes[] = {
      kMode12, kMode13, mode_of(VgaLayout::packed16, 640, 480, 320), mode_of(VgaLayout::packed256, 640, 480, 640),
      mode_of(VgaLayout::direct15, 320, 200, 640), mode_of(VgaLayout::direct16, 320, 200, 640),
      mode_of(VgaLayout::direct24, 320, 200, 960), mode_of(VgaLayout::direct32, 320, 200, 1280),
  };
  for (const auto& m : modes) {
    for (const uint16_t start : {uint16_t(0), uint16_t((256 * 1024 - 320) / 4)}) {
      vga_set_mode(m, true);
      for (uint32_t i = 0; i < vga_memory().size(); ++i) vga_memory()[i] = uint8_t(i * 31 + i / 977);
      for (int i = 0; i < 256; ++i) vga_dac_set(uint8_t(i), uint8_t(i & 63), uint8_t((i * 7) & 63), uint8_t(63 - (i & 63)));
      set_start(start);
      Frame rgb, rgba;
      rgba.channels = 4;
      vga_scanout(rgb);
      vga_scanout(rgba);
      ASSERT_EQ(rgba.rgb.size(), rgb.rgb.size() / 3 * 4) << int(m.layout);
      int wrong = 0;
      for (size_t p = 0; p < rgb.rgb.size() / 3; ++p) {
        wrong += !std::equal(&rgb.rgb[3 * p], &rgb.rgb[3 * p] + 3, &rgba.rgb[4 * p]) || rgba.rgb[4 * p + 3] != 255;
      }
      EXPECT_EQ(wrong, 0) << "layout " << int(m.layout) << " start " << start;
    }
  }
}

// ---- saved state ------------------------------------------------------------------

void draw_something() {
  VgaModeInfo m = mode_of(VgaLayout::direct24, 320, 240, 960);
  m.red_first = true;
  vga_set_mode(m, true);
  for (uint32_t i = 0; i < vga_memory().size(); i += 97) vga_memory()[i] = uint8_t(i / 97);
  gc(0x0B, 0x5C);
  seq(0x02, 0x06);
  set_start(0x1234);
  vga_set_start_high(2);
  vga_set_bank(5, 6);
  vga_dac_set(200, 10, 20, 30);
  vga_palette_reg_set(4, 0x21);
  vga_port_out(0x3C6, 0xF0);
}

TEST_F(Vga, StateRoundTrip) {
  vga_reset(1024, false);
  draw_something();
  std::vector<uint8_t> saved;
  vga_save_state(saved);
  const VideoMemory memory = vga_memory();
  Frame before;
  vga_scanout(before);

  vga_reset(1024, false);
  const uint8_t* p = saved.data();
  ASSERT_TRUE(vga_load_state(p, saved.data() + saved.size()));
  EXPECT_EQ(p, saved.data() + saved.size());
  std::vector<uint8_t> resaved;  // before any port read moves an index register
  vga_save_state(resaved);
  EXPECT_TRUE(resaved == saved);
  EXPECT_TRUE(vga_memory() == memory);
  EXPECT_EQ(vga_mode().layout, VgaLayout::direct24);
  EXPECT_TRUE(vga_mode().red_first);
  EXPECT_EQ(vga_mode().bytes_per_line, 960u);
  vga_port_out(0x3CE, 0x0B);
  EXPECT_EQ(vga_port_in(0x3CF), 0x5C);
  vga_port_out(0x3D4, 0x0C);
  EXPECT_EQ(vga_port_in(0x3D5), 0x12);
  EXPECT_EQ(vga_port_in(0x3C6), 0xF0);
  EXPECT_EQ(vga_palette_reg_get(4), 0x21);
  uint8_t r, g, b;
  vga_dac_get(200, r, g, b);
  EXPECT_EQ((Rgb{r, g, b}), (Rgb{10, 20, 30}));
  Frame after;
  vga_scanout(after);
  EXPECT_TRUE(after.rgb == before.rgb);
  vga_window_write(1, 0xEE);  // the write bank came back
  EXPECT_EQ(vga_memory()[6 * 65536 + 1], 0xEE);
}

TEST_F(Vga, DamagedStateIsRejected) {
  draw_something();
  std::vector<uint8_t> saved;
  vga_save_state(saved);
  vga_set_mode(kMode13, true);
  vga_memory()[3] = 0xAB;

  auto rejected = [](const std::vector<uint8_t>& data, size_t length) {
    const uint8_t* p = data.data();
    const bool ok = vga_load_state(p, data.data() + length);
    return !ok && p == data.data();
  };
  for (size_t length : {size_t(0), size_t(3), size_t(5), size_t(40), size_t(2000), saved.size() - 1}) {
    EXPECT_TRUE(rejected(saved, length)) << "truncated to " << length;
  }
  struct Damage {
    const char* what;
    size_t at;
    uint8_t value;
  } damages[] = {
      {"tag", 0, 'X'}, {"version", 4, 99}, {"adapter", 5, 1}, {"memory size", 7, 0x08},
      {"layout", 10, 200}, {"width", 12, 0xFF},
  };
  for (const auto& d : damages) {
    std::vector<uint8_t> bad = saved;
    bad[d.at] = d.value;
    EXPECT_TRUE(rejected(bad, bad.size())) << d.what;
  }
  // Nothing changed.
  EXPECT_EQ(vga_mode().layout, VgaLayout::chain4_256);
  EXPECT_EQ(vga_memory()[3], 0xAB);
  // Another memory size is another adapter.
  vga_reset(512, false);
  EXPECT_TRUE(rejected(saved, saved.size()));
}

}  // namespace
