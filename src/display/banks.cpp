// Bank switching: one register sequence per chipset, run only when the bank
// the caller wants differs from the one last programmed; and the display
// start address with its high bits in the chip's extension registers.
#include "display/banks.h"

#include "state/state.h"
#include "display/display.h"
#include "platform/platform.h"

namespace {

constexpr uint16_t kSeq = 0x3C4, kGc = 0x3CE, kCrtc = 0x3D4;
constexpr uint16_t kMiscRead = 0x3CC, kMiscWrite = 0x3C2;
constexpr uint8_t kMiscPageBit = 0x20;

uint8_t rd(uint16_t port, uint8_t index) { return port_read_index(port, index); }
void wr(uint16_t port, uint8_t index, uint8_t v) { port_write_index(port, index, v); }

// Misc output bit 5 (the page bit several chips use as a bank bit).
void set_misc_page_bit(bool on) {
  const uint8_t old = port_read(kMiscRead);
  port_write(kMiscWrite, uint8_t(on ? old | kMiscPageBit : old & ~kMiscPageBit));
}

uint8_t swap_nibbles(uint8_t v) { return uint8_t(v << 4 | v >> 4); }

// The ATI extended registers sit behind the port that the video ROM names
// in its word at C000:0010; read once per run.
uint16_t ati_port() {
  if (!display.bank_state_read) {
    state.bank_state = far_peek16(0xC000, 0x0010);
    display.bank_state_read = 1;
  }
  return state.bank_state;
}

uint8_t ati_read(uint8_t index) {
  const uint16_t port = ati_port();
  port_write(port, index);
  return port_read(uint16_t(port + 1));
}

void ati_write(uint8_t index, uint8_t v) {
  const uint16_t port = ati_port();
  port_write(port, index);
  port_write(uint16_t(port + 1), v);
}

void evbios_select(uint8_t b) {
  if (!display.evbios_fetched) {
    BiosRegs q{};
    q.ax = 0x7000;
    q.bx = 4;
    video_bios(q);
    display.evbios_routine = uint32_t(q.es) << 16 | q.di;
    display.evbios_fetched = 1;
  }
  BiosRegs r{};
  r.dx = b;
  call_far(display.evbios_routine, r);
}

// The chips' own registers take banks below 256; the VESA window position
// is a word, for boards of more than 16 MB.
void run_sequence(uint16_t bank) {
  const uint8_t b = uint8_t(bank);
  const uint8_t step = uint8_t(state.bank_step);
  switch (state.chipset_id) {
    case 1: {  // AHEADA
      const uint8_t gi = port_read(kGc);
      wr(kGc, 0x0F, uint8_t(rd(kGc, 0x0F) | 0x20));
      set_misc_page_bit(b & 1);
      wr(kGc, 0x0D, uint8_t(b >> 1));
      port_write(kGc, gi);
      break;
    }
    case 2: {  // AHEADB
      const uint8_t gi = port_read(kGc);
      wr(kGc, 0x0F, uint8_t(rd(kGc, 0x0F) | 0x20));
      wr(kGc, 0x0D, uint8_t(b | b << 4));
      port_write(kGc, gi);
      break;
    }
    case 3:
    case 4: {  // ATIOLD, ATINEW
      uint8_t v = uint8_t((ati_read(0xB2) & 0xE1) | (b << 1));
      if ((desc->mode_params[0] & 0xFF) == 0x55) {
        const uint8_t t = v & 0x1E;
        v = uint8_t(t | swap_nibbles(t));
      }
      ati_write(0xB2, v);
      break;
    }
    case 6: {  // CHIPSTECH
      port_write(0x46E8, 0x18);
      port_write(0x103, 0x80);
      port_write(0x46E8, 0x08);
      uint8_t v = uint8_t(b * step);
      if (!state.use_256) v = uint8_t(v * 4);
      wr(0x3D6, 0x0B, uint8_t(rd(0x3D6, 0x0B) | 1));
      wr(0x3D6, 0x10, uint8_t((rd(0x3D6, 0x10) & 0xC0) | v));
      break;
    }
    case 7: {  // EVEREX
      const uint8_t si = port_read(kSeq);
      wr(kSeq, 0x08, uint8_t((rd(kSeq, 0x08) & 0x7F) | (b & 1) << 7));
      port_write(kSeq, si);
      set_misc_page_bit(!(b & 2));
      break;
    }
    case 8:  // EVBIOS
      evbios_select(b);
      break;
    case 9: {  // GENOA
      const uint8_t si = port_read(kSeq);
      wr(kSeq, 0x06, uint8_t((rd(kSeq, 0x06) & 0x80) | 0x40 | (b & 7) << 3 | (b & 7)));
      port_write(kSeq, si);
      break;
    }
    case 10: {  // HEADLAND
      const uint8_t si = port_read(kSeq);
      wr(kSeq, 0x06, 0xEA);
      wr(kSeq, 0xFC, uint8_t((rd(kSeq, 0xFC) & 0xF9) | 4));
      uint8_t v = b;
      if (state.use_256) {
        set_misc_page_bit(b & 2);
        wr(kSeq, 0xF9, uint8_t((rd(kSeq, 0xF9) & 0xFE) | (b & 1)));
      } else {
        v = uint8_t(b << 2);
      }
      wr(kSeq, 0xF6, uint8_t((rd(kSeq, 0xF6) & 0x70) | 0xC0 | (v & 0x0C) | (v & 0x0C) >> 2));
      port_write(kSeq, si);
      break;
    }
    case 11:  // OAK
      wr(0x3DE, 0x11, uint8_t(b | b << 4));
      break;
    case 12:
    case 19: {  // PARADISE, WD90C
      const uint8_t gi = port_read(kGc);
      wr(kGc, 0x0F, 5);
      wr(kGc, 0x09, uint8_t(b * step));
      port_write(kGc, gi);
      break;
    }
    case 13: {  // TRI88BR
      const uint8_t gi = port_read(kGc);
      wr(kGc, 0x06, uint8_t(rd(kGc, 0x06) & 0xF3));
      port_write(kGc, gi);
      const uint8_t si = port_read(kSeq);
      wr(kSeq, 0x0B, b);
      set_misc_page_bit(!(b & 2));
      wr(kSeq, 0x0E, uint8_t((rd(kSeq, 0x0E) & 0xF9) | (b & 4) >> 1));
      port_write(kSeq, si);
      break;
    }
    case 14:
    case 15: {  // TRI88CS, TRI89
      const uint8_t gi = port_read(kGc);
      wr(kGc, 0x06, uint8_t((rd(kGc, 0x06) & 0xF3) | 4));
      port_write(kGc, gi);
      const uint8_t si = port_read(kSeq);
      (void)rd(kSeq, 0x0B);  // reading it switches the chip to its new register set
      wr(kSeq, 0x0E, uint8_t((rd(kSeq, 0x0E) & 0xF0) | (b ^ 2)));
      port_write(kSeq, si);
      break;
    }
    case 16:  // TS3000
      port_write(0x3CD, uint8_t(0x40 | b << 3 | b));
      break;
    case 17:
    case 18:  // TS4000, TS4000HI
      port_write(0x3CD, uint8_t(b << 4 | b));
      break;
    case 20: {  // VIDEO7: the BIOS page select
      enable_interrupts();
      BiosRegs r{};
      r.ax = uint16_t(0x0500 | b);
      video_bios(r);
      break;
    }
    case 21: {  // VESA window control
      const uint16_t position = uint16_t(bank * step);
      if (state.bank_param_a) {
        BiosRegs r{};
        r.ax = 0x4F05;
        r.bx = 0;
        r.dx = position;
        video_bios(r);
      }
      if (state.bank_param_b) {
        BiosRegs r{};
        r.ax = 0x4F05;
        r.bx = 1;
        r.dx = position;
        video_bios(r);
      }
      break;
    }
    case 22: {  // ZYMOS
      const uint8_t si = port_read(kSeq);
      (void)rd(kSeq, 0x0B);
      wr(kSeq, 0x0E, uint8_t(b ^ 2));
      port_write(kSeq, si);
      break;
    }
    case 23:  // S3: only the modes that use its banking
      if ((state.use_256 && state.screen_width > 320) || (!state.use_256 && state.screen_width > 640))
        wr(kCrtc, 0x35, uint8_t((rd(kCrtc, 0x35) & 0xF0) | b));
      break;
    case 24: {  // NCR
      const uint16_t v = uint16_t(b * 1024);
      wr(kSeq, 0x18, uint8_t(v >> 8));
      wr(kSeq, 0x19, uint8_t(v & 0xFF));
      break;
    }
    case 25:  // REALTEK
      port_write(0x3D7, b);
      break;
    case 26:  // QVISION
      wr(kGc, 0x45, uint8_t(b * step));
      break;
    case 27:  // PRIMUS
      port_write(0x3D6, b);
      port_write(0x3D7, b);
      break;
    case 28:  // ACUMOS
      wr(kSeq, 0x06, 0x12);
      wr(kGc, 0x09, b);
      break;
    default:  // GENERIC, CIRRUS and unknown ids: the window always shows bank 0
      break;
  }
}

}  // namespace

void select_bank() {
  const uint16_t units = uint16_t(state.memory_units);
  if (!state.decode_to_memory && state.bank_count > 1 && units > 0) {
    // kNoBank is also a bank of a board of more than 6 MB: after a mode set
    // it is programmed all the same.
    const uint16_t b = uint16_t(display.current_bank & (units - 1));
    if ((b != uint16_t(display.selected_bank) || display.selected_bank == kNoBank) && b < units) {
      disable_interrupts();
      run_sequence(b);
      enable_interrupts();
    }
  }
  display.selected_bank = display.current_bank;
}

void next_bank(uint16_t& segment) {
  if (state.decode_to_memory) {
    segment = uint16_t(segment + 0x1000);
    return;
  }
  display.current_bank = int16_t(display.current_bank + 1);
  select_bank();
}

uint16_t window_segment() {
  return display.odd_bank_window && (display.current_bank & 1) ? kSecondWindow : kVideoWindow;
}

uint16_t select_bank_for_write() {
  select_bank();
  return window_segment();
}

uint16_t select_bank_for_read() {
  select_bank();
  return window_segment();
}

// The VESA BIOS sets the start by line and pixel (4F07h): the offset is
// turned back into those from the units the CRT controller counts (4 bytes
// in 256-colour and richer modes, 8 in packed 16-colour modes as the viewer
// divides, planar bytes in planar modes). A BIOS without the call changes
// nothing more.
void vesa_display_start(uint32_t offset) {
  const uint32_t line_bytes = uint16_t(state.bytes_per_line);
  if (line_bytes == 0) return;
  uint64_t bytes = offset;
  if (state.use_256) bytes *= 4;
  else if (display.packed_16) bytes *= 8;
  BiosRegs r{};
  r.ax = 0x4F07;
  r.bx = 0;
  const uint32_t rest = uint32_t(bytes % line_bytes);
  const int pixel_bytes = state.pixel_bytes > 0 ? state.pixel_bytes : 1;
  r.cx = uint16_t(state.use_256 ? rest / uint32_t(pixel_bytes) : display.packed_16 ? rest * 2 : rest * 8);
  r.dx = uint16_t(bytes / line_bytes);
  video_bios(r);
}

void set_display_start(uint32_t offset) {
  wr(kCrtc, 0x0D, uint8_t(offset & 0xFF));
  wr(kCrtc, 0x0C, uint8_t(offset >> 8 & 0xFF));
  const uint8_t h = uint8_t(offset >> 16 & 7);
  switch (state.chipset_id) {
    case 17:
    case 18:  // TS4000, TS4000HI
      wr(kCrtc, 0x33, h);
      break;
    case 7:
    case 9:
    case 16:  // EVEREX, GENOA, TS3000
      wr(kCrtc, 0x23, uint8_t((h & 1) << 1));
      break;
    case 22:  // ZYMOS
      wr(kCrtc, 0x1E, uint8_t((rd(kCrtc, 0x1E) & 0xDF) | (h & 1) << 5));
      break;
    case 3:  // ATIOLD
      ati_write(0xB0, uint8_t((ati_read(0xB0) & 0xBF) | (h & 1) << 6));
      break;
    case 4:  // ATINEW
      ati_write(0xB0, uint8_t(ati_read(0xB0) | (h & 0x3F) << 6));
      break;
    case 23:  // S3
      wr(kCrtc, 0x31, uint8_t((rd(kCrtc, 0x31) & 0xCF) | h << 4));
      break;
    case 24:  // NCR
      wr(kCrtc, 0x31, uint8_t((rd(kCrtc, 0x31) & 0xF0) | h));
      break;
    case 27:  // PRIMUS
      wr(kGc, 0x21, uint8_t((rd(kGc, 0x21) & 0xF8) | h));
      break;
    case 21:  // VESA: the BIOS's own display start call reaches past 256 KB
      vesa_display_start(offset);
      break;
    default:
      break;
  }
}
