// The display configuration block kept inside the program file, its mode
// records and the chipset keys.
#pragma once
#include <cstdint>

#pragma pack(push, 1)
struct ModeEntry {
  int8_t mode_kind;  // 0 16 colours, 1 256, 2 15-bit, 3 16-bit, 4 24-bit, 5 32-bit
  uint8_t has_dac;
  uint16_t reg_ax, reg_bx, reg_cx, reg_dx;
  uint16_t width;  // 0 marks an empty entry
  uint16_t height;
  uint16_t colours;
  uint16_t bytes_per_line;
  uint16_t virtual_rows;
  uint8_t granularity_kb;
  uint8_t plane_count;
  uint8_t memory_units;
  uint8_t bank_param_a;
  uint8_t bank_param_b;
  uint8_t from_vesa_info;
};
static_assert(sizeof(ModeEntry) == 26, "ModeEntry is a 26-byte record");

constexpr int kModesPerTable = 10;

struct ConfigBlock {
  char marker[16];  // "Mode Structures" and a NUL: how the configurator finds it
  char chip_name[50];
  char chip_key[20];
  uint16_t video_memory_64k;
  ModeEntry modes_256[kModesPerTable];
  ModeEntry modes_16[kModesPerTable];
  ModeEntry modes_hi[kModesPerTable];
  uint8_t reserved;
  uint8_t menu_attr;
};
static_assert(sizeof(ConfigBlock) == 870, "ConfigBlock is an 870-byte record");
#pragma pack(pop)

constexpr int kChipsetCount = 29;
// The chipset keys in ChipsetId order; the configurator checks keys against
// the same table.
inline constexpr const char* kChipsetKeys[kChipsetCount] = {
    "GENERIC", "AHEADA",   "AHEADB",  "ATIOLD",  "ATINEW", "CIRRUS",  "CHIPSTECH", "EVEREX",
    "EVBIOS",  "GENOA",    "HEADLAND", "OAK",    "PARADISE", "TRI88BR", "TRI88CS", "TRI89",
    "TS3000",  "TS4000",   "TS4000HI", "WD90C",  "VIDEO7", "VESA",    "ZYMOS",     "S3",
    "NCR",     "REALTEK",  "QVISION", "PRIMUS",  "ACUMOS",
};

// The block in the program's data; the program may change it in memory at
// start-up (VESA probing) but never on disk.
extern ConfigBlock config_block;
// Whether the block is still the one delivered (no configurator has changed it).
bool config_block_as_delivered();
// Replaces the block in memory with an EGA owner's configuration (for an
// emulated board that is an EGA and a block that was never configured).
void use_ega_configuration();
// The three tables as one array of 30 entries.
inline ModeEntry* all_modes() { return config_block.modes_256; }

// Index of `key` in the chipset key table (whole string, case-sensitive),
// or -1 when it is not there.
int16_t chipset_index(const char* key);
// Sets state.chipset_id from the key; leaves it at 0 when the key is unknown.
void lookup_chipset(const char* key);
// User mode numbers 1-10 name modes_256, 11-20 modes_16; others nothing.
ModeEntry* mode_by_number(int n);
inline bool entry_in_use(const ModeEntry& e) { return e.width != 0; }

// The two standard modes that VESA probing inserts when a BIOS lists none.
extern const ModeEntry kStandard256;
extern const ModeEntry kStandard16;
