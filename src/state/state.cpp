#include "state/state.h"

#include <cstring>

ProgramState state;
ImageDesc image_desc;
ImageDesc* desc = &image_desc;
RowSource row_source_record;
RowSource* row_source = &row_source_record;

uint8_t pic_palette[768];
uint8_t saved_palette[768];
uint8_t dac_palette[768];
uint8_t remap_table[256];
uint8_t remap_saved[256];
uint8_t ega_palette[256];
uint8_t saved_ega_palette[16];

void reset_program_state() {
  std::memset(&state, 0, sizeof state);
  std::memset(&image_desc, 0, sizeof image_desc);
  std::memset(&row_source_record, 0, sizeof row_source_record);
  std::memset(pic_palette, 0, sizeof pic_palette);
  std::memset(saved_palette, 0, sizeof saved_palette);
  std::memset(dac_palette, 0, sizeof dac_palette);
  std::memset(remap_table, 0, sizeof remap_table);
  std::memset(remap_saved, 0, sizeof remap_saved);
  std::memset(ega_palette, 0, sizeof ega_palette);
  std::memset(saved_ega_palette, 0, sizeof saved_ega_palette);
  desc = &image_desc;
  row_source = &row_source_record;
  state.check_adapter = 1;
  state.bank_param_a = 1;
  state.bank_param_b = 0;
  state.row_capacity = kScratchSize;
}
