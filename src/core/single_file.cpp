#include "core/single_file.h"

#include <cstdio>
#include <cstring>

#include "core/view.h"
#include "core/viewer.h"
#include "platform/platform.h"
#include "state/results.h"
#include "state/state.h"

int16_t view_single(const char* spec) {
  if (!find_extension(spec)) {
    const size_t n = std::strlen(state.filespec);
    std::snprintf(state.filespec + n, kPathBuf - n, ".GIF");
  }
  const int16_t result = view_file(state.filespec, kStageShow, 0);
  if (state.opt_beep) print_char(7);
  if (state.resumed) {
    // /L: the descriptor describes the whole screen, for a later /S or /C.
    state.shown_virtual_rows = state.shown_height = state.virtual_rows = state.image_height =
        state.screen_height;
    state.shown_width = state.image_width = state.screen_width;
    desc->shown_virtual_rows = desc->shown_height = desc->virtual_rows =
        uint16_t(state.screen_height);
    desc->shown_width = uint16_t(state.screen_width);
    state.margin_x = state.margin_y = 0;
    desc->margin_x = desc->margin_y = 0;
  }
  if (state.opt_return || result < 0 || result == kEscape) return result;
  const int16_t r = viewer_commands(state.filespec, state.image_width);
  return r > 0 ? 0 : r;
}
