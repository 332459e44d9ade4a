// The Super VGA chip personalities: each chip's bank register sequence,
// written port by port as the program writes it, must move the display
// window to that bank (and only a right sequence must); the display start
// bits above the CRT controller's 16; the chips' BIOS calls; and the Super
// VGA BIOS modes with their geometry and memory limits.
#include "machine/chips.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "machine/machine.h"
#include "machine/vga_core.h"
#include "machine/adapters.h"
#include "machine/video.h"

namespace mach {
namespace {

constexpr uint16_t kSeq = 0x3C4, kGc = 0x3CE, kCrtc = 0x3D4;

// ---- the program's side: register access as the bank sequences do it --------

void put(uint16_t index_port, uint8_t index, uint8_t v) {
  port_out(index_port, index);
  port_out(uint16_t(index_port + 1), v);
}

uint8_t get(uint16_t index_port, uint8_t index) {
  port_out(index_port, index);
  return port_in(uint16_t(index_port + 1));
}

// An assignment that uses the old value: index, read data, write the result.
void modify(uint16_t index_port, uint8_t index, const std::function<uint8_t(uint8_t)>& f) {
  put(index_port, index, f(get(index_port, index)));
}

// Saving and restoring an index port around a sequence.
struct SavedIndex {
  uint16_t port;
  uint8_t value;
  explicit SavedIndex(uint16_t p) : port(p), value(port_in(p)) {}
  ~SavedIndex() { port_out(port, value); }
};

void set_misc_bit5(bool on) {
  const uint8_t m = port_in(0x3CC);
  port_out(0x3C2, uint8_t(on ? (m | 0x20) : (m & ~0x20)));
}

Regs call10(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
  Regs r;
  r.ax = ax;
  r.bx = bx;
  r.cx = cx;
  r.dx = dx;
  int10(r);
  return r;
}

uint8_t swap_nibbles(uint8_t v) { return uint8_t((v << 4) | (v >> 4)); }

// What the bank sequence knows of the mode.
struct ModeContext {
  uint8_t bank_step = 1;  // 64 / granularity in KB
  bool use_256 = true;
  uint8_t ax_low = 0x38;  // the mode's AX low byte
  uint16_t width = 1024;
};

// The bank sequence of each chipset key, for bank b.
void select_bank(const std::string& key, uint8_t b, const ModeContext& m) {
  if (key == "AHEADA") {
    SavedIndex gi(kGc);
    modify(kGc, 0x0F, [](uint8_t o) { return uint8_t(o | 0x20); });
    set_misc_bit5(b & 1);
    put(kGc, 0x0D, uint8_t(b >> 1));
  } else if (key == "AHEADB") {
    SavedIndex gi(kGc);
    modify(kGc, 0x0F, [](uint8_t o) { return uint8_t(o | 0x20); });
    put(kGc, 0x0D, uint8_t(b | (b << 4)));
  } else if (key == "ATIOLD" || key == "ATINEW") {
    const uint16_t ext = far_read16(0xC000, 0x0010);
    uint8_t v = uint8_t((get(ext, 0xB2) & 0xE1) | (b << 1));
    if (m.ax_low == 0x55) {
      const uint8_t t = v & 0x1E;
      v = uint8_t(t | swap_nibbles(t));
    }
    put(ext, 0xB2, v);
  } else if (key == "CHIPSTECH") {
    port_out(0x46E8, 0x18);
    port_out(0x103, 0x80);
    port_out(0x46E8, 0x08);
    uint8_t v = uint8_t(b * m.bank_step);
    if (!m.use_256) v = uint8_t(v * 4);
    modify(0x3D6, 0x0B, [](uint8_t o) { return uint8_t(o | 1); });
    modify(0x3D6, 0x10, [v](uint8_t o) { return uint8_t((o & 0xC0) | v); });
  } else if (key == "EVEREX") {
    {
      SavedIndex si(kSeq);
      modify(kSeq, 0x08, [b](uint8_t o) { return uint8_t((o & 0x7F) | ((b & 1) << 7)); });
    }
    set_misc_bit5(!(b & 2));
  } else if (key == "EVBIOS") {
    const Regs q = call10(0x7000, 4);
    Regs r;
    r.dx = b;
    EXPECT_TRUE(machine_call_far((uint32_t(q.es) << 16) | q.di, r));
  } else if (key == "GENOA") {
    SavedIndex si(kSeq);
    modify(kSeq, 0x06, [b](uint8_t o) { return uint8_t((o & 0x80) | 0x40 | ((b & 7) << 3) | (b & 7)); });
  } else if (key == "HEADLAND") {
    SavedIndex si(kSeq);
    put(kSeq, 0x06, 0xEA);
    modify(kSeq, 0xFC, [](uint8_t o) { return uint8_t((o & 0xF9) | 4); });
    if (m.use_256) {
      set_misc_bit5(b & 2);
      modify(kSeq, 0xF9, [b](uint8_t o) { return uint8_t((o & 0xFE) | (b & 1)); });
    } else {
      b = uint8_t(b << 2);
    }
    modify(kSeq, 0xF6, [b](uint8_t o) { return uint8_t((o & 0x70) | 0xC0 | (b & 0x0C) | ((b & 0x0C) >> 2)); });
  } else if (key == "OAK") {
    put(0x3DE, 0x11, uint8_t(b | (b << 4)));
  } else if (key == "PARADISE" || key == "WD90C") {
    SavedIndex gi(kGc);
    put(kGc, 0x0F, 5);
    put(kGc, 0x09, uint8_t(b * m.bank_step));
  } else if (key == "TRI88BR") {
    {
      SavedIndex gi(kGc);
      modify(kGc, 0x06, [](uint8_t o) { return uint8_t(o & 0xF3); });
    }
    SavedIndex si(kSeq);
    put(kSeq, 0x0B, b);
    set_misc_bit5(!(b & 2));
    modify(kSeq, 0x0E, [b](uint8_t o) { return uint8_t((o & 0xF9) | ((b & 4) >> 1)); });
  } else if (key == "TRI88CS" || key == "TRI89") {
    {
      SavedIndex gi(kGc);
      modify(kGc, 0x06, [](uint8_t o) { return uint8_t((o & 0xF3) | 4); });
    }
    SavedIndex si(kSeq);
    get(kSeq, 0x0B);
    modify(kSeq, 0x0E, [b](uint8_t o) { return uint8_t((o & 0xF0) | (b ^ 2)); });
  } else if (key == "TS3000") {
    port_out(0x3CD, uint8_t(0x40 | (b << 3) | b));
  } else if (key == "TS4000" || key == "TS4000HI") {
    port_out(0x3CD, uint8_t((b << 4) | b));
  } else if (key == "VIDEO7") {
    call10(uint16_t(0x0500 | b));
  } else if (key == "VESA") {
    EXPECT_EQ(call10(0x4F05, 0, 0, uint16_t(b * m.bank_step)).ax, 0x004F);
  } else if (key == "ZYMOS") {
    SavedIndex si(kSeq);
    get(kSeq, 0x0B);
    put(kSeq, 0x0E, uint8_t(b ^ 2));
  } else if (key == "S3") {
    if ((m.use_256 && m.width > 320) || (!m.use_256 && m.width > 640))
      modify(kCrtc, 0x35, [b](uint8_t o) { return uint8_t((o & 0xF0) | b); });
  } else if (key == "NCR") {
    const uint16_t v = uint16_t(b * 1024);
    put(kSeq, 0x18, uint8_t(v >> 8));
    put(kSeq, 0x19, uint8_t(v));
  } else if (key == "REALTEK") {
    port_out(0x3D7, b);
  } else if (key == "QVISION") {
    put(kGc, 0x45, uint8_t(b * m.bank_step));
  } else if (key == "PRIMUS") {
    port_out(0x3D6, b);
    port_out(0x3D7, b);
  } else if (key == "ACUMOS") {
    put(kSeq, 0x06, 0x12);
    put(kGc, 0x09, b);
  }
  // GENERIC and CIRRUS: nothing.
}

// The register fix-ups of the program's mode set.
void fix_up(const std::string& key, uint16_t ax) {
  if (key == "S3") {
    put(kCrtc, 0x38, 0x48);
    modify(kCrtc, 0x32, [](uint8_t o) { return uint8_t(o | 0x40); });
    modify(kCrtc, 0x31, [](uint8_t o) { return uint8_t(o | 0x01); });
  } else if (key == "NCR") {
    modify(kSeq, 0x05, [](uint8_t o) { return uint8_t(o | 0x01); });
    modify(kSeq, 0x1E, [](uint8_t o) { return uint8_t(o | 0x18); });
  } else if (key == "QVISION" && ax != 3) {
    modify(kGc, 0x0F, [](uint8_t o) { return uint8_t((o & 0xF8) | 5); });
    modify(kGc, 0x06, [](uint8_t o) { return uint8_t(o & 0xF3); });
  }
}

void machine_for(const std::string& key, uint32_t vram_kb, Vesa vesa = Vesa::none) {
  MachineConfig cfg;
  cfg.chip = key;
  cfg.vram_kb = vram_kb;
  cfg.vesa = vesa;
  cfg.has_mouse = false;
  machine_init(cfg);
}

void set_mode(const std::string& key, uint16_t ax) {
  call10(ax);
  ASSERT_EQ(video_mode(), ax & 0x7F) << key;
  fix_up(key, ax);
}

// The window segment of bank b: the TRI88BR chip shows odd banks at B000h.
uint16_t window_segment(const std::string& key, uint8_t b) {
  return key == "TRI88BR" && (b & 1) ? 0xB000 : 0xA000;
}

// ---- every chip: the right sequence moves the window ----------------------------

struct ChipCase {
  const char* key;
  uint32_t vram_kb;
  uint16_t mode;      // a 256-colour mode the memory holds
  uint8_t bank_step;  // the granularity the chip needs: 64 / KB
  uint8_t banks;      // banks the chip's registers reach in that memory
  Vesa vesa = Vesa::none;
};

// clang-format off
const ChipCase kChips[] = {
  {"AHEADA", 1024, 0x38, 1, 16},   {"AHEADB", 1024, 0x38, 1, 16},
  {"ATIOLD", 1024, 0x38, 1, 16},   {"ATINEW", 1024, 0x38, 1, 16},
  {"CHIPSTECH", 1024, 0x38, 4, 16},                 // 16 KB granularity
  {"EVEREX", 256, 0x2F, 1, 4},                      // two bank bits: 256 KB
  {"EVBIOS", 1024, 0x38, 1, 16},   {"GENOA", 512, 0x30, 1, 8},
  {"HEADLAND", 1024, 0x38, 1, 16}, {"OAK", 1024, 0x38, 1, 16},
  {"PARADISE", 512, 0x30, 16, 8},                   // 4 KB granularity, PR0A bits 0-6
  {"WD90C", 1024, 0x38, 16, 16},                    // 4 KB granularity
  {"TRI88BR", 512, 0x30, 1, 8},                     // page bits and window half: 512 KB
  {"TRI88CS", 1024, 0x38, 1, 16},
  {"TRI89", 1024, 0x38, 1, 16},    {"TS3000", 512, 0x30, 1, 8},
  {"TS4000", 1024, 0x38, 1, 16},   {"TS4000HI", 1024, 0x38, 1, 16},
  {"VIDEO7", 1024, 0x38, 1, 16},   {"VESA", 1024, 0x38, 1, 16, Vesa::v12},
  {"ZYMOS", 1024, 0x38, 1, 16},    {"S3", 1024, 0x38, 1, 16},
  {"NCR", 1024, 0x38, 1, 16},      {"REALTEK", 1024, 0x38, 1, 16},
  {"QVISION", 1024, 0x38, 16, 16},                  // 4 KB granularity
  {"PRIMUS", 1024, 0x38, 1, 16},   {"ACUMOS", 1024, 0x38, 1, 16},
};
// clang-format on

class ChipBanks : public ::testing::TestWithParam<ChipCase> {};

TEST_P(ChipBanks, SequenceSelectsTheBankForWritesAndReads) {
  const ChipCase& c = GetParam();
  machine_for(c.key, c.vram_kb, c.vesa);
  set_mode(c.key, c.mode);
  EXPECT_STREQ(chips_active_key(), c.key);
  ModeContext m;
  m.bank_step = c.bank_step;
  m.ax_low = uint8_t(c.mode);
  // Banks out of order, so no chip gets by on registers left from before.
  std::vector<uint8_t> order = {1, 0, 3, 2, 5, 7, 6, 4, 9, 15, 8, 14, 10, 13, 11, 12, 1};
  for (uint8_t b : order) {
    if (b >= c.banks) continue;
    select_bank(c.key, b, m);
    const uint16_t seg = window_segment(c.key, b);
    const uint8_t v = uint8_t(0x80 + b);
    for (uint16_t off : {uint16_t(0x0000), uint16_t(0x1234 + b), uint16_t(0x9ABC), uint16_t(0xFFFF)}) {
      far_write8(seg, off, v);
      EXPECT_EQ(vga_memory()[b * 65536u + off], v) << c.key << " bank " << int(b) << " offset " << off;
      vga_memory()[b * 65536u + off] = uint8_t(v ^ 0x5A);
      EXPECT_EQ(far_read8(seg, off), uint8_t(v ^ 0x5A)) << c.key << " read bank " << int(b) << " offset " << off;
      vga_memory()[b * 65536u + off] = 0;
    }
    EXPECT_EQ(std::count(vga_memory().begin(), vga_memory().end(), 0), std::ptrdiff_t(vga_memory().size()))
        << c.key << " bank " << int(b) << ": a write went elsewhere";
  }
}

// 16-colour planar mode 37h (1024 x 768, two banks of 64 KB planar addresses):
// the chips whose sequence serves planar modes (use_256 off).
TEST_P(ChipBanks, PlanarSequenceSelectsTheBank) {
  const ChipCase& c = GetParam();
  machine_for(c.key, std::max<uint32_t>(c.vram_kb, 512), c.vesa);  // mode 37h needs 512 KB
  set_mode(c.key, 0x37);
  ModeContext m;
  m.bank_step = c.bank_step;
  m.use_256 = false;
  m.ax_low = 0x37;
  put(kSeq, 0x02, 0x04);  // plane 2 only
  for (uint8_t b : {1, 0, 1}) {
    select_bank(c.key, b, m);
    const uint16_t seg = window_segment(c.key, b);
    far_write8(seg, 0x2345, uint8_t(0x40 + b));
    EXPECT_EQ(vga_memory()[4 * (b * 65536u + 0x2345) + 2], uint8_t(0x40 + b)) << c.key << " bank " << int(b);
  }
}

INSTANTIATE_TEST_SUITE_P(AllChips, ChipBanks, ::testing::ValuesIn(kChips),
                         [](const ::testing::TestParamInfo<ChipCase>& i) { return std::string(i.param.key); });

// ---- the personalities by key -------------------------------------------------------

TEST(Chips, EveryKeyHasItsPersonality) {
  for (const char* key : kChipKeys) {
    machine_for(key, 1024);
    EXPECT_STREQ(chips_active_key(), key);
  }
  machine_for("ts4000", 1024);  // keys compare case-sensitively
  EXPECT_STREQ(chips_active_key(), "GENERIC");
  MachineConfig ega;
  ega.adapter = Adapter::ega;
  machine_init(ega);  // TS4000 by default, but an EGA has no Super VGA chip
  EXPECT_STREQ(chips_active_key(), "GENERIC");
}

// ---- GENERIC and CIRRUS decode nothing --------------------------------------------

TEST(Chips, GenericAndCirrusAlwaysShowBankZero) {
  const char* other_keys[] = {"AHEADB", "ATINEW", "CHIPSTECH", "GENOA", "OAK", "TS4000",
                              "TRI89", "S3", "NCR", "REALTEK", "PRIMUS", "ACUMOS"};
  for (const char* key : {"GENERIC", "CIRRUS", "NOSUCHCHIP"}) {
    machine_for(key, 1024);
    set_mode(key, 0x38);
    fix_up("S3", 0x38);
    fix_up("NCR", 0x38);
    for (const char* seq_key : other_keys) select_bank(seq_key, 5, ModeContext{});
    far_write8(0xA000, 0x0100, 0x77);
    EXPECT_EQ(vga_memory()[0x0100], 0x77) << key;
    EXPECT_EQ(vga_memory()[5 * 65536 + 0x0100], 0) << key;
  }
}

// ---- a wrong sequence must not select the bank ---------------------------------------

struct WrongCase {
  const char* key;
  const char* what;
  uint16_t mode;
  std::function<void(uint8_t b)> wrong;  // a faulty sequence for bank b
  bool check_read = false;               // the fault shows in the read bank
  bool no_fix_up = false;                // the mode set without the chip fix-ups
};

const WrongCase kWrong[] = {
    {"TS4000", "bank in the read nibble only", 0x38, [](uint8_t b) { port_out(0x3CD, uint8_t(b << 4)); }},
    {"TS4000", "bank in the write nibble only", 0x38, [](uint8_t b) { port_out(0x3CD, b); }, true},
    {"TS3000", "without the 64 KB segment bit", 0x30, [](uint8_t b) { port_out(0x3CD, uint8_t((b << 3) | b)); }},
    {"TRI89", "without the bit 1 inversion", 0x38,
     [](uint8_t b) {
       get(kSeq, 0x0B);
       put(kSeq, 0x0E, b);
     }},
    {"TRI89", "without reading SEQ 0Bh (old mode)", 0x38, [](uint8_t b) { put(kSeq, 0x0E, uint8_t(b ^ 2)); }},
    {"ZYMOS", "SEQ 0Bh written instead of read", 0x38,
     [](uint8_t b) {
       put(kSeq, 0x0B, 0);
       put(kSeq, 0x0E, uint8_t(b ^ 2));
     }},
    {"TRI88BR", "page bit not inverted", 0x38,
     [](uint8_t b) {
       put(kSeq, 0x0B, b);
       set_misc_bit5(b & 2);
       modify(kSeq, 0x0E, [b](uint8_t o) { return uint8_t((o & 0xF9) | ((b & 4) >> 1)); });
     }},
    {"PARADISE", "granularity 64 KB configured", 0x30,
     [](uint8_t b) {
       put(kGc, 0x0F, 5);
       put(kGc, 0x09, b);
     }},
    {"WD90C", "PR5 not unlocked", 0x38, [](uint8_t b) { put(kGc, 0x09, uint8_t(b * 16)); }},
    {"QVISION", "granularity 64 KB configured", 0x38, [](uint8_t b) { put(kGc, 0x45, b); }},
    {"CHIPSTECH", "extensions not enabled through 46E8h/103h", 0x38,
     [](uint8_t b) {
       put(0x3D6, 0x0B, 1);
       put(0x3D6, 0x10, uint8_t(b * 4));
     }},
    {"CHIPSTECH", "granularity 64 KB configured", 0x38,
     [](uint8_t b) {
       port_out(0x46E8, 0x18);
       port_out(0x103, 0x80);
       port_out(0x46E8, 0x08);
       put(0x3D6, 0x0B, 1);
       put(0x3D6, 0x10, b);
     }},
    {"AHEADA", "page bit left alone", 0x38,
     [](uint8_t b) {
       modify(kGc, 0x0F, [](uint8_t o) { return uint8_t(o | 0x20); });
       put(kGc, 0x0D, uint8_t(b >> 1));
     }},
    {"AHEADB", "extensions not enabled", 0x38, [](uint8_t b) { put(kGc, 0x0D, uint8_t(b | (b << 4))); }},
    {"ATINEW", "bank not shifted", 0x38, [](uint8_t b) { put(0x1CE, 0xB2, b); }},
    {"HEADLAND", "extensions not unlocked", 0x38,
     [](uint8_t b) {
       set_misc_bit5(b & 2);
       put(kSeq, 0xF9, uint8_t(b & 1));
       put(kSeq, 0xF6, uint8_t(0xC0 | (b & 0x0C) | ((b & 0x0C) >> 2)));
     }},
    {"GENOA", "write segment only", 0x30, [](uint8_t b) { put(kSeq, 0x06, uint8_t(0x40 | (b & 7))); }, true},
    {"OAK", "read nibble only", 0x38, [](uint8_t b) { put(0x3DE, 0x11, uint8_t(b << 4)); }},
    {"PRIMUS", "3D7h only", 0x38, [](uint8_t b) { port_out(0x3D7, b); }, true},
    {"S3", "CRTC 38h not unlocked", 0x38,
     [](uint8_t b) {
       put(kCrtc, 0x31, 1);
       put(kCrtc, 0x35, b);
     },
     false, true},
    {"S3", "CRTC 31h bit 0 not set", 0x38,
     [](uint8_t b) {
       put(kCrtc, 0x38, 0x48);
       put(kCrtc, 0x35, b);
     },
     false, true},
    {"NCR", "SEQ 05h not unlocked", 0x38,
     [](uint8_t b) {
       put(kSeq, 0x18, uint8_t(b << 2));
       put(kSeq, 0x19, 0);
     },
     false, true},
    {"ACUMOS", "SEQ 06h not unlocked", 0x38, [](uint8_t b) { put(kGc, 0x09, b); }},
    {"EVBIOS", "page select call instead of the bank routine", 0x38,
     [](uint8_t b) { call10(uint16_t(0x0500 | b)); }},
    {"VIDEO7", "bank routine query instead of page select", 0x38,
     [](uint8_t b) {
       call10(0x7000, 4);
       call10(uint16_t(0x0600 | b));
     }},
};

TEST(Chips, WrongSequenceDoesNotSelectTheBank) {
  constexpr uint8_t b = 6;  // even: a page bit left at its mode-set value (set) is wrong
  constexpr uint16_t off = 0x0321;
  for (const WrongCase& c : kWrong) {
    machine_for(c.key, c.mode == 0x30 ? 512 : 1024);
    if (c.no_fix_up) call10(c.mode);
    else set_mode(c.key, c.mode);
    c.wrong(b);
    if (c.check_read) {
      vga_memory()[b * 65536u + off] = 0xC4;
      EXPECT_NE(far_read8(0xA000, off), 0xC4) << c.key << ": " << c.what;
    } else {
      far_write8(0xA000, off, 0xC4);
      EXPECT_NE(vga_memory()[b * 65536u + off], 0xC4) << c.key << ": " << c.what;
    }
  }
}

// ---- chip details ---------------------------------------------------------------

TEST(Chips, Tri88brShowsOddBanksAtB000WithThePageBitClear) {
  machine_for("TRI88BR", 1024);
  set_mode("TRI88BR", 0x38);
  select_bank("TRI88BR", 3, ModeContext{});
  EXPECT_EQ(port_in(0x3CC) & 0x20, 0);
  // The whole 64 KB at B000h, past B800h too, is bank 3; A000h shows bank 2.
  for (uint16_t off : {uint16_t(0x0010), uint16_t(0x8000), uint16_t(0xFFFE)}) {
    far_write8(0xB000, off, 0x33);
    EXPECT_EQ(vga_memory()[3 * 65536u + off], 0x33) << off;
    far_write8(0xA000, off, 0x22);
    EXPECT_EQ(vga_memory()[2 * 65536u + off], 0x22) << off;
  }
  // In text mode B800h is the text buffer again.
  call10(0x0003);
  far_write8(0xB800, 0, 'X');
  EXPECT_EQ(ram()[0xB8000], 'X');
}

TEST(Chips, AtiPortIsInTheVideoRom) {
  for (const char* key : {"ATIOLD", "ATINEW"}) {
    machine_for(key, 1024);
    EXPECT_EQ(far_read16(0xC000, 0x0010), 0x01CE) << key;
  }
}

// ATI: bits of register B2h outside the bank are kept by the sequence and
// ignored by the chip; with dual paging on, the AX=xx55h sequence copies the
// bank into the read bank bits, and the plain sequence leaves them stale.
TEST(Chips, AtiReadBankAndKeptBits) {
  struct Case {
    const char* what;
    uint8_t preset_b2, preset_be, ax_low;
    bool read_follows;
  } cases[] = {
      {"single paging, other bits set", 0xE1, 0x00, 0x38, true},
      {"dual paging, 55h swaps nibbles", 0x00, 0x08, 0x55, true},
      {"dual paging, plain sequence", 0x00, 0x08, 0x38, false},
  };
  for (const Case& c : cases) {
    machine_for("ATINEW", 1024);
    set_mode("ATINEW", 0x38);
    put(0x1CE, 0xBE, c.preset_be);
    put(0x1CE, 0xB2, c.preset_b2);
    ModeContext m;
    m.ax_low = c.ax_low;
    select_bank("ATINEW", 6, m);
    far_write8(0xA000, 0x40, 0x66);
    EXPECT_EQ(vga_memory()[6 * 65536 + 0x40], 0x66) << c.what;
    vga_memory()[6 * 65536 + 0x41] = 0x99;
    EXPECT_EQ(far_read8(0xA000, 0x41) == 0x99, c.read_follows) << c.what;
  }
}

TEST(Chips, EvbiosHandsOutItsBankRoutine) {
  machine_for("EVBIOS", 1024);
  const Regs q = call10(0x7000, 4);
  EXPECT_NE((uint32_t(q.es) << 16) | q.di, 0u);
  Regs r;
  EXPECT_FALSE(machine_call_far(((uint32_t(q.es) << 16) | q.di) + 1, r));  // nothing there
  machine_for("TS4000", 1024);
  const Regs none = call10(0x7000, 4);
  EXPECT_EQ(none.es, 0);  // only the EVBIOS BIOS answers
  EXPECT_EQ(none.di, 0);
}

// The chip's own registers read back what was written.
TEST(Chips, OwnRegistersReadBack) {
  struct Case {
    const char* key;
    std::function<uint8_t()> write_and_read;
    uint8_t expected;
  } cases[] = {
      {"TS4000", [] { port_out(0x3CD, 0x73); return port_in(0x3CD); }, 0x73},
      {"OAK", [] { put(0x3DE, 0x11, 0x42); return get(0x3DE, 0x11); }, 0x42},
      {"ATIOLD", [] { put(0x1CE, 0xB2, 0x0A); return get(0x1CE, 0xB2); }, 0x0A},
      {"CHIPSTECH", [] { select_bank("CHIPSTECH", 3, ModeContext{4}); return get(0x3D6, 0x10); }, 12},
      {"PRIMUS", [] { port_out(0x3D6, 9); return port_in(0x3D6); }, 9},
      {"S3", [] { put(kCrtc, 0x35, 0x07); return get(kCrtc, 0x35); }, 0x00},  // locked: the write is lost
  };
  for (const Case& c : cases) {
    machine_for(c.key, 1024);
    set_mode(c.key, 0x38);
    if (std::string(c.key) == "S3") put(kCrtc, 0x38, 0x00);
    EXPECT_EQ(c.write_and_read(), c.expected) << c.key;
  }
}

// A mode set puts the bank back to 0 for every chip.
TEST(Chips, ModeSetReturnsToBankZero) {
  for (const ChipCase& c : kChips) {
    machine_for(c.key, c.vram_kb, c.vesa);
    set_mode(c.key, c.mode);
    ModeContext m;
    m.bank_step = c.bank_step;
    select_bank(c.key, 2, m);
    set_mode(c.key, c.mode);
    far_write8(0xA000, 0x10, 0x5E);
    EXPECT_EQ(vga_memory()[0x10], 0x5E) << c.key;
  }
}

// ---- display start bits above the CRT controller's 16 ----------------------------------

// The start sequence of each chip with h = bits 16-18 of the start address.
void set_display_start(const std::string& key, uint32_t offset) {
  put(kCrtc, 0x0D, uint8_t(offset));
  put(kCrtc, 0x0C, uint8_t(offset >> 8));
  const uint8_t h = (offset >> 16) & 7;
  if (key == "TS4000" || key == "TS4000HI") {
    put(kCrtc, 0x33, h);
  } else if (key == "EVEREX" || key == "GENOA" || key == "TS3000") {
    put(kCrtc, 0x23, uint8_t((h & 1) << 1));
  } else if (key == "ZYMOS") {
    modify(kCrtc, 0x1E, [h](uint8_t o) { return uint8_t((o & 0xDF) | ((h & 1) << 5)); });
  } else if (key == "ATIOLD") {
    modify(0x1CE, 0xB0, [h](uint8_t o) { return uint8_t((o & 0xBF) | ((h & 1) << 6)); });
  } else if (key == "ATINEW") {
    modify(0x1CE, 0xB0, [h](uint8_t o) { return uint8_t(o | ((h & 0x3F) << 6)); });
  } else if (key == "S3") {
    modify(kCrtc, 0x31, [h](uint8_t o) { return uint8_t((o & 0xCF) | (h << 4)); });
  } else if (key == "NCR") {
    modify(kCrtc, 0x31, [h](uint8_t o) { return uint8_t((o & 0xF0) | h); });
  } else if (key == "PRIMUS") {
    modify(kGc, 0x21, [h](uint8_t o) { return uint8_t((o & 0xF8) | h); });
  }
}

// The first pixel on screen after the start is set.
uint8_t first_pixel_index(uint32_t start) {
  vga_dac_set(0, 0, 0, 0);
  vga_dac_set(1, 0x3F, 0, 0);
  std::fill(vga_memory().begin(), vga_memory().end(), 0);
  vga_memory()[start * 4] = 1;  // packed modes: the CRTC counts dwords
  Frame f;
  video_scanout(f);
  return f.rgb[0] == 0xFF ? 1 : 0;
}

TEST(Chips, DisplayStartHighBits) {
  struct Case {
    const char* key;
    uint32_t start;
    bool reaches;  // the chip's registers hold these start bits
  } cases[] = {
      {"TS4000", 0x21234, true},  {"TS4000HI", 0x31234, true}, {"EVEREX", 0x11234, true},
      {"GENOA", 0x11234, true},   {"TS3000", 0x11234, true},   {"ZYMOS", 0x11234, true},
      {"ATIOLD", 0x11234, true},  {"ATINEW", 0x21234, true},   {"S3", 0x31234, true},
      {"NCR", 0x21234, true},     {"PRIMUS", 0x31234, true},
      // Chips without display start registers show from the low 16 bits.
      {"TRI89", 0x11234, false},  {"WD90C", 0x11234, false},   {"GENERIC", 0x11234, false},
  };
  for (const Case& c : cases) {
    machine_for(c.key, 1024);
    set_mode(c.key, 0x2E);
    set_display_start(c.key, c.start);
    const uint32_t shown = c.reaches ? c.start : c.start & 0xFFFF;
    EXPECT_EQ(first_pixel_index(shown), 1) << c.key;
    EXPECT_EQ(first_pixel_index(c.start & 0xFFFF), c.reaches ? 0 : 1) << c.key;
  }
}

TEST(Chips, S3StartBitsNeedTheUnlock) {
  machine_for("S3", 1024);
  call10(0x2E);  // no fix-up: CRTC 38h locks 31h
  set_display_start("S3", 0x21234);
  EXPECT_EQ(first_pixel_index(0x1234), 1);
}

// ---- the Super VGA BIOS modes ----------------------------------------------------------

TEST(SvgaModes, GeometryAndLayout) {
  struct Case {
    uint8_t mode;
    VgaLayout layout;
    uint16_t width, height;
    uint32_t bytes_per_line;
    uint8_t columns, char_height;
  } cases[] = {
      {0x2D, VgaLayout::packed256, 640, 350, 640, 80, 14},
      {0x2E, VgaLayout::packed256, 640, 480, 640, 80, 16},
      {0x2F, VgaLayout::packed256, 640, 400, 640, 80, 16},
      {0x30, VgaLayout::packed256, 800, 600, 800, 100, 16},
      {0x38, VgaLayout::packed256, 1024, 768, 1024, 128, 16},
      {0x29, VgaLayout::planar16, 800, 600, 100, 100, 16},
      {0x37, VgaLayout::planar16, 1024, 768, 128, 128, 16},
  };
  for (const Case& c : cases) {
    machine_for("TS4000", 1024);
    vga_memory()[12345] = 0xAB;
    call10(c.mode);
    EXPECT_EQ(video_mode(), c.mode);
    const VgaModeInfo& m = vga_mode();
    EXPECT_EQ(m.layout, c.layout) << std::hex << int(c.mode);
    EXPECT_EQ(m.width, c.width);
    EXPECT_EQ(m.height, c.height);
    EXPECT_EQ(m.bytes_per_line, c.bytes_per_line);
    EXPECT_EQ(far_read8(0x40, 0x49), c.mode);
    EXPECT_EQ(far_read16(0x40, 0x4A), c.columns);
    EXPECT_EQ(far_read8(0x40, 0x85), c.char_height);
    EXPECT_EQ(vga_memory()[12345], 0) << "memory cleared";
    EXPECT_EQ(call10(0x0F00).al(), c.mode);
    Frame f;
    video_scanout(f);
    EXPECT_EQ(f.width, c.width);
    EXPECT_EQ(f.height, c.height);
    // A pixel written through bank 0 lands at the layout's address.
    port_out(0x3CD, 0x00);
    if (c.layout == VgaLayout::planar16) put(kSeq, 0x02, 0x01);
    far_write8(0xA000, 0x0102, 0x80);
    const uint32_t cell = c.layout == VgaLayout::planar16 ? 4 * 0x0102 : 0x0102;
    EXPECT_EQ(vga_memory()[cell], 0x80) << std::hex << int(c.mode);
  }
}

TEST(SvgaModes, ModeTooLargeForTheMemoryIsAbsent) {
  struct Case {
    uint8_t mode;
    uint32_t vram_kb;
    bool fits;
  } cases[] = {
      {0x38, 512, false}, {0x38, 1024, true}, {0x30, 512, true},  {0x30, 256, false},
      {0x2E, 256, false}, {0x2F, 256, true},  {0x2D, 256, true},  {0x37, 256, false},
      {0x37, 512, true},  {0x29, 256, true},  {0x12, 256, true},  {0x13, 256, true},
  };
  for (const Case& c : cases) {
    machine_for("TS4000", c.vram_kb);
    call10(c.mode);
    EXPECT_EQ(video_mode(), c.fits ? c.mode : 0x03) << std::hex << int(c.mode) << " in " << std::dec << c.vram_kb;
  }
}

TEST(SvgaModes, AbsentOnTheEga) {
  MachineConfig cfg;
  cfg.adapter = Adapter::ega;
  machine_init(cfg);
  for (uint8_t mode : {0x2D, 0x2E, 0x30, 0x38, 0x29, 0x37}) {
    call10(mode);
    EXPECT_EQ(video_mode(), 0x03) << std::hex << int(mode);
  }
}

TEST(SvgaModes, KeptScreenReloads) {
  for (uint8_t mode : {0x30, 0x37}) {
    machine_for("TS4000", 1024);
    call10(mode);
    vga_memory()[300000] = 0x5C;
    std::vector<uint8_t> saved;
    video_save_state(saved);
    machine_for("TS4000", 1024);
    ASSERT_TRUE(video_load_state(saved)) << std::hex << int(mode);
    EXPECT_EQ(video_mode(), mode);
    EXPECT_EQ(vga_memory()[300000], 0x5C);
    EXPECT_EQ(vga_mode().width, mode == 0x30 ? 800 : 1024);
  }
}

}  // namespace
}  // namespace mach

namespace {

// The S3 chips keep the left pixel of a packed 16-colour byte in the low
// nibble; every other chip in the high one.
TEST(ChipsPackedNibbles, S3ShowsTheLowNibbleFirst) {
  for (const char* key : {"S3", "TS4000", "VESA"}) {
    mach::MachineConfig cfg;
    cfg.chip = key;
    mach::machine_init(cfg);
    mach::VgaModeInfo mode;
    mode.layout = mach::VgaLayout::packed16;
    mode.width = 640;
    mode.height = 480;
    mode.bytes_per_line = 320;
    mach::vga_set_mode(mode, true);
    mach::vga_memory()[0] = 0x12;
    mach::Frame f;
    mach::vga_scanout(f);
    uint8_t r1, g1, b1, r2, g2, b2;
    mach::vga_dac_get(mach::vga_palette_reg_get(1), r1, g1, b1);
    mach::vga_dac_get(mach::vga_palette_reg_get(2), r2, g2, b2);
    const bool s3 = std::string(key) == "S3";
    const uint8_t left_blue = f.rgb[2], right_blue = f.rgb[5];
    EXPECT_EQ(left_blue, uint8_t(((s3 ? b2 : b1) << 2) | ((s3 ? b2 : b1) >> 4))) << key;
    EXPECT_EQ(right_blue, uint8_t(((s3 ? b1 : b2) << 2) | ((s3 ? b1 : b2) >> 4))) << key;
    EXPECT_NE(f.rgb[0] * 65536 + f.rgb[1] * 256 + f.rgb[2], f.rgb[3] * 65536 + f.rgb[4] * 256 + f.rgb[5])
        << "colours 1 and 2 must differ for the test to mean anything";
  }
}

}  // namespace
