// Chips and Technologies 82C45x (CHIPSTECH): the setup port 46E8h opens the
// global enable port 103h; with its bit 7 set the extension registers answer
// at 3D6h (index) and 3D7h (data).
#include <array>

#include "machine/chips_internal.h"

namespace mach::chip {
namespace {

constexpr uint16_t kSetup = 0x46E8, kGlobalEnable = 0x103, kXrIndex = 0x3D6, kXrData = 0x3D7;

struct CtRegs {
  bool setup = false;       // 46E8h bit 4: setup mode, port 103h reachable
  uint8_t enable = 0;       // 103h: bit 7 the extension registers
  uint8_t index = 0;
  std::array<uint8_t, 256> xr{};
};
CtRegs ct;

bool extensions_on() { return ct.enable & 0x80; }

// XR0Bh bit 0 turns on extended paging; XR10h bits 0-5 then place the window
// in 16 KB steps of memory. In planar modes each window address covers four
// bytes of memory (one per plane), so a step is 4 KB of window addresses;
// hence the sequence's four-fold value there. The bank sequence writes
// bank * (64 / granularity): this chip needs a configured granularity of 16 KB.
void decode() {
  if (!(ct.xr[0x0B] & 1)) {
    vga_set_bank(0, 0);
    return;
  }
  const uint32_t memory_base = uint32_t(ct.xr[0x10] & 0x3F) * 16384;
  const uint32_t base = planar() ? memory_base / 4 : memory_base;
  vga_set_window_base(base, base);
}

void ct_write(uint16_t port, uint8_t, uint8_t v) {
  switch (port) {
    case kSetup: ct.setup = v & 0x10; break;
    case kGlobalEnable: if (ct.setup) ct.enable = v; break;
    case kXrIndex: if (extensions_on()) ct.index = v; break;
    case kXrData:
      if (!extensions_on()) break;
      ct.xr[ct.index] = v;
      if (ct.index == 0x0B || ct.index == 0x10) decode();
      break;
    default: break;
  }
}

bool ct_read(uint16_t port, uint8_t, uint8_t& v) {
  switch (port) {
    case kGlobalEnable: if (!ct.setup) return false; v = ct.enable; return true;
    case kXrIndex: if (!extensions_on()) return false; v = ct.index; return true;
    case kXrData: if (!extensions_on()) return false; v = ct.xr[ct.index]; return true;
    default: return false;
  }
}

void ct_mode_set() { ct.xr[0x0B] = ct.xr[0x10] = 0; }
void ct_power_on() { ct = CtRegs{}; }

}  // namespace

const Personality kChipsTech{"CHIPSTECH", ct_write, ct_read, nullptr, ct_mode_set, ct_power_on};

}  // namespace mach::chip
