#include "display/picture_start.h"

#include <cstring>

#include "display/messages.h"
#include "display/palette.h"
#include "display/row_output.h"
#include "platform/platform.h"
#include "state/results.h"
#include "state/state.h"

void begin_display(int16_t to_memory) {
  if (to_memory) return;
  note_picture(state.filespec);
  std::memcpy(saved_palette, dac_palette, sizeof saved_palette);
  std::memcpy(saved_ega_palette, ega_palette, sizeof saved_ega_palette);
  if (state.palette_wanted) load_palette();
  if (state.image_width < state.screen_width && state.image_height > state.screen_height)
    clear_area(uint16_t(state.screen_width), uint16_t(state.image_height), kVideoWindow);
  if (!state.opt_no_name) show_file_name(base_name(state.filespec));
}
