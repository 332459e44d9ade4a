// The Dr. Halo CUT decoder: one byte per pixel in run-length coded rows, the
// colours from the palette file of the same name with the extension PAL.
#pragma once
#include <cstdint>

// The decoder contract of decoder.h.
int16_t decode_cut(int16_t phase, uint16_t video_segment, int16_t to_memory);

// The palette file's layout: a 40-byte header, then 6-byte entries in
// 512-byte blocks that no entry straddles.
constexpr int kPalHeaderSize = 40;
constexpr int kPalBlockSize = 512;
