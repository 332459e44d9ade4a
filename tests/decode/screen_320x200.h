// Mode 13h set up as the decoders' tests draw on it: 320 x 200 in 256
// colours, one byte a pixel, with an identity remap (remap_table and
// remap_saved), so that a picture's indexes are the screen's bytes.
#pragma once
#include <gtest/gtest.h>

#include "state/state.h"
#include "display/display.h"
#include "display/mode_choice.h"
#include "display/palette.h"

inline void set_screen_320x200() {
  state.use_256 = 1;
  ASSERT_EQ(set_video_mode(0x13, 0, 0, 0), 0);
  state.screen_width = 320;
  state.screen_height = 200;
  state.bytes_per_line = 320;
  state.virtual_rows = 200;
  state.pixel_bytes = 1;
  for (int i = 0; i < 256; ++i) remap_table[i] = remap_saved[i] = uint8_t(i);
}

// The screen above with the whole of it given to the picture and no file
// name line, as a decoder's pixel phase is tested on it.
inline void set_picture_screen_320x200() {
  set_screen_320x200();
  state.opt_no_name = 1;
  state.shown_width = 320;
  state.shown_height = 200;
}
