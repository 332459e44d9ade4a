// The ColoRIX / EGA Paint writer: the whole screen, uncompressed.
#pragma once
#include <cstdint>

int16_t write_colorix(char* base_path, int16_t, int16_t);

// The screen size written and the extension ("SC" and a letter) for a
// screen of `height` lines and `width` columns.
struct ColorixSize {
  uint16_t width, height;
  char extension[4];
};
ColorixSize colorix_size(bool colours_256, int16_t width, int16_t height);
