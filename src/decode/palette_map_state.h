// The palette mapping's state record on its own, for the colour reduction,
// which leaves the palette it builds in prepared_palette and is itself
// called by the palette mapping.
#pragma once
#include <cstdint>

// The palette mapping's own state. ega_registers are the bytes of
// ega_palette (state.h): 16 register values and the overscan register.
struct PaletteMapState {
  uint8_t prepared_palette[768];  // built here for the display
  int16_t palette_used;           // display palette entries in use
  int16_t cube_palette;           // the colour cube or the standard EGA palette was used
  uint8_t bright_colour;
  uint8_t dark_colour;
  // The GIF screen descriptor's background colour index; the GIF header
  // phase stores it, the background swap moves that colour to entry 0.
  uint8_t gif_background;
  // The entries of the last local colour map that merging could only give
  // the nearest of the screen's colours (nonzero = approximated); whether
  // any is; and whether a pixel of the picture drawn since the first call
  // used one, so that its screen holds a colour the file does not.
  uint8_t approximated[256];
  int16_t approximating;
  int16_t colours_approximated;
};
extern PaletteMapState palette_map;
