// The commands while a picture is on the screen.
#pragma once
#include <cstdint>

// What the command loop returns.
enum ViewerResult : int16_t {
  kViewerEnter = 13,
  kViewerEscape = 27,
  kViewerPrevious = 28,  // Alt Enter
  kViewerAnimationStopped = 10,
  kViewerSlideshow = 2,
};

struct ViewerState {
  int16_t viewer_deleted;  // the viewer deleted the current file
  int16_t menu_file_count;  // the menu's file count, lowered by a deletion
};
extern ViewerState viewer_state;

int16_t viewer_commands(const char* name, int16_t picture_width);
