// Bank selection and display start: the registers each chip's sequence
// leaves behind, read back from the emulated adapter, and when nothing may
// be written at all.
#include <vector>

#include "display/banks.h"
#include "machine/machine.h"
#include "unit/fixture.h"

namespace {

// Standard VGA index ports for the sequencer, graphics controller and colour CRTC, plus the
// miscellaneous output register's read port.
constexpr uint16_t kSeq = 0x3C4, kGc = 0x3CE, kCrtc = 0x3D4, kMisc = 0x3CC;

// One expected register state: the value read is ANDed with mask before it is compared with value,
// so bits outside the mask are not checked.
struct Reg {
  uint16_t port;  // index port, or kMisc for the miscellaneous output
  uint8_t index;
  uint8_t mask;
  uint8_t value;
};

// SetUp marks the selection as kNoBank so the first select in a test is never skipped as a bank
// already selected.
class BanksTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    state.memory_units = 16;
    state.bank_count = 13;
    state.bank_step = 1;
    state.use_256 = 1;
    state.screen_width = 1024;
    display.selected_bank = kNoBank;
  }

  // The miscellaneous output register has no index, so it is read directly; every other Reg goes
  // through its index port with its index.
  uint8_t read(const Reg& r) { return r.port == kMisc ? port_read(kMisc) : port_read_index(r.port, r.index); }

  // select_bank takes its bank from display.current_bank, so the bank must be stored there before
  // the call.
  void select(int16_t bank) {
    display.current_bank = bank;
    select_bank();
  }
};

struct SequenceCase {
  const char* name;
  int16_t chip, bank, use_256, step, width;
  bool keeps_indexes;  // the sequence saves and restores the index ports it uses
  std::vector<Reg> regs;
};

// Expected values follow from bank and step: PARADISE bank 3 in steps of 16 leaves 3 * 16 = 48 in
// GC 09h, and QVISION bank 2 leaves 32; GENOA bank 13 leaves the same 6Dh as bank 5 because 13 & 7
// = 5.
const SequenceCase kSequences[] = {
    {"AHEADA", 1, 5, 1, 1, 1024, true, {{kGc, 0x0F, 0x20, 0x20}, {kGc, 0x0D, 0xFF, 2}, {kMisc, 0, 0x20, 0x20}}},
    {"AHEADA even", 1, 4, 1, 1, 1024, true, {{kGc, 0x0D, 0xFF, 2}, {kMisc, 0, 0x20, 0}}},
    {"AHEADB", 2, 5, 1, 1, 1024, true, {{kGc, 0x0F, 0x20, 0x20}, {kGc, 0x0D, 0xFF, 0x55}}},
    {"EVEREX", 7, 3, 1, 1, 1024, true, {{kSeq, 0x08, 0x80, 0x80}, {kMisc, 0, 0x20, 0}}},
    {"EVEREX bank 4", 7, 4, 1, 1, 1024, true, {{kSeq, 0x08, 0x80, 0}, {kMisc, 0, 0x20, 0x20}}},
    {"GENOA", 9, 5, 1, 1, 1024, true, {{kSeq, 0x06, 0xFF, 0x6D}}},
    {"GENOA masks to 3 bits", 9, 13, 1, 1, 1024, true, {{kSeq, 0x06, 0xFF, 0x6D}}},
    {"HEADLAND 256 colours", 10, 7, 1, 1, 1024, true,
     {{kSeq, 0x06, 0xFF, 0xEA}, {kSeq, 0xFC, 0x06, 0x04}, {kSeq, 0xF9, 0x01, 1}, {kSeq, 0xF6, 0xFF, 0xC5}, {kMisc, 0, 0x20, 0x20}}},
    {"HEADLAND 16 colours", 10, 3, 0, 1, 1024, true, {{kSeq, 0xF6, 0xFF, 0xCF}}},
    {"PARADISE in 4 KB steps", 12, 3, 1, 16, 1024, true, {{kGc, 0x0F, 0xFF, 5}, {kGc, 0x09, 0xFF, 48}}},
    {"WD90C", 19, 11, 1, 1, 1024, true, {{kGc, 0x09, 0xFF, 11}}},
    {"TRI88BR odd", 13, 3, 1, 1, 1024, true,
     {{kGc, 0x06, 0x0C, 0}, {kSeq, 0x0B, 0xFF, 3}, {kSeq, 0x0E, 0x06, 0}, {kMisc, 0, 0x20, 0}}},
    {"TRI88BR bank 5", 13, 5, 1, 1, 1024, true, {{kSeq, 0x0E, 0x06, 2}, {kMisc, 0, 0x20, 0x20}}},
    {"TRI88CS", 14, 5, 1, 1, 1024, true, {{kGc, 0x06, 0x0C, 4}, {kSeq, 0x0E, 0x0F, 7}}},
    {"TRI89", 15, 2, 1, 1, 1024, true, {{kGc, 0x06, 0x0C, 4}, {kSeq, 0x0E, 0x0F, 0}}},
    {"ZYMOS", 22, 1, 1, 1, 1024, true, {{kSeq, 0x0E, 0xFF, 3}}},
    {"S3 wide 256-colour mode", 23, 9, 1, 1, 1024, false, {{kCrtc, 0x35, 0x0F, 9}}},
    {"S3 leaves 320-pixel modes alone", 23, 9, 1, 1, 320, false, {{kCrtc, 0x35, 0x0F, 0}}},
    {"S3 16 colours wider than 640", 23, 2, 0, 1, 800, false, {{kCrtc, 0x35, 0x0F, 2}}},
    {"S3 16 colours at 640", 23, 2, 0, 1, 640, false, {{kCrtc, 0x35, 0x0F, 0}}},
    {"NCR", 24, 3, 1, 1, 1024, false, {{kSeq, 0x18, 0xFF, 0x0C}, {kSeq, 0x19, 0xFF, 0}}},
    {"QVISION in 4 KB steps", 26, 2, 1, 16, 1024, false, {{kGc, 0x45, 0xFF, 32}}},
    {"ACUMOS", 28, 4, 1, 1, 1024, false, {{kSeq, 0x06, 0xFF, 0x12}, {kGc, 0x09, 0xFF, 4}}},
};

// The machine is reinitialised for each case so registers left by one chip's sequence cannot
// satisfy the next case's checks.
TEST_F(BanksTest, EachSequenceLeavesItsRegisters) {
  for (const SequenceCase& c : kSequences) {
    SCOPED_TRACE(c.name);
    mach::machine_init(mach::MachineConfig{});
    state.chipset_id = c.chip;
    state.use_256 = c.use_256;
    state.bank_step = c.step;
    state.screen_width = c.width;
    display.selected_bank = kNoBank;
    // Writing only the index ports puts known indexes there (GC 03h, sequencer 01h), so a sequence
    // that restores them can be told from one that does not.
    port_write(kGc, 0x03);
    port_write(kSeq, 0x01);
    select(c.bank);
    if (c.keeps_indexes) {
      EXPECT_EQ(port_read(kGc), 0x03);
      EXPECT_EQ(port_read(kSeq), 0x01);
    }
    for (const Reg& r : c.regs)
      EXPECT_EQ(read(r) & r.mask, r.value) << "port " << std::hex << r.port << " index " << int(r.index);
    EXPECT_EQ(display.selected_bank, c.bank);
  }
}

// With memory_units 16, bank 17 programs 17 mod 16 = 1, yet selected_bank keeps the unmasked 17;
// with 4 units, bank 6 programs 2.
TEST_F(BanksTest, BankNumberIsMaskedToTheModesMemory) {
  state.chipset_id = 12;  // PARADISE: the bank is readable in GC 09h
  select(17);
  EXPECT_EQ(port_read_index(kGc, 0x09), 1);
  EXPECT_EQ(display.selected_bank, 17);
  state.memory_units = 4;
  select(6);
  EXPECT_EQ(port_read_index(kGc, 0x09), 2);
}

// The VESA window of a board of more than 16 MB: banks past 255, and bank 99
// right after a mode set (when the selection remembered is none), are
// programmed as any other.
TEST_F(BanksTest, VesaWindowReachesEveryBankOfALargeBoard) {
  mach::MachineConfig cfg;
  cfg.vram_kb = 32768;
  mach::machine_init(cfg);
  state.chipset_id = 21;  // VESA
  state.bank_param_a = 1;
  state.bank_param_b = 0;
  state.memory_units = 512;
  state.bank_count = 400;
  // VESA function 4F05h with BH = 1 and BL = 0 reads window A's position back into DX.
  auto window = [] {
    BiosRegs r{};
    r.ax = 0x4F05;
    r.bx = 0x0100;
    video_bios(r);
    return r.dx;
  };
  // Before each select, the window is moved to 7 and the selection forgotten, so the readback
  // proves select wrote the bank; 99 comes again last to repeat the right-after-a-mode-set case.
  for (int16_t bank : {99, 300, 511, 99}) {
    SCOPED_TRACE(bank);
    display.selected_bank = kNoBank;
    BiosRegs away{};
    away.ax = 0x4F05;
    away.dx = 7;
    video_bios(away);
    select(bank);
    EXPECT_EQ(window(), bank);
    EXPECT_EQ(display.selected_bank, bank);
  }
}

TEST_F(BanksTest, NothingIsWrittenWhenNoBankNeedsProgramming) {
  struct Case {
    const char* name;
    int16_t chip, bank_count, to_memory, selected, bank;
  };
  // In the last "already selected" case, bank 19 masks to 3 with 16 memory units, which is already
  // the selection, so nothing is written, but selected_bank still becomes 19.
  const Case cases[] = {
      {"picture within one bank", 12, 1, 0, kNoBank, 3},
      {"decoding into memory", 12, 13, 1, kNoBank, 3},
      {"bank already selected", 12, 13, 0, 3, 3},
      {"masked bank already selected", 12, 13, 0, 3, 19},
      {"GENERIC", 0, 13, 0, kNoBank, 3},
      {"CIRRUS", 5, 13, 0, kNoBank, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    state.chipset_id = c.chip;
    state.bank_count = c.bank_count;
    state.decode_to_memory = c.to_memory;
    display.selected_bank = c.selected;
    // machine_draw_count is compared before and after, so any port or memory write by select_bank
    // would change it.
    const uint32_t writes = mach::machine_draw_count();
    select(c.bank);
    EXPECT_EQ(mach::machine_draw_count(), writes);
    EXPECT_EQ(display.selected_bank, c.bank);
  }
}

// Chip 13 maps odd banks through segment B000h and even banks through A000h, for reads and writes
// alike; selecting bank 3 this way leaves bit 5 of the miscellaneous output clear.
TEST_F(BanksTest, SecondWindowShowsOddBanksOfTheTwoWindowChip) {
  state.chipset_id = 13;
  display.odd_bank_window = 1;
  struct Case {
    int16_t bank;
    uint16_t segment;
  };
  for (const Case& c : {Case{3, 0xB000}, Case{2, 0xA000}, Case{0, 0xA000}, Case{1, 0xB000}}) {
    display.current_bank = c.bank;
    EXPECT_EQ(select_bank_for_write(), c.segment) << c.bank;
    EXPECT_EQ(select_bank_for_read(), c.segment) << c.bank;
  }
  display.current_bank = 3;
  select_bank();
  EXPECT_EQ(port_read(kMisc) & 0x20, 0);
  display.odd_bank_window = 0;
  EXPECT_EQ(window_segment(), 0xA000);
}

TEST_F(BanksTest, VesaWindowMovesInGranularityUnits) {
  state.chipset_id = 21;
  state.bank_param_a = 1;
  BiosRegs r{};
  r.ax = 0x4F02;
  r.bx = 0x105;
  // Mode 105h is set first so the window function has a VESA mode to act on.
  video_bios(r);
  ASSERT_EQ(r.ax, 0x004F);
  struct Case {
    int16_t step, bank;
    uint16_t window;
  };
  // The window moves by bank times step: bank 3 in steps of 4 gives 12, and bank 18 masks to 18
  // mod 16 = 2.
  for (const Case& c : {Case{1, 5, 5}, Case{4, 3, 12}, Case{1, 18, 2}}) {
    state.bank_step = c.step;
    select(c.bank);
    BiosRegs q{};
    q.ax = 0x4F05;
    q.bx = 0x0100;
    video_bios(q);
    EXPECT_EQ(q.dx, c.window) << c.bank;
  }
  // Without window A in use nothing is positioned.
  state.bank_param_a = 0;
  state.bank_step = 1;
  select(7);
  BiosRegs q{};
  q.ax = 0x4F05;
  q.bx = 0x0100;
  video_bios(q);
  EXPECT_EQ(q.dx, 2);
}

// When decoding into memory, next_bank advances the segment by 1000h and leaves the bank;
// otherwise it leaves the segment, raises the bank and programs it (5 in GC 09h).
TEST_F(BanksTest, NextBankStepsTheMemoryImageOrTheDisplay) {
  state.chipset_id = 12;
  display.current_bank = 4;
  state.decode_to_memory = 1;
  uint16_t segment = 0x2000;
  next_bank(segment);
  EXPECT_EQ(segment, 0x3000);
  EXPECT_EQ(display.current_bank, 4);
  state.decode_to_memory = 0;
  next_bank(segment);
  EXPECT_EQ(segment, 0x3000);
  EXPECT_EQ(display.current_bank, 5);
  EXPECT_EQ(port_read_index(kGc, 0x09), 5);
}

struct StartCase {
  const char* name;
  int16_t chip;
  uint32_t offset;
  std::vector<Reg> regs;
};

// The CRTC start registers 0Ch/0Dh take the low 16 bits (1ABCDh gives ABh and CDh); bits 16 to 18
// go to the chip's own register, so TS4000 gets 3 from 3ABCDh and 7 from F1234h.
const StartCase kStarts[] = {
    {"GENERIC: the CRTC only", 0, 0x1ABCD, {{kCrtc, 0x0C, 0xFF, 0xAB}, {kCrtc, 0x0D, 0xFF, 0xCD}, {kCrtc, 0x33, 0xFF, 0}}},
    {"TS4000", 17, 0x3ABCD, {{kCrtc, 0x33, 0xFF, 3}, {kCrtc, 0x0C, 0xFF, 0xAB}}},
    {"TS4000HI", 18, 0x51234, {{kCrtc, 0x33, 0xFF, 5}}},
    {"EVEREX", 7, 0x31234, {{kCrtc, 0x23, 0xFF, 2}}},
    {"GENOA even", 9, 0x21234, {{kCrtc, 0x23, 0xFF, 0}}},
    {"TS3000", 16, 0x11234, {{kCrtc, 0x23, 0xFF, 2}}},
    {"ZYMOS", 22, 0x11234, {{kCrtc, 0x1E, 0x20, 0x20}}},
    {"S3", 23, 0x21234, {{kCrtc, 0x31, 0x30, 0x20}}},
    {"NCR", 24, 0x61234, {{kCrtc, 0x31, 0x0F, 6}}},
    {"PRIMUS", 27, 0x71234, {{kGc, 0x21, 0x07, 7}}},
    {"only bits 16-18 count", 17, 0xF1234, {{kCrtc, 0x33, 0xFF, 7}}},
};

TEST_F(BanksTest, DisplayStartHighBitsGoToTheChip) {
  for (const StartCase& c : kStarts) {
    SCOPED_TRACE(c.name);
    mach::machine_init(mach::MachineConfig{});
    state.chipset_id = c.chip;
    set_display_start(c.offset);
    // Every chip, GENERIC included, leaves the low byte of the offset in CRTC 0Dh.
    EXPECT_EQ(port_read_index(kCrtc, 0x0D), c.offset & 0xFF);
    for (const Reg& r : c.regs)
      EXPECT_EQ(read(r) & r.mask, r.value) << "port " << std::hex << r.port << " index " << int(r.index);
  }
}

}  // namespace
