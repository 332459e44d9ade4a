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
  // Bank switching's one-time values (banks.cpp): the ATI extended register
  // port has been read into state.bank_state; the EVBIOS bank routine's far
  // address (segment << 16 | offset) has been fetched.
  int16_t bank_state_read;
  int16_t evbios_fetched;
  uint32_t evbios_routine;
  // set_mode.cpp: the DOS block holding the 8514/A interface's task state
  // while the adapter is open (0 when none).
  uint16_t ai_task_segment;
};
extern DisplayState display;

constexpr uint32_t kBuiltinFont = 0;

void reset_display_state();
int16_t detect_adapter();
void init_mode_state();
int16_t set_video_mode(uint16_t ax, uint16_t bx, uint16_t cx, uint16_t dx);
// The 8514/A through its adapter interface: open in adapter mode `mode`
// (0, or -8 when the interface is absent or refuses), and close (the file
// menu closes an adapter still open after a picture).
int16_t open_8514(uint8_t mode);
void close_8514();

constexpr const char* kNeedEgaMessage =
    "You need an EGA with 128K or more video memory to run this program";
