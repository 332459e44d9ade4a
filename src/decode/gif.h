// The GIF decoder (also FRA files): 87a and 89a, several images, local colour
// maps, interlacing, the graphic control, plain text and comment extensions.
#pragma once
#include <cstdint>

// The decoder contract of decoder.h.
int16_t decode_gif(int16_t phase, uint16_t video_segment, int16_t to_memory);

// The slideshow's key check ends a wait the way the decoder's own delay
// does: the user-input flag of the last graphic control block is used up.
void clear_gif_user_input();

// Text in graphics modes with the current font: 8 pixels per character at
// pixel (x, y), `colour` on the text background. Installed as draw_text's
// graphics renderer by install_gif_text_renderer().
void draw_text_graphics(int x, int y, uint8_t colour, const char* text);
void install_gif_text_renderer();

// The comment store: all comment blocks of the file end to end, at most
// 4000 bytes with the terminating zero (work_buffers.aux).
constexpr int kCommentStoreSize = 4000;
