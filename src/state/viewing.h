// What the viewing flow shares with the rooms it calls: the stages of
// view_file, the flags of a view in progress, the command loop's results,
// and the flow's two calls handed down to the menu, the slideshow and the
// GIF decoder's wait between images.
#pragma once
#include <cstdint>

enum ViewStage : int16_t {
  kStageShow = 0,     // decode and show on the screen
  kStagePreload = 1,  // decode into a memory block, do not show
  kStageShowPreloaded = 2,
  kStageHeader = 3,  // read the header and choose the mode only
  kStageUp = 4,      // show again in the next mode up
  kStageDown = 5,    // show again in the next mode down
};

// Flags of the viewing flow that the viewer and the decoders share.
struct ViewFlags {
  int16_t writer_ran;          // a writer ran since the last view_file
  int16_t expand_in_progress;  // the viewer's Targa expansion is running
  int16_t targa_rle;           // the Targa decoder found run-length packets
  int16_t expand_written;      // the Targa expansion wrote its copy
  int16_t dac_palette_marked;  // the palette of this picture is a DAC palette
  // Pixel phases in progress: a multi-image GIF under /W runs the viewer
  // between its images while its reader, LZW buffer and file are in use.
  int16_t decoding;
};
extern ViewFlags view_flags;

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

// The flow's own calls, installed by the program's entry before any run mode
// starts (and by a test or harness that drives the rooms below it alone).
struct ViewingCalls {
  int16_t (*view_file)(const char* name, int16_t stage, int16_t mode_no);
  int16_t (*viewer_commands)(const char* name, int16_t picture_width);
};
extern ViewingCalls viewing_calls;
