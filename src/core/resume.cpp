// The resume file "picdata": what a /R run leaves for a later /C, /L or /S run.
#include "core/resume.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "state/state.h"
#include "display/config.h"
#include "display/display.h"
#include "platform/platform.h"

namespace {
constexpr const char* kResumeName = "picdata";

// The record's fields after the descriptor, by offset.
constexpr int kColourCount = 38, kTextColour = 40, kIndex256 = 42, kIndex16 = 44, kChipset = 46,
              kBankCount = 47, kBankA = 48, kBankB = 49, kBankState = 50, kFilespec = 52,
              kFilespecField = 50;

void put16(uint8_t* p, uint16_t v) {
  p[0] = v & 0xFF;
  p[1] = v >> 8;
}
uint16_t get16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

void assemble_record(uint8_t* rec) {
  std::memset(rec, 0, kResumeSize);
  std::memcpy(rec, desc, sizeof(ImageDesc));
  put16(rec + kColourCount, uint16_t(state.colour_count));
  put16(rec + kTextColour, text_colour_word());
  put16(rec + kIndex256, uint16_t(state.mode256_index));
  put16(rec + kIndex16, uint16_t(state.mode16_index));
  rec[kChipset] = uint8_t(state.chipset_id);
  rec[kBankCount] = uint8_t(state.bank_count);
  rec[kBankA] = uint8_t(state.bank_param_a);
  rec[kBankB] = uint8_t(state.bank_param_b);
  put16(rec + kBankState, state.bank_state);
  const size_t n = strnlen(state.filespec, kFilespecField - 1);
  std::memcpy(rec + kFilespec, state.filespec, n);
}

// The next run reads the palette back from the display: 6-bit DAC values.
void read_back_dac() {
  uint8_t dac[768] = {};
  BiosRegs r{};
  r.ax = 0x1017;
  r.bx = 0;
  r.cx = 256;
  r.buffer = dac;
  video_bios(r);
  for (int i = 0; i < 768; ++i) dac_palette[i] = uint8_t(dac[i] << 2);
  std::memcpy(saved_palette, dac_palette, sizeof saved_palette);
}

// Without a DAC the colours are in the 16 palette registers: the next run
// reads them back one by one, so that the palette keys, Alt F10 and the
// writers start from the colours on the screen.
void read_back_registers() {
  for (int i = 0; i < 16; ++i) {
    BiosRegs r{};
    r.ax = 0x1007;
    r.bx = uint16_t(i);
    video_bios(r);
    ega_palette[i] = uint8_t(r.bx >> 8);
  }
  std::memcpy(saved_ega_palette, ega_palette, sizeof saved_ega_palette);
}

// The 64 KB banks of the display memory, as a power of two (at least one).
uint16_t memory_banks() {
  uint16_t p = 1;
  while (p <= config_block.video_memory_64k / 2) p = uint16_t(p * 2);
  return p;
}

// The most bytes of display lines a mode can claim: a planar 16-colour mode
// counts the lines of one plane (a quarter of the memory, and at least the
// 64 KB the window shows of each); a 256-colour mode of four planes counts
// its quarter lines four times over, as its virtual rows are computed;
// every other mode counts the whole memory.
uint32_t line_memory(const ImageDesc& d) {
  const uint32_t memory = uint32_t(std::max<uint16_t>(config_block.video_memory_64k, 4)) * 65536u;
  if (d.plane_count != 4) return memory;
  return d.mode_kind == 0 ? std::max<uint32_t>(memory / 4, 65536u) : 4 * memory;
}

// A record the program can work on: its descriptor describes a mode that
// some mode entry could have produced and that the display code can drive,
// and the picture's rows fit the buffers that read them back (the scratch
// buffer holds one row). A damaged or foreign file fails here as a short
// one does, instead of overrunning a buffer later.
bool record_fits(const uint8_t* rec) {
  ImageDesc d;
  std::memcpy(&d, rec, sizeof d);
  const int kind = d.mode_kind;
  // Bits and bytes a pixel of each kind: 16 colours in planes (1 bit) or
  // packed (4 bits), 256 colours, 15-, 16-, 24- and 32-bit colour.
  static constexpr uint8_t kBits[6] = {1, 8, 15, 16, 24, 32}, kBytes[6] = {1, 1, 2, 2, 3, 4};
  if (kind > 5 || d.pixel_bytes != kBytes[kind]) return false;
  if (d.plane_count != 1 && d.plane_count != 4) return false;
  // Hi-colour modes have one plane.
  if (kind >= 2 && d.plane_count != 1) return false;
  if (d.pixel_bits != kBits[kind] && !(kind == 0 && d.plane_count == 1 && d.pixel_bits == 4)) return false;
  if (d.screen_width < 8 || d.screen_height < 1 || d.bytes_per_line < 1) return false;
  // A line of display memory holds the visible line: 8 pixels a byte in
  // planar modes, 2 in packed 16-colour modes, pixel_bytes a pixel otherwise.
  const uint32_t line_pixels = kind == 0 ? uint32_t(d.bytes_per_line) * (d.plane_count == 4 ? 8 : 2)
                                         : uint32_t(d.bytes_per_line) * d.plane_count / d.pixel_bytes;
  if (line_pixels < d.screen_width) return false;
  if (d.shown_width > d.screen_width || d.shown_height > d.screen_height) return false;
  if (uint32_t(d.shown_width) * d.pixel_bytes > uint32_t(kScratchSize)) return false;
  if (d.virtual_rows < 1 || d.shown_virtual_rows > d.virtual_rows) return false;
  // The rows fit the display memory.
  if (uint32_t(d.virtual_rows) * d.bytes_per_line > line_memory(d)) return false;
  if (d.bank_step < 1 || d.bank_step > 64 || d.memory_units < 1) return false;
  if (get16(rec + kColourCount) > 256) return false;
  if (get16(rec + kIndex256) >= 50 || get16(rec + kIndex16) >= 10) return false;
  return rec[kChipset] < kChipsetCount;
}

// The picture's name as the record holds it (at most 49 characters), into
// `name` (kFilespecField bytes).
const char* named_picture(const uint8_t* rec, char* name) {
  std::snprintf(name, kFilespecField, "%.*s", kFilespecField - 1, reinterpret_cast<const char*>(rec + kFilespec));
  return name;
}

void derive_state(const uint8_t* rec) {
  std::memcpy(desc, rec, sizeof(ImageDesc));
  state.use_256 = desc->mode_kind;
  state.colour_count = int16_t(get16(rec + kColourCount));
  set_text_colour_word(get16(rec + kTextColour));
  state.text_background = 0;
  state.mode256_index = int16_t(get16(rec + kIndex256));
  state.mode16_index = int16_t(get16(rec + kIndex16));
  state.chipset_id = rec[kChipset];
  state.bank_count = rec[kBankCount];
  state.bank_param_a = rec[kBankA];
  state.bank_param_b = rec[kBankB];
  state.bank_state = get16(rec + kBankState);
  state.screen_height = int16_t(desc->screen_height);
  state.screen_width = int16_t(desc->screen_width);
  state.bytes_per_line = int16_t(desc->bytes_per_line);
  state.virtual_rows = int16_t(desc->virtual_rows);
  state.shown_virtual_rows = int16_t(desc->shown_virtual_rows);
  state.image_height = state.shown_height = int16_t(desc->shown_height);
  state.image_width = state.shown_width = int16_t(desc->shown_width);
  state.bank_step = desc->bank_step;
  // A hi-colour mode's record says 15 (bank switching always on): the banks
  // themselves are those of the display memory, a power of two, as when
  // the mode was chosen. Bank numbers are masked with the count less one.
  const uint16_t units = desc->mode_kind >= 2 ? memory_banks() : desc->memory_units;
  state.memory_units = int16_t(units);
  display.memory_units = uint8_t(units);
  state.pixel_bytes = desc->pixel_bytes;
  state.has_dac = desc->has_dac;
  // Byte 14 is never written, so a resume clears the Trident quirk flag.
  state.trident_quirk = desc->reserved14;
  if (!state.opt_x_margin) state.margin_x = desc->margin_x;
  if (!state.opt_y_margin) state.margin_y = desc->margin_y;
  std::snprintf(state.resume_name, sizeof state.resume_name, "%.*s", kFilespecField - 1,
                reinterpret_cast<const char*>(rec + kFilespec));
  // The display bookkeeping that set_video_mode would have left for this
  // mode: text boxes and the writers read the screen by these.
  display.packed_16 = (desc->mode_kind == 0 && desc->plane_count == 1) ? 1 : 0;
  display.temp_16_colour = 0;
  display.linear_memory = (state.use_256 || display.packed_16) ? 1 : 0;
  display.plane_access = 0;
  state.char_height = 16;
  if (state.use_256 && state.mode256_index == 0) {
    state.char_height = bios_char_height();
    display.text_font = bios_vector(0x43);
  }
}
}  // namespace

void write_resume_file() {
  const int16_t h = open_file(kResumeName, 1);
  if (!h) return;
  assemble_record(state.scratch_buffer);
  const int32_t written = write_file(h, state.scratch_buffer, kResumeSize);
  close_file(h);
  if (written != kResumeSize) {
    delete_file(kResumeName);
    return;
  }
  note_resume_record(kResumeName, reinterpret_cast<const char*>(state.scratch_buffer + kFilespec));
}

int16_t read_resume_file() {
  const int16_t h = open_file(kResumeName, 0);
  if (!h) return -1;
  read_back_dac();
  state.resumed = 1;
  ++state.opt_mode_lock;
  state.video_segment = kVideoWindow;
  display.text_font = kBuiltinFont;
  const int32_t got = read_file(h, state.scratch_buffer, kResumeSize);
  // A record whose picture name no longer leads to the file it was made
  // from is refused as a damaged one: the viewer's commands (delete, convert)
  // would otherwise act on another file.
  char named[kFilespecField];
  if (got != kResumeSize || !record_fits(state.scratch_buffer) ||
      !resume_record_holds(kResumeName, named_picture(state.scratch_buffer, named))) {
    close_file(h);
    return -3;
  }
  derive_state(state.scratch_buffer);
  if (!state.has_dac) read_back_registers();
  close_file(h);
  state.graphics_active = 1;
  display.selected_bank = 99;  // no bank: the first selection programs the chip
  return 3;
}
