// Viewing one file: the single-file run mode, view_file with its stages,
// the start of the display and the file name line.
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

constexpr uint16_t kLzwBufferSize = 16500;
constexpr uint16_t kDecodeBufferMax = 32767;

int16_t view_single(const char* spec);
int16_t view_file(const char* name, int16_t stage, int16_t mode_no);
void begin_display(int16_t to_memory);
void show_file_name(const char* name);
