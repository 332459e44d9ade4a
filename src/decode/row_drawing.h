// The display side of the decoders that read through the row source (PCX,
// Targa, TIFF strips): a true-colour picture gets a hi-colour mode when the
// display offers one that fits, otherwise it is reduced to the 256 (or 16)
// colours of the palette mode; each row read is then brought into the
// display's layout and drawn.
#pragma once
#include <cstdint>

// How rows reach the display, set by start_row_drawing.
struct RowDrawing {
  int16_t display_bytes;  // bytes per pixel of the display
  int16_t reducing;       // rows go through the colour reduction's inverse map
  int16_t red_first;      // the hi-colour mode holds red first
  int16_t remap;          // put_row's remap argument
  int16_t keeping;        // each row goes to the host as read (keep_true_colour_row)
};
extern RowDrawing row_drawing;

// Called once in the pixel phase after begin_display, with the row source
// filled in and its file positioned at the pixel data. `true_colour`: the
// rows hold colours, not palette indexes. For a true-colour picture it calls
// choose_hicolour_mode and, when that set none, reduces the picture's colours
// (reading it once through the row source), loads the reduced palette
// unless `to_memory`, and sets the source to start again. Leaves
// row_source->restart set and rows_left at image_height.
void start_row_drawing(int16_t true_colour, int16_t to_memory);

// Brings the row just read (`bytes`, read_row's result) into the display's
// layout and draws it at screen row `y` (margin_y is added); returns
// put_row's result.
int16_t draw_source_row(uint16_t video_segment, int16_t y, int16_t to_memory, int32_t bytes);

// Frees the reduction's inverse map (every way out of a pixel phase).
void end_row_drawing();
