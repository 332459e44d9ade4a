#include "display/config.h"

#include <cstring>

#include "state/state.h"
#include "platform/platform.h"

namespace {
// A configured entry: BIOS mode number in AX, window granularity 64 KB,
// window A positioned on a bank switch.
constexpr ModeEntry entry(int8_t kind, uint8_t dac, uint16_t ax, uint16_t w, uint16_t h,
                          uint16_t colours, uint16_t bpl, uint8_t planes, uint8_t units) {
  return ModeEntry{kind, dac, ax, 0, 0, 0, w, h, colours, bpl, 0, 64, planes, units, 1, 0, 0};
}
}  // namespace

// The block as delivered. Only the block itself carries the marker (the
// configurator finds it by that text, once in the program file): the copies
// kept to compare with and to configure an EGA have none.
#define DORNEL_DELIVERED_BLOCK(MARKER)                                   \
  {                                                                      \
    MARKER, "Tseng ET-4000", "TS4000", 16,                               \
        {                                                                \
            entry(1, 1, 0x0013, 320, 200, 256, 320, 1, 0),               \
            entry(1, 1, 0x002D, 640, 350, 256, 640, 1, 0),               \
            entry(1, 1, 0x002F, 640, 400, 256, 640, 1, 0),               \
            entry(1, 1, 0x002E, 640, 480, 256, 640, 1, 0),               \
            entry(1, 1, 0x0030, 800, 600, 256, 800, 1, 0),               \
            entry(1, 1, 0x0038, 1024, 768, 256, 1024, 1, 0),             \
        },                                                               \
        {                                                                \
            entry(0, 0, 0x0010, 640, 350, 16, 80, 4, 1),                 \
            entry(0, 1, 0x0012, 640, 480, 16, 80, 4, 1),                 \
            entry(0, 1, 0x0029, 800, 600, 16, 100, 4, 0),                \
            entry(0, 1, 0x0037, 1024, 768, 16, 128, 4, 0),               \
        },                                                               \
        {}, 0xFE, 0x1E,                                                  \
  }

// Kept in a section of its own and marked used, so the linker keeps the whole
// block where the configurator can find it by its marker.
__attribute__((used, section("dornel_config"))) ConfigBlock config_block = DORNEL_DELIVERED_BLOCK("Mode Structures");

namespace {

constexpr size_t kMarkerBytes = sizeof config_block.marker;
const ConfigBlock kDelivered = DORNEL_DELIVERED_BLOCK("");

// What the owner of an EGA board configures: its one 16-colour graphics
// mode of 640 x 350 (no DAC: the 16 palette registers), no 256-colour or
// hi-colour modes, 256 KB of video memory, no Super VGA chipset.
const ConfigBlock kEga = {
    "",
    "EGA",
    "GENERIC",
    4,
    {},
    {
        //    kind dac  AX      width height colours bpl  planes units
        entry(0, 0, 0x0010, 640, 350, 16, 80, 4, 1),
    },
    {},
    0xFE,
    0x1E,
};

// The block after its marker.
uint8_t* body(ConfigBlock& b) { return reinterpret_cast<uint8_t*>(&b) + kMarkerBytes; }
const uint8_t* body(const ConfigBlock& b) { return reinterpret_cast<const uint8_t*>(&b) + kMarkerBytes; }

}  // namespace

#undef DORNEL_DELIVERED_BLOCK

bool config_block_as_delivered() { return std::memcmp(body(config_block), body(kDelivered), sizeof config_block - kMarkerBytes) == 0; }

void use_ega_configuration() { std::memcpy(body(config_block), body(kEga), sizeof config_block - kMarkerBytes); }

const ModeEntry kStandard256 = {1, 1, 0x0013, 0, 0, 0, 320, 200, 256, 320, 200, 64, 1, 0, 0, 0, 0};
const ModeEntry kStandard16 = {0, 1, 0x0012, 0, 0, 0, 640, 480, 16, 80, 819, 64, 4, 1, 0, 0, 0};

uint8_t menu_attribute() { return config_block.menu_attr; }

int16_t chipset_index(const char* key) {
  for (int i = 0; i < kChipsetCount; ++i) {
    if (std::strcmp(key, kChipsetKeys[i]) == 0) return int16_t(i);
  }
  return -1;
}

void lookup_chipset(const char* key) {
  char bounded[sizeof config_block.chip_key + 1] = {};
  std::strncpy(bounded, key, sizeof config_block.chip_key);
  const int16_t id = chipset_index(bounded);
  if (id >= 0) state.chipset_id = id;
}

ModeEntry* mode_by_number(int n) {
  if (n >= 1 && n <= 10) return &config_block.modes_256[n - 1];
  if (n >= 11 && n <= 20) return &config_block.modes_16[n - 11];
  return nullptr;
}
