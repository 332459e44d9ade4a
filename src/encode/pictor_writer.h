// The Pictor / PC Paint writer: a 17-byte header, the palette, and blocks
// of raw data packed with a run marker chosen for each block.
#pragma once
#include <cstdint>

int16_t write_pictor(char* base_path, int16_t, int16_t);

// The run marker of a block: the first byte value that does not occur in
// it, else the least frequent one (the lowest on a tie).
uint8_t pictor_marker(const uint8_t* block, uint16_t n);
// Packs n raw bytes with `marker`: runs of more than 2, and every marker
// byte, as marker, count (one byte, or 0 and 16 bits from 256 on), value.
// Returns the packed length.
uint16_t pack_pictor_block(const uint8_t* block, uint16_t n, uint8_t marker, uint8_t* out);
