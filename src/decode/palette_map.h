// Preparing the display palette from a picture's colours: the remap table
// (picture index to display index), the EGA palette register values of
// 16-colour displays, the GIF background colour moved to entry 0, the text
// colours, and the merging of GIF local colour maps into the screen palette.
#pragma once
#include <cstdint>

#include "decode/palette_map_state.h"
#include "display/palette.h"  // nearest_colour


void reset_palette_map();

// kind of map_palette: the picture has no colours of its own, has them, or a
// GIF local colour map / a call that keeps the palette already on screen.
constexpr int16_t kNoColours = 0, kOwnColours = 1, kMergeColours = 2;

// With state.display_pending set, prepares the palette of a new picture from
// `count` RGB entries at `colours` (normally pic_palette, which receives the
// prepared palette); otherwise merges them into dac_palette. Fills
// remap_table and returns palette_used. On the first call `colours` must
// hold as many entries as the display takes (256 or 16), as pic_palette does.
int16_t map_palette(uint8_t* colours, int16_t count, int16_t kind);

// The EGA palette register value (rgbRGB) nearest to an RGB colour.
uint8_t nearest_ega(const uint8_t* rgb);

// out[i] = nearest_colour of colour i, for `count` colours.
void map_to_nearest(const uint8_t* colours, int count, const uint8_t* palette, int entries,
                    uint8_t* out);

// Exchanges palette entries a and b and relabels the remap table, so that the
// picture looks the same with its colour b in entry a.
void swap_palette_entries(uint8_t* palette, int a, int b);

// The entry most different from entry 0 (the text colour word), and sets
// bright_colour and dark_colour.
uint16_t pick_text_colour(const uint8_t* palette);

// Reduces `count` (> 16) colours to 16 for a 16-colour display, into
// prepared_palette and remap_table; returns the number of colours made.
int16_t reduce_palette(const uint8_t* colours, int16_t count);
