// Shared by the chip personality files: the personality record, the events a
// chip sees and the register access it decodes from.
#pragma once
#include <cstdint>

#include "machine/bus.h"
#include "machine/vga_core.h"
#include "machine/vga_internal.h"

namespace mach::chip {

constexpr uint16_t kMiscWrite = 0x3C2, kSeqData = 0x3C5, kGcData = 0x3CF, kCrtcData = 0x3D5;

// One chip personality. Every hook may be null.
struct Personality {
  const char* key;
  // A write the adapter took: `index` is the current index for the data
  // ports 3C5h, 3CFh and 3D5h (3B5h arrives as 3D5h); 0 otherwise. Ports
  // outside the adapter's registers are the chip's own. Writes of the
  // standard graphics controller registers 00h-08h never reach it: they are
  // the planar drawing's per-pixel traffic, and no chip extends them.
  void (*write)(uint16_t port, uint8_t index, uint8_t v);
  // A read: true when the chip answers it.
  bool (*read)(uint16_t port, uint8_t index, uint8_t& v);
  bool (*bios)(Regs& r);
  void (*mode_set)();
  void (*power_on)();
};

// The register files as the VGA core holds them.
inline uint8_t seq(uint8_t i) { return vga::seq_get(vga::state().seq, i); }
inline uint8_t gc(uint8_t i) { return vga::gc_get(vga::state().gc, i); }
inline uint8_t crtc(uint8_t i) { return vga::crtc_get(vga::state().crtc, i); }
inline void set_crtc(uint8_t i, uint8_t v) { vga::crtc_set(vga::state().crtc, i, v); }
inline uint8_t misc() { return vga::state().misc_output; }
inline bool misc_page_bit() { return (misc() >> 5) & 1; }  // bit 5: the page bit
// The window is planar (16-colour modes): a 64 KB bank is 256 KB of memory.
inline bool planar() { return vga::state().mode.layout == VgaLayout::planar16; }

// The personalities of each family file.
extern const Personality kTs3000, kTs4000, kTs4000Hi;
extern const Personality kTri88Br, kTri88Cs, kTri89, kZymos;
extern const Personality kAtiOld, kAtiNew;
extern const Personality kAheadA, kAheadB;
extern const Personality kParadise, kWd90c;
extern const Personality kHeadland, kVideo7;
extern const Personality kGenoa;
extern const Personality kEverex, kEvBios;
extern const Personality kChipsTech;
extern const Personality kOak;
extern const Personality kS3;
extern const Personality kNcr;
extern const Personality kQVision;
extern const Personality kPrimus, kRealtek;
extern const Personality kAcumos;

}  // namespace mach::chip
