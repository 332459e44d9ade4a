// Mode choice under the normal, locked and automatic policies; applying a
// mode record; the hi-colour mode for true-colour pictures; the menu's
// policy and colour-class operations.
#include "display/mode_choice.h"

#include <algorithm>

#include "state/results.h"
#include "state/state.h"
#include "display/banks.h"
#include "display/display.h"
#include "platform/platform.h"

int16_t has_palette;

namespace {
constexpr int kAllModes = 3 * kModesPerTable;
constexpr uint16_t kStandardVgaMode = 0x13;

// Position of a record among the 30 contiguous entries, or -1 when it is
// not one of them.
int position_of(const ModeEntry* e) {
  if (!e) return -1;
  const ModeEntry* base = all_modes();
  for (int k = 0; k < kAllModes; ++k) {
    if (e == base + k) return k;
  }
  return -1;
}

// Bytes per line as the mode is driven: an unchained 256-colour mode 360
// pixels wide keeps a quarter of each line in each plane.
uint16_t driven_bytes_per_line(const ModeEntry& e) {
  return e.width == 360 ? uint16_t(e.bytes_per_line / 4) : e.bytes_per_line;
}

// A record that can be applied without dividing by zero or guessing a
// pixel layout. An edited configuration block may hold others.
bool showable(const ModeEntry& e) {
  return entry_in_use(e) && e.height != 0 && driven_bytes_per_line(e) != 0 && e.mode_kind >= 0 &&
         e.mode_kind <= 5;
}

// A candidate that cannot be shown (an empty entry named by number or by a
// locked index, a record edited into nonsense) gives way to the nearest
// showable entry before it in its own table: the largest mode below the one
// asked for. Null when its table offers none.
const ModeEntry* nearest_showable(const ModeEntry* e) {
  const int k = position_of(e);
  if (k < 0) return (e && showable(*e)) ? e : nullptr;
  const int first = k / kModesPerTable * kModesPerTable;
  for (int i = k; i >= first; --i) {
    if (showable(all_modes()[i])) return &all_modes()[i];
  }
  return nullptr;
}

int clamp_index(int i) { return std::clamp(i, 0, kModesPerTable - 1); }

// The locked policy's entry. A hi-colour index whose table holds nothing
// there falls back to the 256-colour entry of the same number.
const ModeEntry* locked_choice() {
  if (!state.use_256) return nearest_showable(&config_block.modes_16[clamp_index(state.mode16_index)]);
  const int index = std::max<int>(state.mode256_index, 0);
  const ModeEntry* e = nearest_showable(locked_entry(index));
  if (!e && index >= 2 * kModesPerTable) e = nearest_showable(&config_block.modes_256[index % kModesPerTable]);
  return e;
}

// The automatic policy: the first entry of the class at least as large as
// the picture; the largest entry when none is.
const ModeEntry* automatic_choice() {
  if (state.use_256 && state.image_height > display.max256_height &&
      display.max256_height < display.max16_height) {
    state.use_256 = 0;
    ++display.temp_16_colour;  // this picture alone is shown in 16 colours
  }
  const ModeEntry* table = state.use_256 ? config_block.modes_256 : config_block.modes_16;
  const ModeEntry* candidate = &table[kModesPerTable - 1];
  for (int i = 0; i < kModesPerTable; ++i) {
    const ModeEntry& e = table[i];
    if (!entry_in_use(e)) {
      candidate = i > 0 ? &table[i - 1] : nullptr;
      break;
    }
    if (e.width >= state.image_width && e.height >= state.image_height) {
      candidate = &e;
      break;
    }
  }
  return nearest_showable(candidate);
}

const ModeEntry* normal_choice() {
  if (!state.use_256) return nearest_showable(&config_block.modes_16[clamp_index(state.mode16_index)]);
  if (display.tall_256_modes && (state.image_width > 320 || state.image_height > 200)) {
    return locked_choice();
  }
  return nearest_showable(&config_block.modes_256[0]);
}

const ModeEntry* policy_choice() {
  if (state.opt_auto_mode) return automatic_choice();
  if (state.opt_mode_lock) return locked_choice();
  return normal_choice();
}

// Entry chosen by a mode number (slide files): null when the number names
// no table or its table has nothing showable at or below it.
const ModeEntry* numbered_choice(int mode_no) {
  if (mode_no >= 1 && mode_no <= 10 && !state.vga_present) return nullptr;
  return nearest_showable(mode_by_number(mode_no));
}

// Bits per pixel and bytes per pixel of each mode kind.
struct KindLayout {
  uint8_t pixel_bits, pixel_bytes, component_bits;
};
constexpr KindLayout kKindLayouts[6] = {
    {1, 1, 2}, {8, 1, 8}, {15, 2, 8}, {16, 2, 8}, {24, 3, 8}, {32, 4, 8},
};

// Banks of the mode as a power of two: bank selection masks the bank number
// with memory_units - 1, so a count edited into another value is rounded
// down (12 gives 8), and 0 (no memory configured) gives one bank.
uint16_t power_of_two_at_most(uint16_t n) {
  uint16_t p = 1;
  while (p <= n / 2) p = uint16_t(p * 2);
  return p;
}

uint16_t mode_memory_units(const ModeEntry& e) {
  return power_of_two_at_most(e.memory_units ? e.memory_units : config_block.video_memory_64k);
}

// Window granularity in KB to bank step. A granularity of 0 or above 64 KB
// steps one bank per 64 KB; one that does not divide 64 truncates (48 gives
// 1) as the division does.
uint8_t bank_step_of(uint8_t granularity_kb) {
  if (granularity_kb == 0 || granularity_kb > 64) return 1;
  return uint8_t(64 / granularity_kb);
}

// Rows the memory holds, as the 32-bit product's low 16 bits. A board of
// more than 16 MB (batch conversion gives a picture larger than every
// standard mode one) holds more rows than the signed 16-bit counts of the
// program can count: there the count stops at the largest.
constexpr uint64_t kMostRows = 32767;
constexpr uint16_t kUnitsOf16Mb = 256;

uint16_t rows_in_memory(uint16_t memory_units, uint16_t bytes_per_line, uint8_t planes) {
  const uint64_t rows = uint64_t(memory_units) * 65536u / bytes_per_line * planes;
  return memory_units > kUnitsOf16Mb ? uint16_t(std::min(rows, kMostRows)) : uint16_t(rows);
}

uint16_t computed_virtual_rows(const ModeEntry& e, uint16_t bytes_per_line, uint16_t memory_units) {
  if (state.use_256) return rows_in_memory(memory_units, bytes_per_line, e.plane_count);
  uint16_t rows = uint16_t(65536u / bytes_per_line);
  if (e.width == 1024) rows = 768;
  if (e.width == 1280) rows = 1024;
  return rows;
}

void set_margins(int16_t x, int16_t y) {
  state.margin_x = desc->margin_x = x;
  state.margin_y = desc->margin_y = y;
}

int16_t centred(int screen, int image) { return int16_t(std::max((screen - image) / 2, 0)); }

// The first hi-colour entry that fits the mode chosen by choose_mode and
// the user's hi-colour class.
const ModeEntry* fitting_hicolour_entry() {
  for (const ModeEntry& e : config_block.modes_hi) {
    if (!entry_in_use(e) || e.mode_kind < 2 || e.mode_kind > 5 || e.bytes_per_line == 0) continue;
    if (state.mode_lock_class != 0 && e.mode_kind != state.mode_lock_class) continue;
    bool fits;
    if (state.opt_mode_lock) {
      fits = e.width == uint16_t(state.screen_width) && e.height == uint16_t(state.screen_height);
    } else {
      fits = (e.width >= uint16_t(state.screen_width) && e.height >= uint16_t(state.screen_height)) ||
             desc->mode_params[0] == kStandardVgaMode;
    }
    if (fits) return &e;
  }
  return nullptr;
}

int16_t apply_hicolour_entry(const ModeEntry& e) {
  const KindLayout& layout = kKindLayouts[e.mode_kind];
  display.hicolour_kind = e.mode_kind;
  desc->mode_kind = uint8_t(e.mode_kind);
  desc->pixel_bits = layout.pixel_bits;
  state.bytes_per_line = int16_t(desc->bytes_per_line = e.bytes_per_line);
  state.screen_width = int16_t(desc->screen_width = e.width);
  state.screen_height = int16_t(desc->screen_height = e.height);
  // As the mode is set: the last two words are 0 (the palette mode's would
  // otherwise stay in the descriptor).
  desc->mode_params[0] = e.reg_ax;
  desc->mode_params[1] = e.reg_bx;
  desc->mode_params[2] = 0;
  desc->mode_params[3] = 0;
  // The hi-colour mode is reached through its own window: a palette mode
  // chosen first (BIOS mode 13h above all) may have no banks at all, and
  // the picture would then wrap in the first 64 KB.
  state.bank_step = desc->bank_step = bank_step_of(e.granularity_kb);
  state.bank_param_a = e.bank_param_a;
  state.bank_param_b = e.bank_param_b;
  state.memory_units = int16_t(mode_memory_units(e));
  const uint16_t rows = e.virtual_rows ? e.virtual_rows : rows_in_memory(uint16_t(state.memory_units), e.bytes_per_line, 1);
  state.virtual_rows = int16_t(desc->virtual_rows = rows);
  const uint16_t image_w = uint16_t(std::max<int16_t>(state.image_width, 0));
  const uint16_t image_h = uint16_t(std::max<int16_t>(state.image_height, 0));
  desc->shown_height = std::min<uint16_t>(rows, image_h);
  // The picture is shown as far as this mode reaches, which may be wider
  // than the palette mode chosen first.
  state.shown_width = int16_t(desc->shown_width = std::min(image_w, e.width));
  state.shown_height = int16_t(std::min(image_h, e.height));
  const int16_t x = centred(e.width, state.image_width), y = centred(e.height, state.image_height);
  if (state.decode_to_memory) {
    // Into a memory block the rows stay picture-relative (margins 0) and no
    // more rows are taken than the screen shows; the descriptor keeps the
    // origin for showing the block. The mode itself is set then, not now:
    // the screen still shows the picture before.
    desc->margin_x = x;
    desc->margin_y = y;
    state.virtual_rows = std::min<int16_t>(state.virtual_rows, int16_t(e.height));
  } else {
    set_margins(x, y);
  }
  state.bank_count = 15;
  desc->memory_units = 15;  // bank switching always on
  state.text_colour = 0xFF;
  state.text_background = 0;
  display.colour_order = e.colours;
  desc->hicolour_variant = e.colours == 321 ? 1 : 0;
  if (!state.decode_to_memory) {
    set_video_mode(e.reg_ax, e.reg_bx, 0, 0);
    clear_hicolour_memory();
  }
  return layout.pixel_bytes;
}
}  // namespace

// Kinds 2 to 5 start from black: banks 15 down to 1 are cleared; bank 0 is
// left as the mode set left it.
void clear_hicolour_memory() {
  for (int bank = 15; bank >= 1; --bank) {
    display.current_bank = int16_t(bank);
    select_bank();
    far_set(kVideoWindow, 0, 0, 65536);
  }
  display.current_bank = 99;  // no bank selected
}

ModeEntry* locked_entry(int index) {
  if (index < 0) return nullptr;
  if (index < kAllModes) return all_modes() + index;
  return &config_block.modes_256[index % kModesPerTable];
}

int16_t choose_mode(int mode_no, int stage) {
  const ModeEntry* candidate = numbered_choice(mode_no);
  if (!candidate) candidate = policy_choice();
  if (stage < 4) state.mode_entry = candidate;
  return candidate ? int16_t(kOk) : int16_t(kNotSupported);
}

bool step_mode(bool up) {
  const int k = position_of(state.mode_entry);
  if (k < 0) return false;
  const int i = k % kModesPerTable;
  const int next = up ? k + 1 : k - 1;
  if (up ? i == kModesPerTable - 1 : i == 0) return false;
  const ModeEntry* e = all_modes() + next;
  if (!showable(*e)) return false;
  state.mode_entry = e;
  apply_mode_entry(e);
  return true;
}

int16_t apply_mode_entry(const ModeEntry* entry) {
  if (!entry || !showable(*entry)) return kNotSupported;
  const ModeEntry& e = *entry;
  desc->mode_params[0] = e.reg_ax;
  desc->mode_params[1] = e.reg_bx;
  desc->mode_params[2] = e.reg_cx;
  desc->mode_params[3] = e.reg_dx;
  desc->mode_kind = uint8_t(e.mode_kind);

  state.bank_step = desc->bank_step = bank_step_of(e.granularity_kb);
  state.bank_param_a = e.bank_param_a;
  state.bank_param_b = e.bank_param_b;

  const uint16_t bpl = driven_bytes_per_line(e);
  state.screen_width = int16_t(desc->screen_width = e.width);
  state.screen_height = int16_t(desc->screen_height = e.height);
  state.bytes_per_line = int16_t(desc->bytes_per_line = bpl);
  desc->plane_count = e.plane_count;

  const uint16_t units = mode_memory_units(e);
  state.memory_units = int16_t(units);

  const uint16_t rows = e.virtual_rows ? e.virtual_rows : computed_virtual_rows(e, bpl, units);
  state.virtual_rows = int16_t(desc->virtual_rows = rows);

  display.packed_16 = (e.colours == 16 && e.plane_count == 1) ? 1 : 0;
  const KindLayout& layout = kKindLayouts[e.mode_kind];
  desc->pixel_bits = (e.mode_kind == 0 && display.packed_16) ? 4 : layout.pixel_bits;
  desc->pixel_bytes = layout.pixel_bytes;
  desc->component_bits = layout.component_bits;

  const uint16_t image_w = uint16_t(std::max<int16_t>(state.image_width, 0));
  const uint16_t image_h = uint16_t(std::max<int16_t>(state.image_height, 0));
  state.shown_virtual_rows = int16_t(desc->shown_virtual_rows = std::min(rows, image_h));
  state.shown_width = int16_t(desc->shown_width = std::min(image_w, e.width));
  state.shown_height = int16_t(desc->shown_height = std::min(image_h, e.height));

  state.has_dac = desc->has_dac = e.has_dac;
  desc->memory_units = uint8_t(units & 0xFF);
  state.bank_count = int16_t(uint32_t(std::max(e.height, image_h)) * bpl / 65536u + 1);
  state.pixel_bytes = 1;  // only the hi-colour choice raises it
  return kOk;
}

int16_t choose_hicolour_mode() {
  display.hicolour_kind = state.use_256;
  int16_t result = 1;
  if (state.use_256 && display.hicolour_available && has_palette == 0 && row_source->pixel_bytes > 1) {
    if (const ModeEntry* e = fitting_hicolour_entry()) result = apply_hicolour_entry(*e);
  }
  display.current_bank = 99;  // no bank selected
  state.pixel_bytes = result;
  desc->pixel_bytes = uint8_t(result);
  return result;
}

void restore_256_flag() {
  if (display.temp_16_colour) {
    ++state.use_256;
    display.temp_16_colour = 0;
  }
}

void toggle_colour_class() { state.use_256 = (state.use_256 || !state.vga_present) ? 0 : 1; }

void step_index(bool up) {
  int16_t& index = state.use_256 ? state.mode256_index : state.mode16_index;
  if (!up) {
    if (index > 0) --index;
    return;
  }
  const int16_t tallest = state.use_256 ? display.max256_height : display.max16_height;
  if (state.screen_height < tallest && index < kModesPerTable - 1) ++index;  // stays in its table
}

void cycle_resolution_policy() {
  if (state.opt_mode_lock) {
    state.opt_mode_lock = 0;
    state.opt_auto_mode = 1;
  } else if (state.opt_auto_mode) {
    state.opt_auto_mode = 0;
  } else {
    state.opt_mode_lock = 1;
  }
}

// Answers outside 0 to 4 leave the class as it was.
void set_mode_lock_class(int n) {
  if (n >= 0 && n <= 4) state.mode_lock_class = int16_t(n);
}
