// The Targa decoder: colour-mapped, 15/16/24/32-bit and grey pictures, raw
// or run-length packed, in any of the four row and column directions.
#pragma once
#include <cstdint>

#include "state/state.h"

// The decoder contract of decoder.h.
int16_t decode_targa(int16_t phase, uint16_t video_segment, int16_t to_memory);
