// Tseng Labs ET3000 (TS3000) and ET4000 (TS4000, TS4000HI): the segment
// select register at 3CDh, and the display start bits in the CRT controller.
#include "machine/chips_internal.h"

namespace mach::chip {
namespace {

constexpr uint16_t kSegmentSelect = 0x3CD;
uint8_t segment_select = 0;

// ET3000: bits 0-2 the write segment, bits 3-5 the read segment, bits 6-7
// the segment configuration: 01 = 64 KB segments; 00 = 128 KB segments (each
// step moves the window by two banks). Eight segments: at most 512 KB.
void et3000_decode(uint8_t v) {
  const uint32_t write = v & 7, read = (v >> 3) & 7;
  const uint32_t step = ((v >> 6) & 3) == 0 ? 2 : 1;
  vga_set_bank(read * step, write * step);
}

// ET4000: low nibble the write segment, high nibble the read segment (16 x 64 KB).
void et4000_decode(uint8_t v) { vga_set_bank(v >> 4, v & 0x0F); }

void ts3000_write(uint16_t port, uint8_t index, uint8_t v) {
  if (port == kSegmentSelect) {
    segment_select = v;
    et3000_decode(v);
  }
  // CRTC 23h bit 1: display start bit 16.
  if (port == kCrtcData && index == 0x23) vga_set_start_high((v >> 1) & 1);
}

void ts4000_write(uint16_t port, uint8_t index, uint8_t v) {
  if (port == kSegmentSelect) {
    segment_select = v;
    et4000_decode(v);
  }
  // CRTC 33h bits 0-3: display start bits 16-19.
  if (port == kCrtcData && index == 0x33) vga_set_start_high(v & 0x0F);
}

bool tseng_read(uint16_t port, uint8_t, uint8_t& v) {
  if (port != kSegmentSelect) return false;
  v = segment_select;
  return true;
}

// The ET3000 BIOS leaves 64 KB segments configured; the ET4000 has no such bits.
void ts3000_mode_set() { segment_select = 0x40; }
void ts4000_mode_set() { segment_select = 0; }

}  // namespace

const Personality kTs3000{"TS3000", ts3000_write, tseng_read, nullptr, ts3000_mode_set, nullptr};
const Personality kTs4000{"TS4000", ts4000_write, tseng_read, nullptr, ts4000_mode_set, nullptr};
const Personality kTs4000Hi{"TS4000HI", ts4000_write, tseng_read, nullptr, ts4000_mode_set, nullptr};

}  // namespace mach::chip
