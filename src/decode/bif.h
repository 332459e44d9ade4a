// The BIF decoder: raw 8-bit grey pictures, 640 x 480 in two interlaced
// fields or 320 x 240 row by row.
#pragma once
#include <cstdint>

// The decoder contract of decoder.h.
int16_t decode_bif(int16_t phase, uint16_t video_segment, int16_t to_memory);
