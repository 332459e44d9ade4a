// Rows of pixels to the screen or to a memory image, and the other transfers
// of display memory: showing a memory image, saving and restoring screen
// rectangles, clearing an area, the plane access set-up of 16-colour modes.
#pragma once
#include <cstdint>

// Transparency of the row writers (set by the GIF decoder): while on, pixels
// equal to transparent_index leave the screen as it was.
extern int16_t transparent_on;
extern uint8_t transparent_index;

constexpr int kMaxDoubledCount = 2048;  // a row that is doubled must fit the row buffer

// Bytes per line of a picture decoded into memory: the shown width times the
// display's bytes per pixel (hi-colour rows are 2 to 4 bytes a pixel).
uint32_t memory_row_bytes();

// Writes `count` bytes of the row buffer (state.scratch_buffer) at column x
// of line y, to the display or, with `to_memory`, to the memory image at
// `video_segment`. 0, or -1 when the row is refused or cut short.
int16_t put_row(uint16_t video_segment, int16_t x, int16_t y, int16_t to_memory, int16_t count,
                int16_t remap);
// Shows `rows` lines of `count` bytes of a memory image (lines back to back
// from segment:offset) at (x, y), untranslated; stops at a refused line.
void show_memory_rows(uint16_t segment, uint16_t offset, int16_t x, int16_t y, int16_t count,
                      int16_t rows);

// Rectangles (x1, y1)-(x2, y2), corners included, between the screen and a
// memory block at segment:offset. 0, or -1 when a bank beyond the mode's
// memory would be needed (the rest is then not copied).
int16_t restore_rect_bytes(uint16_t segment, uint16_t offset, int16_t x1, int16_t y1, int16_t x2,
                           int16_t y2, int16_t pack);
int16_t save_rect_bytes(uint16_t segment, uint16_t offset, int16_t x1, int16_t y1, int16_t x2,
                        int16_t y2);
int16_t restore_rect_planar(uint16_t segment, uint16_t offset, int16_t x1, int16_t y1, int16_t x2,
                            int16_t y2);
int16_t save_rect_planar(uint16_t segment, uint16_t offset, int16_t x1, int16_t y1, int16_t x2,
                         int16_t y2);
int16_t restore_rect_8514(uint16_t segment, uint16_t offset, int16_t x1, int16_t y1, int16_t x2,
                          int16_t y2);
int16_t save_rect_8514(uint16_t segment, uint16_t offset, int16_t x1, int16_t y1, int16_t x2,
                       int16_t y2);

// Clears width x rows pixels from the start of display memory, or of the
// memory image at `segment` while decoding into memory.
void clear_area(uint16_t width, uint16_t rows, uint16_t segment);
// For each bit of `byte_count` source bytes (bit 7 first) ORs `value` into the
// next byte of the memory image at segment:offset when the bit is set.
void or_plane_bits(uint16_t segment, const uint8_t* source, uint16_t byte_count, uint8_t value,
                   uint32_t offset);
// 0 normal, 1 pixel writing (write mode 2), 2 plane reading, 3 plane writing.
// 0xFF when already in that state, else 0; nothing in byte-per-pixel modes.
int16_t set_plane_access(int16_t mode);

// Copies `count` bytes of display memory from the 32-bit address `addr`
// into `out`, stepping to the next bank at each 64 KB boundary. In planar
// modes the plane selected for reading is the one read. False when a bank
// beyond the mode's memory is reached (the rest is not copied).
bool read_display_bytes(uint32_t addr, uint8_t* out, uint32_t count);
