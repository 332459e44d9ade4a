// The start of a picture's pixel phase on the screen.
#pragma once
#include <cstdint>

// Called by each decoder before its first row: the palette is noted for Alt
// F10 and loaded, a picture taller than the screen clears the area first,
// and the file name line is drawn. Nothing when decoding into memory.
void begin_display(int16_t to_memory);
