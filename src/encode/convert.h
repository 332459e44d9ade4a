// What every writer shares: the questions before writing, the output name
// dialogue, the packing notice, the output buffer, the closing messages, and
// reading the picture back from display memory.
#pragma once
#include <cstdint>

#include "display/output_name.h"
#include "state/state.h"

struct ConvertState {
  int16_t write_buffer_fresh;  // the next buffered_write starts with an empty buffer
  uint16_t write_count;        // bytes waiting in the output buffer
  uint8_t* write_pos;          // next free byte of the output buffer
};
extern ConvertState convert_state;

// The output buffer is the reader's file buffer (reader.read_buffer and
// reader.read_buffer_size), re-allocated here at the writer's cap. The output
// file is work_buffers.picture_file, so release_resources closes it.

// Prepares the output buffer and asks the questions. `base_path` (kPathBuf
// bytes) then holds the output path. 0 go on, 27 cancelled, -5 no memory.
int16_t begin_conversion(char* base_path, const char* extension, uint16_t buffer_cap);
// "Packing data into ... format" / "Please stand by." for a second.
void show_packing_notice(const char* format_name);
// The notice's two boxes without the wait and the closing (tests use it).
void draw_packing_notice(const char* format_name);
// Closing messages; a short write's file is deleted; buffers released.
void finish_conversion(int16_t result, const char* path);

// Writers that store palette indices take no screen of direct colour (15,
// 16, 24 or 32 bits a pixel), whose bytes are no indices: a beep and -7
// before any question or file. 0 on a palette screen.
int16_t refuse_direct_colour();

// Creates the output file as work_buffers.picture_file: 0, or -4.
int16_t create_output_file(const char* path);
// A header that cannot be written ends the program: the partial file is
// deleted, text mode set, "Can't write to " and the path printed, exit 255.
[[noreturn]] void end_with_cannot_write(const char* path);
// Writes straight to the output file: 0 when all bytes went, else `failure`.
int16_t write_output(const void* data, uint16_t length, int16_t failure);

// Collects bytes in the output buffer; writes the buffer first when `flush`
// is set or the data would go past `limit`. The bytes written by this call
// (0 when none), or -3 when the file took fewer.
int16_t buffered_write(const void* data, uint16_t length, int16_t flush, uint16_t limit);
// A row longer than a 16-bit count holds (the widest screens' true-colour
// rows) through buffered_write in pieces: 0, or -3 when the file took fewer.
int16_t buffered_write_row(const uint8_t* data, uint32_t length, uint16_t limit);
// The smaller of a writer's fixed limit and the buffer size.
uint16_t write_limit(uint16_t limit);

// The width a writer of whole plane bytes writes: `width` cut down to a
// multiple of 8, or 8 for a picture narrower than that (the plane byte
// that holds it), so that every row holds at least one byte of pixels.
int16_t whole_plane_bytes_width(int16_t width);

// ---- Reading the screen back ---------------------------------------------------------
// One byte per pixel from a byte-per-pixel display (256-colour, packed
// 16-colour, 8514/A), along row y from x, or down column x from y.
void read_screen_bytes(int16_t y, int16_t x, int16_t along_row, int16_t count, uint8_t* buffer);
// One byte per pixel from a planar 16-colour display, bit p from plane p.
void read_screen_planar(int16_t y, int16_t x, int16_t along_row, int16_t count, uint8_t* buffer,
                        int16_t planes);
// Hands the pixels of a screen line to a writer piece by piece.
using ScreenPieceFn = void (*)(void* context, const uint8_t* pixels, uint16_t count);
// `count` pixels, one byte each, from screen position (x, y) along the row
// or down the column, through the read of the display's kind; read into
// `buffer` (`capacity` bytes) a piece of at most `capacity` pixels at a
// time, each piece handed to `take`. With `reverse` the line comes last
// pixel first: the pieces from its far end back, each turned round. A line
// longer than the buffer is never read past it.
void read_screen_line(int16_t y, int16_t x, int16_t along_row, uint16_t count, int16_t reverse,
                      uint8_t* buffer, uint16_t capacity, ScreenPieceFn take, void* context);
// The raw bytes of planes 0 to 3 (width / 8 each, from byte x / 8 of row y),
// one plane after the other; and of one plane.
void read_plane_rows(int16_t y, uint8_t* buffer, int16_t x, int16_t width);
void read_plane_row(int16_t y, uint8_t* buffer, int16_t x, int16_t width, int16_t plane);
// One bit plane (bit 7 the leftmost) of shown_width pixels: set where
// pixel AND mask is not 0.
void extract_bit_plane(uint8_t mask, const uint8_t* source, uint8_t* dest);
// Reads the picture row `picture_row` (0 at the picture's top), shown_width
// pixels from margin_x (at most the buffer's kScratchSize), one byte per
// pixel, into the scratch buffer.
void read_picture_row(int16_t picture_row);

// The row source for reading the screen back through read_row.
void prepare_screen_row_source();
// `count` pixels of screen row `s.top` from margin_x (s the screen row
// source) as colours of `dest_kind` (a 15-bit word or three bytes, red first
// when `red_first` is set) into `out`, which holds 4 x count bytes. Palette
// displays give their indexes' dac_palette colours. Counts the row off
// rows_left; the caller moves `top`. Returns the bytes stored.
int16_t read_screen_colours(RowSource& s, uint8_t* out, uint16_t count, int16_t dest_kind,
                            int16_t red_first);
// The same on a palette display, as one palette index a pixel.
void read_screen_indexes(RowSource& s, uint8_t* out, uint16_t count);

// The EGA colour code (bits 00rgbRGB) nearest an 8-bit RGB triple: per
// component, below 64 nothing, below 128 the low-intensity bit, below 192
// the high-intensity bit, else both.
uint8_t ega_colour_code(const uint8_t* rgb);
