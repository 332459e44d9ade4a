// The Targa writer: true colour of 16 bits (five a component) or 24 bits,
// uncompressed or run-length encoded, whatever the display shows: palette
// pictures are expanded through the palette.
#pragma once
#include <cstdint>

// The viewer's T key. Always 0: a failure has shown its message.
int16_t write_targa(char* base_path, int16_t interlace, int16_t variant);

// One row of `count` pixels of `pixel_bytes` bytes as packets into `out`:
// runs of equal pixels as 80h + (n - 1) then the pixel, other pixels in raw
// packets of n - 1 then the n pixels; n is 1 to 128 and no packet crosses
// the row's end. A raw packet stops before a pixel equal to the one it took
// last. Returns the bytes written (at most count x (pixel_bytes + 1)).
uint32_t encode_targa_row(const uint8_t* pixels, uint16_t count, uint16_t pixel_bytes, uint8_t* out);
