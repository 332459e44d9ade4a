// The PCX decoder: 1 to 8 bits per pixel in one or more planes with the
// header's 16 colours or the 256-colour palette at the end of the file, and
// 24-bit pictures in three 8-bit planes (a fourth plane, alpha, is passed
// over).
#pragma once
#include <cstdint>

#include "state/state.h"

// The decoder contract of decoder.h.
int16_t decode_pcx(int16_t phase, uint16_t video_segment, int16_t to_memory);
