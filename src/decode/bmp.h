// The BMP decoder: OS/2 (12-byte) and Windows 3.0 (40-byte) headers, 1, 2, 4
// and 8-bit indexed bitmaps, uncompressed or RLE8/RLE4, and 16, 24 and 32-bit
// bitmaps through the row source: a hi-colour mode where the display has
// one, else the colour reduction, as for the other true-colour pictures.
#pragma once
#include <cstdint>

// The decoder contract of decoder.h.
int16_t decode_bmp(int16_t phase, uint16_t video_segment, int16_t to_memory);

// Spreads `byte_count` packed bytes at `buffer` to one byte per pixel in
// place, from the end backwards; with p = 2 the high nibble comes first, with
// p = 8 the most significant bit (p = 4: the top two bits). p = 1 leaves the
// row alone. `buffer` must hold byte_count x p bytes.
void spread_bmp_row(uint8_t* buffer, int16_t p, uint16_t byte_count);

// Decodes and draws a whole RLE8 (p = 1) or RLE4 (p = 2) bitmap from the
// buffered reader; 0 at the end of the bitmap (or of the data), 27 when
// stopped, kNotValid when a row runs past the picture's width.
int16_t expand_bmp_rle(uint8_t* buffer, int16_t p, uint16_t video_segment);
