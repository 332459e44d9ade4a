// The decoders' common contract: one decode(phase, video_segment, to_memory)
// per file type, the picture fields a header phase fills, the buffered byte
// reader most decoders read pixel data through, and the file wrappers.
#pragma once
#include <cstdint>

#include "state/results.h"

// The open picture file is work_buffers.picture_file (platform.h); the viewing
// flow opens it at offset 0 before the header phase.

// Phase 0 reads the header (the other two arguments are 0); any other phase
// writes the rows to `video_segment` (the display window or a memory block).
// Header phase: >= 0 success, or a negative ResultCode. Pixel phase: 0 drawn
// to the end, 27 stopped by the user, another positive value the last key
// pressed while drawing, or a negative ResultCode.
using DecodeFn = int16_t (*)(int16_t phase, uint16_t video_segment, int16_t to_memory);

// A bad LZW code or code size (shown as "Bad code in " for GIF files).
constexpr int16_t kBadCode = -9;

constexpr int kInfoTextSize = 81;

// What the header phase reports besides the sizes and the colour count kept
// in ProgramState (and palette_pending, display/palette.h). Reset by the
// viewing flow before every file.
struct PictureFields {
  int16_t planar_picture;   // the picture is drawn plane by plane
  int16_t mac_header;       // GIF: the header was found at offset 128
  int16_t palette_kind;     // what pic_palette holds (below)
  char info_text[kInfoTextSize];  // the file's one-line description
};
extern PictureFields picture;

// PictureFields.palette_kind: the palette holds the file's own 8-bit colours;
// the file's 6-bit values, kept as 4 times their value; or steps of grey
// for a grey picture whose pixel values are themselves its 8-bit grey levels.
constexpr int16_t kPaletteOwn = 0, kPaletteSixBit = 1, kPaletteGreyLevels = 2;

// A picture whose data ends before its last row is shown as far as it goes;
// the pixel phase notes where, the first time it finds the data exhausted.
// The viewing flow clears it before every file.
struct DataEnd {
  int16_t ended;  // nonzero: the data ended before the picture did
  int16_t rows;   // the picture rows read whole before that
};
extern DataEnd data_end;
// The data ended after `rows` whole rows (the first call for a picture counts).
void note_data_ended(int32_t rows);

// The pixels of a picture row handed to put_row: the shown width, or half of
// it under twice size (view_file has doubled shown_width for the screen, and
// put_row doubles the row itself).
int16_t shown_row_pixels();

// ---- Buffered reader ----------------------------------------------------------
struct ReadBuffer {
  uint8_t* read_buffer;      // provided by the viewing flow
  uint16_t read_buffer_size; // at most 32767
  uint8_t* read_pos;         // next unread byte
  int16_t read_count;        // bytes not yet taken, counting the one at read_pos
};
extern ReadBuffer reader;

// Reads up to read_buffer_size bytes from the file's current position into the
// buffer and returns the count (0 at the end of the file or on an error).
int16_t refill_read_buffer();

// The next byte, 0..255. When it was the last byte of the buffer the buffer is
// refilled at once; when that delivers nothing the byte comes back with bit 15
// set (negative): the last byte of the file. Afterwards every call returns
// kReadEnd and nothing outside the buffer is read.
constexpr int16_t kReadEnd = int16_t(0x8000);
inline int16_t read_byte() {
  if (reader.read_count <= 0) return kReadEnd;
  const uint8_t b = *reader.read_pos++;
  if (--reader.read_count == 0 && refill_read_buffer() == 0) return int16_t(0x8000 | b);
  return b;
}

// Takes up to `count` bytes straight from the buffer (refilling it as it runs
// dry) and returns how many were copied; fewer means the file ended.
uint16_t take_bytes(uint8_t* destination, uint16_t count);

// ---- File wrappers ------------------------------------------------------------------
int16_t file_read(void* buffer, uint16_t count, int16_t handle);   // bytes read, 0 on an error
int32_t file_seek(int16_t handle, int32_t offset, int whence);     // new position or -1
int16_t file_write(int16_t handle, const void* buffer, uint16_t count);  // bytes written, 0 on an error

// Little-endian words of file records.
inline uint16_t le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
