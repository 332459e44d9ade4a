// The PCX writer: version 5, run-length encoded, 256 colours in one plane,
// 16 colours in four planes, or true colour in three.
#pragma once
#include <cstdint>

// The viewer's Z key: 16 colours on 16-colour screens, 256 colours or (when
// asked for) true colour on 256-colour screens, true colour on hi-colour
// screens. Always 0: a failure has shown its message.
int16_t write_pcx(char* base_path, int16_t interlace, int16_t variant);

// Option /S: the screen of a resumed picture under `path`, exactly as
// typed, without any question or message. 0 or a negative result.
int16_t write_pcx_resumed(char* path);

// Encodes `planes` planes of `bytes_per_plane` bytes each, every plane by
// itself: runs of 2 to 63 as C0h + length then the byte, a single byte of
// C0h or more as C1h then the byte. Returns the encoded length (at most
// twice the input).
uint32_t encode_pcx_planes(const uint8_t* source, uint8_t* dest, uint16_t bytes_per_plane,
                           uint16_t planes);
