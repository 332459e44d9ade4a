// Plane lines of planar picture files (one bit per pixel, bit 7 leftmost) to
// the display's bit planes or to a one-byte-per-pixel memory image. Shared by
// the decoders whose files store their pictures plane by plane.
#pragma once
#include <cstdint>

// Where a picture's plane lines go, fixed for one pixel phase.
struct PlaneTarget {
  uint16_t video_segment;  // the memory image's block while decoding into memory
  int16_t to_memory;
};

// The longest plane line taken: a line of 32767 pixels.
constexpr uint32_t kMaxPlaneLine = 4096;

// Prepares the target: on the display, plane writing (write mode 0, all
// bits) and bank 0; in memory, the image cleared.
void begin_plane_lines(PlaneTarget& t, uint16_t video_segment, int16_t to_memory);

// Puts `bytes` bytes (at most kMaxPlaneLine) of plane `plane` for picture
// row `row` (0 at the top). On the display the line lands at the picture's
// margins, clipped to the display line; with twice size each bit is drawn
// twice, on two lines. In memory the set bits OR `1 << plane` into the row's
// bytes, clipped to the shown width. Planes above 3 reach no display plane
// and are passed over. False when the row is not drawn: below the rows that
// can be drawn, or cut off at the end of display memory.
bool put_plane_line(PlaneTarget& t, int plane, uint32_t row, const uint8_t* line, uint32_t bytes);

// Writing ends: all four planes enabled again, normal plane access.
void end_plane_lines(PlaneTarget& t);
