// The MacPaint decoder: 576 x 720 black-and-white pictures in PackBits rows,
// with or without a MacBinary header in front.
#pragma once
#include <cstdint>

// The decoder contract of decoder.h.
int16_t decode_macpaint(int16_t phase, uint16_t video_segment, int16_t to_memory);

// Stores the 8 bits of `byte`, most significant first, as pixel bytes of
// value 0 or 1 at `position`; returns the position after them.
uint8_t* bits_to_pixels(uint8_t* position, uint8_t byte);

// Whether the first 128 bytes of a file are taken as a MacBinary header:
// byte 0 is 0, the name length (byte 1) is 1 to 63, bytes 74 and 82 are 0.
bool is_macbinary_header(const uint8_t* first128);
