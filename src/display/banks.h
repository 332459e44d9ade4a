// Super VGA bank switching and the display start address.
#pragma once
#include <cstdint>

constexpr uint16_t kSecondWindow = 0xB000;  // odd banks of the two-window chip
constexpr int16_t kNoBank = 99;             // selected_bank after a mode set: none yet

// Programs the chip so that the window shows display.current_bank (masked to
// the mode's memory); nothing when the bank is already shown, when the
// picture needs one bank only or when rows go to a memory image.
void select_bank();
// The next 64 KB: of the memory image (segment + 0x1000) while decoding into
// memory, else of display memory (the bank after current_bank).
void next_bank(uint16_t& segment);
// select_bank, then the segment where the bank is reached.
uint16_t select_bank_for_write();
uint16_t select_bank_for_read();
// 0xA000, or 0xB000 for an odd bank on the chip with the second window.
uint16_t window_segment();
// `offset` in the units the CRT controller counts; the bits above 16 go to
// the chip's own start-address register.
void set_display_start(uint32_t offset);
