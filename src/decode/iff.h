// The IFF decoder (LBM and IFF files): interleaved bit-plane pictures (form
// type ILBM) and chunky pictures of one byte per pixel (form type PBM),
// uncompressed or ByteRun1-compressed.
#pragma once
#include <cstdint>

// The decoder contract of decoder.h.
int16_t decode_iff(int16_t phase, uint16_t video_segment, int16_t to_memory);

// Clears 8 x plane_bytes bytes of `out`; for plane k and each of its bytes,
// every set bit (most significant first) sets bit k of the matching pixel.
// `planes_buffer` holds the plane lines one after the other.
void planes_to_pixels(const uint8_t* planes_buffer, uint8_t* out, int planes, int plane_bytes);

// Bytes after the 40-byte header searched for the colour map and the pixel data.
constexpr int kIffScanBytes = 10000;
