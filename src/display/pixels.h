// Pixel layouts of rows and display modes, and the in-place conversion of a
// row from one layout to another.
#pragma once
#include <cstdint>

// The layout of a row; the values are the mode kinds of the video modes, so
// a mode's kind can be passed as a format.
enum PixelFormat : int16_t {
  kIndex16 = 0,   // one byte per pixel, palette index 0..15
  kIndex256 = 1,  // one byte per pixel, palette index 0..255
  kRgb15 = 2,     // little-endian word: red bits 10-14, green 5-9, blue 0-4
  kRgb16 = 3,     // little-endian word: red bits 11-15, green 5-10, blue 0-4
  kRgb24 = 4,     // three component bytes in the order the call names
  kRgb32 = 5,     // three component bytes in that order, then a zero byte
};

// Bytes one pixel takes in a format (0 for a code that names none).
int pixel_format_bytes(int16_t format);

// Converts `count` pixels of `buffer` in place from `source_format` to
// `dest_format` and returns the converted row's byte count (up to 4 x 32767:
// a 32-bit result); 1 (the buffer
// unchanged) for a combination it does not convert. `option` nonzero: a 24-
// or 32-bit source holds red first (else blue first); `red_first` nonzero asks
// for red first in a 24- or 32-bit result. Index formats take their colours
// from dac_palette. `buffer` must have room for `count` pixels of the larger
// of the two formats.
int32_t convert_pixels(uint8_t* buffer, int16_t dest_format, int16_t source_format, uint16_t count,
                       int16_t option, int16_t red_first);

// Exchanges the first and third byte of `count` pixels `step` bytes apart.
void swap_red_blue(uint8_t* buffer, int16_t step, uint16_t count);

// The index in the 6 x 6 x 6 colour cube (0..215) of an 8-bit colour.
uint8_t cube_index(uint8_t r, uint8_t g, uint8_t b);
