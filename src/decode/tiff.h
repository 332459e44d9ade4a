// The TIFF decoder: the first image of a file in either byte order, 1 to 8
// bits with a colour map or a grey ramp, and 24-bit RGB, in strips stored
// uncompressed, PackBits-compressed or LZW-compressed.
#pragma once
#include <cstdint>

struct RowSource;

// The decoder contract of decoder.h.
int16_t decode_tiff(int16_t phase, uint16_t video_segment, int16_t to_memory);

// The strip reader behind read_row for source type 12: the next row of the
// picture into source.row, one byte per pixel for indexed pictures (packed
// pixels spread) or the file's bytes per pixel. Result: the bytes delivered,
// 0 when no rows are left, -1 when the file delivered nothing.
int16_t read_tiff_strip_row(RowSource* source);

// The message shown for CCITT compression, and the result that goes with it
// (the viewing flow adds no message of its own).
constexpr int16_t kCcittRefused = -10;
