// True-colour rows drawn as they are decoded, without a second pass over the
// picture: BMPs with 16, 24 or 32 bits and LZW-compressed RGB TIFFs. A
// hi-colour mode takes them converted to its layout; on a palette display
// each pixel becomes its entry of the 6 x 6 x 6 colour cube (256 colours) or
// the nearest of the 16 palette colours.
#pragma once
#include <cstdint>

struct DirectRows {
  int16_t display_bytes;  // bytes per pixel of the display
  int16_t dest_kind;      // PixelFormat of the display
  int16_t red_first;      // the hi-colour mode holds red first
};
extern DirectRows direct_rows;

// Chooses a hi-colour mode when the display has one that fits; otherwise
// loads the colour cube as the palette (unless `to_memory`). Call once in the
// pixel phase after begin_display.
void start_direct_rows(int16_t to_memory);

// Converts `count` pixels of the row buffer from `source_kind` (red first
// when `source_red_first`) and draws them at picture row `y` (margin_y is
// added). `count` is cut to what the row buffer holds in either layout.
int16_t draw_direct_row(uint16_t video_segment, int16_t y, int16_t to_memory, uint16_t count,
                        int16_t source_kind, int16_t source_red_first);

// Hands `count` pixels of a true-colour row at `row` (in `source_kind`, red
// first when `source_red_first`), as the decoder delivered them, to a host
// that keeps the picture's own samples: row y of the picture, from column 0.
// The row is left as it is. Nothing when the host keeps no rows.
void keep_true_colour_row(int16_t y, const uint8_t* row, uint16_t count, int16_t source_kind,
                          int16_t source_red_first);
