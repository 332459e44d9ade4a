// VESA mode probing: every usable mode of the VESA BIOS's list becomes a
// mode record set through the VESA set-mode call, and the tables are
// rebuilt from them in memory.
#include "display/vesa_probe.h"

#include <algorithm>
#include <cstring>

#include "state/results.h"
#include "state/state.h"
#include "display/config.h"

namespace {
constexpr uint16_t kVesaOk = 0x004F;
constexpr int kWorkEntries = 30;
constexpr int kInfoSize = 256;

// Offsets in the controller information block (4F00h).
constexpr int kInfoVersion = 4, kInfoModeList = 14, kInfoTotalMemory = 18;

// Offsets in the mode information block (4F01h).
constexpr int kModeAttributes = 0, kWinAAttributes = 2, kWinBAttributes = 3, kWinGranularity = 4,
              kBytesPerScanLine = 16, kXResolution = 18, kYResolution = 20, kNumberOfPlanes = 24,
              kBitsPerPixel = 25, kMemoryModel = 27, kRedFieldPosition = 32;
constexpr uint16_t kAttrSupported = 0x01, kAttrExtended = 0x02, kAttrColour = 0x08,
                   kAttrGraphics = 0x10;

constexpr uint16_t kSkippedMode = 0x6A;  // 800x600 16 colours under its old number

uint16_t get16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

struct Size {
  uint16_t width, height;
};
// Modes 100h-107h without extended information, by mode & 7.
constexpr Size kOldModeSizes[8] = {{640, 400}, {640, 480}, {800, 600},   {800, 600},
                                   {1024, 768}, {1024, 768}, {1280, 1024}, {1280, 1024}};
constexpr uint16_t kOldModeColours[8] = {256, 256, 16, 256, 16, 256, 16, 256};
// Direct-colour modes from 10Dh on, three kinds per resolution.
constexpr Size kDirectSizes[5] = {{320, 200}, {640, 480}, {800, 600}, {1024, 768}, {1280, 1024}};
constexpr uint16_t kFirstDirectMode = 0x10D;

struct Probe {
  VideoBiosFn bios;
  uint16_t version;
  ModeEntry* work;
  int count;
};

// Kind and colours from BitsPerPixel and, for 24 and 32 bits, the colour
// order. False for depths that have no mode kind.
bool kind_from_bits(ModeEntry& e, uint8_t bits, bool red_above_blue, uint16_t version) {
  if (bits >= 1 && bits <= 8) {
    e.colours = uint16_t(1u << bits);
    e.mode_kind = e.colours == 256 ? 1 : 0;
  } else if (bits == 15 || bits == 16) {
    e.mode_kind = bits == 15 ? 2 : 3;
    e.colours = 0;
  } else if (bits == 24 || bits == 32) {
    e.mode_kind = bits == 24 ? 4 : 5;
    e.colours = (version >= 0x0102 && red_above_blue) ? 123 : 321;
  } else {
    return false;
  }
  return true;
}

bool from_extended_info(ModeEntry& e, const uint8_t* info, uint16_t version) {
  const uint8_t model = info[kMemoryModel];
  if (model != 3 && model != 4 && model != 6) return false;
  if (!kind_from_bits(e, info[kBitsPerPixel], info[kRedFieldPosition] > 0, version)) return false;
  e.width = get16(info + kXResolution);
  e.height = get16(info + kYResolution);
  e.plane_count = info[kNumberOfPlanes];
  e.bank_param_a = info[kWinAAttributes];
  e.bank_param_b = info[kWinBAttributes];
  e.from_vesa_info = 1;
  return true;
}

// Without extended fields the mode number alone tells the resolution; the
// numbers outside the two standard ranges (below 100h, the text modes
// 108h-10Ch, 11Ch and up) tell nothing and are skipped.
bool from_mode_number(ModeEntry& e, uint16_t mode) {
  if (mode >= 0x100 && mode <= 0x107) {
    e.width = kOldModeSizes[mode & 7].width;
    e.height = kOldModeSizes[mode & 7].height;
    e.colours = kOldModeColours[mode & 7];
    e.mode_kind = e.colours == 256 ? 1 : 0;
  } else if (mode >= kFirstDirectMode && mode < kFirstDirectMode + 3 * 5) {
    const int i = (mode - kFirstDirectMode) / 3, r = (mode - kFirstDirectMode) % 3;
    e.width = kDirectSizes[i].width;
    e.height = kDirectSizes[i].height;
    e.mode_kind = int8_t(r + 2);
    e.colours = e.mode_kind == 4 ? 123 : 0;
  } else {
    return false;
  }
  e.plane_count = e.colours == 16 ? 4 : 1;
  e.bank_param_a = 1;
  e.bank_param_b = 0;
  e.from_vesa_info = 0;
  return true;
}

bool already_collected(const Probe& p, const ModeEntry& e) {
  for (int i = 0; i < p.count; ++i) {
    const ModeEntry& c = p.work[i];
    if (c.mode_kind == e.mode_kind && c.width == e.width && c.height == e.height && c.colours == e.colours) {
      return true;
    }
  }
  return false;
}

// The record for one listed mode; false when the mode is skipped. Modes
// that report no size or no bytes per line are skipped too: nothing could
// be drawn into them.
bool build_entry(const Probe& p, uint16_t mode, ModeEntry& e) {
  if (mode == kSkippedMode) return false;
  uint8_t info[kInfoSize] = {};
  BiosRegs r{};
  r.ax = 0x4F01;
  r.cx = mode;
  r.buffer = info;
  p.bios(r);
  if (r.ax != kVesaOk) return false;
  const uint16_t attributes = get16(info + kModeAttributes);
  const uint16_t needed = kAttrSupported | kAttrColour | kAttrGraphics;
  if ((attributes & needed) != needed) return false;
  e = ModeEntry{};
  const bool known = (attributes & kAttrExtended) ? from_extended_info(e, info, p.version)
                                                  : from_mode_number(e, mode);
  if (!known) return false;
  e.has_dac = 1;
  e.reg_ax = 0x4F02;
  e.reg_bx = mode;
  e.bytes_per_line = get16(info + kBytesPerScanLine);
  e.granularity_kb = info[kWinGranularity];
  return e.width != 0 && e.height != 0 && e.bytes_per_line != 0;
}

void collect(Probe& p, uint16_t mode) {
  ModeEntry e;
  if (!build_entry(p, mode, e)) return;
  if (already_collected(p, e)) return;  // the first listed wins
  if (e.width == 640 && e.height == 350 && e.colours == 16) return;  // the configured EGA entry stays
  if (p.count < kWorkEntries) p.work[p.count++] = e;
}

// The mode list lives in BIOS memory, or (as some BIOSes answer) inside the
// information block the caller passed, which here is not in machine memory.
void walk_mode_list(Probe& p, const uint8_t* info, const BiosRegs& call) {
  const uint16_t offset = get16(info + kInfoModeList);
  const uint16_t segment = get16(info + kInfoModeList + 2);
  const bool in_block = segment == call.es && offset >= call.di && offset < call.di + kInfoSize;
  for (int n = 0; n < kVesaListLimit; ++n) {
    const uint16_t at = uint16_t(offset + 2 * n);
    uint16_t mode;
    if (in_block) {
      const int i = at - call.di;
      if (i + 1 >= kInfoSize) break;
      mode = get16(info + i);
    } else {
      mode = far_peek16(segment, at);
    }
    if (mode == 0xFFFF) break;
    collect(p, mode);
  }
}

bool before(const ModeEntry& a, const ModeEntry& b) {
  if (a.mode_kind != b.mode_kind) return a.mode_kind > b.mode_kind;  // richest kind first
  if (a.width != b.width) return a.width < b.width;
  if (a.height != b.height) return a.height < b.height;
  if (a.colours != b.colours) return a.colours < b.colours;
  return a.reg_bx < b.reg_bx;
}

bool any_collected(const Probe& p, uint16_t width, uint16_t height, uint16_t colours) {
  for (int i = 0; i < p.count; ++i) {
    const ModeEntry& e = p.work[i];
    if (e.width == width && e.height == height && e.colours == colours) return true;
  }
  return false;
}

void clear_tables() {
  std::memset(config_block.modes_256, 0, sizeof config_block.modes_256);
  std::memset(config_block.modes_16 + 1, 0, sizeof(ModeEntry) * (kModesPerTable - 1));
  std::memset(config_block.modes_hi, 0, sizeof config_block.modes_hi);
}

void set_name(char* field, size_t size, const char* text) {
  std::memset(field, 0, size);
  std::strncpy(field, text, size - 1);
}

void hand_out(const Probe& p) {
  int next256 = 0, next16 = 1, next_hi = 0;
  if (!any_collected(p, 320, 200, 256)) config_block.modes_256[next256++] = kStandard256;
  if (!any_collected(p, 640, 480, 16)) config_block.modes_16[next16++] = kStandard16;
  for (int i = 0; i < p.count; ++i) {
    const ModeEntry& e = p.work[i];
    if (e.mode_kind == 1) {
      if (next256 < kModesPerTable) config_block.modes_256[next256++] = e;
    } else if (e.mode_kind == 0) {
      if (next16 < kModesPerTable) config_block.modes_16[next16++] = e;
    } else if (next_hi < kModesPerTable) {
      config_block.modes_hi[next_hi++] = e;
    }
  }
  // Every mode cycles through all the memory the BIOS reported.
  for (ModeEntry* e = all_modes(); e != all_modes() + 3 * kModesPerTable; ++e) e->memory_units = 0;
}
}  // namespace

int16_t probe_vesa_modes_with(VideoBiosFn bios) {
  if (state.opt_ignore_vesa) return 0;
  uint8_t info[kInfoSize] = {};
  BiosRegs call{};
  call.ax = 0x4F00;
  call.buffer = info;
  BiosRegs r = call;
  bios(r);
  if (r.ax != kVesaOk) return 0;  // no VESA BIOS: the configured tables stand
  if (std::memcmp(info, "VESA", 4) != 0) {
    print_line("Not a VESA board");
    exit_program(255);
  }
  config_block.video_memory_64k = get16(info + kInfoTotalMemory);
  auto* work = static_cast<ModeEntry*>(allocate(sizeof(ModeEntry) * kWorkEntries));
  if (!work) return kNoMemory;
  std::memset(work, 0, sizeof(ModeEntry) * kWorkEntries);
  set_name(config_block.chip_name, sizeof config_block.chip_name, "VESA");
  set_name(config_block.chip_key, sizeof config_block.chip_key, "VESA");
  clear_tables();
  Probe p{bios, get16(info + kInfoVersion), work, 0};
  walk_mode_list(p, info, call);
  std::stable_sort(work, work + p.count, before);
  hand_out(p);
  release(work);
  return 0;
}

int16_t probe_vesa_modes() { return probe_vesa_modes_with(video_bios); }
