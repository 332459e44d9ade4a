// The Dr. Halo writer: a PAL palette file, then the CUT picture file.
#pragma once
#include <cstdint>

int16_t write_cut(char* base_path, int16_t, int16_t);

// The PAL file's bytes for `colours` entries of dac_palette, in 512-byte
// blocks; returns the length (512 for 16 colours, 2048 for 256).
uint16_t build_pal_file(uint8_t* out, uint16_t colours);
// One encoded line: the 16-bit count, then runs (80h + n, value), literal
// packets (n, n values) and the end byte 0. Pixels are masked first.
// Returns the line's length (at most 2 * count + 3).
uint16_t encode_cut_row(const uint8_t* pixels, uint8_t* line, uint16_t count, uint8_t mask);
