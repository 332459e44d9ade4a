// The TIFF writer: an uncompressed little-endian file with one strip, in
// 4-bit or 8-bit palette colour or in 24-bit RGB.
#pragma once
#include <cstdint>

int16_t write_tiff(char* base_path, int16_t, int16_t);

enum TiffKind : int16_t { kTiff16 = 0, kTiff256 = 1, kTiff24 = 2 };

constexpr uint16_t kTiffHeaderBytes = 134;

// The header, the IFD and the colour map (or the three sample sizes) of a
// file of `kind`, `width` x `rows` pixels, colours from dac_palette. `out`
// holds 134 + 6 x 256 bytes. Returns the length, which is also the offset
// of the pixel data.
uint16_t build_tiff_header(uint8_t* out, TiffKind kind, uint16_t width, uint16_t rows);
