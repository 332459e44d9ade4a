// Adapter detection, mode-choice state and mode setting.
#pragma once
#include <cstdint>

#include "display/config.h"

// State of the mode choice and the display bookkeeping (16-bit, 0 at start).
struct DisplayState {
  int16_t hicolour_available;
  int16_t tall_256_modes;
  int16_t max256_height, max16_height;
  int16_t temp_16_colour;
  int16_t packed_16;
  int16_t hicolour_kind;
  uint16_t colour_order;
  int16_t linear_memory;
  uint32_t text_font;  // far pointer (segment << 16 | offset); kBuiltinFont for the program's own
  int16_t ai_open;
  int16_t current_bank, selected_bank;
  int16_t plane_access;
  int16_t odd_bank_window;  // the second 64 KB window at B000 (TRI88BR)
  uint16_t memory_units;
};
extern DisplayState display;

constexpr uint32_t kBuiltinFont = 0;

void reset_display_state();
int16_t detect_adapter();
void init_mode_state();
int16_t set_video_mode(uint16_t ax, uint16_t bx, uint16_t cx, uint16_t dx);

constexpr const char* kNeedEgaMessage =
    "You need an EGA with 128K or more video memory to run this program";
