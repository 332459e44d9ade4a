// Choosing the video mode for a picture, applying a mode record to the
// program's state and descriptor, and the menu's policy and class operations.
#pragma once
#include <cstdint>

#include "display/config.h"

// The decoders' per-picture flag: 1 when the picture file supplies its own
// colours (set by each header phase, cleared by view_file before it).
extern int16_t has_palette;

// Picks the mode record for the picture whose size the header phase has set.
// mode_no 1-20 names a table entry (slide files); anything else leaves the
// choice to the resolution policy. Sets state.mode_entry when stage < 4.
// Returns 0, or kNotSupported when no usable entry exists for the picture's
// colour class (mode_entry is then null).
int16_t choose_mode(int mode_no, int stage);

// Moves mode_entry to the next (up) or previous entry of its table when that
// entry is in use, and applies it. Returns whether it moved.
bool step_mode(bool up);

// Copies a mode record into the state and the descriptor. Returns 0, or
// kNotSupported (nothing changed) for a null record or one that cannot be
// shown: empty, no height, no bytes per line, or an unknown mode kind.
int16_t apply_mode_entry(const ModeEntry* e);

// For a true-colour picture without a palette: sets the richest fitting
// hi-colour mode and clears its display memory. Returns the display's bytes
// per pixel, 1 when no hi-colour mode was chosen. While decoding into memory
// it only chooses: the state and descriptor take the mode's geometry (the
// descriptor its centred margins, the state's margins stay 0), and the mode
// is set when the block is shown. Choosing again gives the same mode.
int16_t choose_hicolour_mode();

// Clears display banks 15 down to 1 after a hi-colour mode set (kinds 2 to
// 5 start from black) and leaves no bank selected.
void clear_hicolour_memory();

// Undoes the automatic policy's switch to 16 colours for one picture.
void restore_256_flag();

// The file menu's operations (F4 to F7, Alt F7).
void toggle_colour_class();
void step_index(bool up);
void cycle_resolution_policy();
void set_mode_lock_class(int n);

// The entry that the locked policy's index names in the 30 contiguous
// entries; indexes 30 and up (/M 31 to 50) name modes_256 entry index mod 10.
ModeEntry* locked_entry(int index);
