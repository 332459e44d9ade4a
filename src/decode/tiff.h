// The TIFF decoder: the first image of a file in either byte order, 1 to 8
// bits with a colour map or a grey ramp, and 24-bit RGB, in strips stored
// uncompressed, PackBits-compressed or LZW-compressed.
#pragma once
#include <cstdint>

struct RowSource;

// The decoder contract of decoder.h.
int16_t decode_tiff(int16_t phase, uint16_t video_segment, int16_t to_memory);

// The message shown for CCITT compression, and the result that goes with it
// (the viewing flow adds no message of its own).
constexpr int16_t kCcittRefused = -10;
