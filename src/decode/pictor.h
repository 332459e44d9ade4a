// The Pictor / PC Paint decoder (PIC files): planar EGA pictures drawn plane
// by plane, packed 4-bit and 8-bit pictures in run-length coded blocks, and
// two raw 256-colour layouts that share the extension.
#pragma once
#include <cstdint>

// The decoder contract of decoder.h.
int16_t decode_pictor(int16_t phase, uint16_t video_segment, int16_t to_memory);

// Delivers `count` unpacked bytes from the blocks, reading block headers as
// needed; stores the first `keep` of them in `buffer` and passes over the
// rest. Returns the bytes delivered: fewer than `count` when the file ends.
uint32_t read_pictor_bytes(uint8_t* buffer, uint32_t count, uint32_t keep);
