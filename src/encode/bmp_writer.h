// The BMP writer: Windows 3.0 bitmaps of 8 or 4 bits per pixel, plain or
// run-length encoded (RLE8, RLE4).
#pragma once
#include <cstdint>

int16_t write_bmp(char* base_path, int16_t, int16_t);

// One row's run records into `out`: the units (pixels for RLE8, bytes of two
// pixels for RLE4) are split into repeats and literals of at most 254 (RLE8)
// or 127 (RLE4) units; every row ends with 0 0. Returns the bytes written
// (at most 2 * units + 4).
uint16_t encode_bmp_rle_row(const uint8_t* units, uint16_t count, bool rle4, uint8_t* out);
