// The IFF writer: interleaved bit planes ("ILBM") or one byte per pixel
// ("PBM "), plain or packed with ByteRun1.
#pragma once
#include <cstdint>

int16_t write_lbm(char* base_path, int16_t, int16_t);

// ByteRun1: runs of 2 to 127 equal bytes as 1 - n then the byte, other bytes
// in literal packets of up to 127 with the header n - 1. Returns the packed
// length (at most 2 * count).
uint16_t compress_byterun1(const uint8_t* source, uint8_t* dest, uint16_t count);
