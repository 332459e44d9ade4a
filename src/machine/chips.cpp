// The chip key table and the dispatch to the active chip personality.
#include "machine/chips.h"
#include "machine/vga_core.h"

#include "machine/chips_internal.h"

namespace mach {

const char* const kChipKeys[29] = {
    "GENERIC", "AHEADA", "AHEADB", "ATIOLD", "ATINEW", "CIRRUS", "CHIPSTECH", "EVEREX",
    "EVBIOS",  "GENOA",  "HEADLAND", "OAK", "PARADISE", "TRI88BR", "TRI88CS", "TRI89",
    "TS3000",  "TS4000", "TS4000HI", "WD90C", "VIDEO7", "VESA", "ZYMOS", "S3",
    "NCR",     "REALTEK", "QVISION", "PRIMUS", "ACUMOS",
};

namespace {

using chip::Personality;

// GENERIC and CIRRUS decode nothing: their window always shows bank 0. The
// VESA key has no registers of its own either: its window moves through the
// VESA BIOS's window control (4F05h).
const Personality kGeneric{"GENERIC", nullptr, nullptr, nullptr, nullptr, nullptr};
const Personality kCirrus{"CIRRUS", nullptr, nullptr, nullptr, nullptr, nullptr};
const Personality kVesa{"VESA", nullptr, nullptr, nullptr, nullptr, nullptr};

// In chipset id order, as kChipKeys.
const Personality* const kPersonalities[29] = {
    &kGeneric,       &chip::kAheadA,  &chip::kAheadB,  &chip::kAtiOld,   &chip::kAtiNew,
    &kCirrus,        &chip::kChipsTech, &chip::kEverex, &chip::kEvBios,  &chip::kGenoa,
    &chip::kHeadland, &chip::kOak,    &chip::kParadise, &chip::kTri88Br, &chip::kTri88Cs,
    &chip::kTri89,   &chip::kTs3000,  &chip::kTs4000,  &chip::kTs4000Hi, &chip::kWd90c,
    &chip::kVideo7,  &kVesa,          &chip::kZymos,   &chip::kS3,       &chip::kNcr,
    &chip::kRealtek, &chip::kQVision, &chip::kPrimus,  &chip::kAcumos,
};

const Personality* active = &kGeneric;

// The index that goes with a data port, and the CRT controller's mono
// addresses folded onto the colour ones.
uint16_t fold_port(uint16_t port, uint8_t& index) {
  const vga::VgaState& s = vga::state();
  index = 0;
  switch (port) {
    case 0x3B4: return 0x3D4;
    case 0x3B5: case 0x3D5: index = s.crtc.index; return 0x3D5;
    case 0x3C5: index = s.seq.index; return port;
    case 0x3CF: index = s.gc.index; return port;
    default: return port;
  }
}

}  // namespace

void chips_power_on(const std::string& key, bool vga) {
  active = &kGeneric;
  if (vga) {
    for (const Personality* p : kPersonalities)
      if (key == p->key) active = p;
  }
  // The S3 chips keep the left pixel of a packed 16-colour byte in its low nibble.
  vga_set_packed_low_first(std::string(active->key) == "S3");
  if (active->power_on) active->power_on();
  if (active->mode_set) active->mode_set();
}

const char* chips_active_key() { return active->key; }

void chips_port_out(uint16_t port, uint8_t v) {
  if (!active->write) return;
  // The standard graphics controller registers (00h-08h) are no chip's own.
  if (port == 0x3CF && vga::state().gc.index <= 0x08) return;
  uint8_t index = 0;
  port = fold_port(port, index);
  active->write(port, index, v);
}

bool chips_port_in(uint16_t port, uint8_t& v) {
  if (!active->read) return false;
  uint8_t index = 0;
  port = fold_port(port, index);
  return active->read(port, index, v);
}

bool chips_int10(Regs& r) { return active->bios && active->bios(r); }

void chips_mode_set() {
  if (active->mode_set) active->mode_set();
}

}  // namespace mach
