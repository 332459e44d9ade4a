// The Targa decoder: colour-mapped, 15/16/24/32-bit and grey pictures, raw
// or run-length packed, in any of the four row and column directions.
#pragma once
#include <cstdint>

#include "state/state.h"

// The decoder contract of decoder.h.
int16_t decode_targa(int16_t phase, uint16_t video_segment, int16_t to_memory);

// The row reader of source type 7: the next row in file order, each pixel
// stored at its place (right-to-left rows are mirrored into place). Run
// packets carry on from one row into the next. -1 when a raw file's block
// read delivers nothing.
int16_t read_targa_row(RowSource* source);

// A packed file whose bytes are all taken, with no repeated pixel still
// running: the rows after it would be zeros read past the end.
bool targa_data_ended();
