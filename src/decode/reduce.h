// Colour reduction: cuts colours to 5 bits per component, marks the ones in
// use in a 32 KB table indexed by the 15-bit colour r*1024 + g*32 + b, splits
// the colour cube into boxes by halving the fullest box along its longest
// side, and makes each box's centre a palette colour.
#pragma once
#include <cstdint>

constexpr uint32_t kColourTableSize = 32768;
constexpr uint16_t kColourTableParagraphs = 2048;

// One box of the colour cube. Bounds are 8-bit values, multiples of 8 once
// shrunk; a box holds the 15-bit colours whose top 5 bits lie within them.
#pragma pack(push, 1)
struct ColourBox {
  uint8_t lower[3];  // red, green, blue
  uint8_t upper[3];
  uint8_t representative[3];
  uint8_t longest_side;  // 0 red, 1 green, 2 blue
  uint16_t colour_count;
};
#pragma pack(pop)
static_assert(sizeof(ColourBox) == 12, "a box is a 12-byte record");

// The DOS block of the picture mode's inverse colour map; 0 when none.
extern uint16_t reduction_table;

// Reduces to at most `target` colours into prepared_palette and returns the
// number made; -5 when the boxes cannot be allocated, 0 when the colour table
// cannot. With `from_picture` set the colours are the current picture's, read
// once through read_row from the row source (set up for a restart, convert 3)
// with the file position kept; the inverse map is left in reduction_table
// until free_reduction_table. With `from_picture` clear the colours are the `count` RGB entries
// at `colours`, and remap_table receives each one's palette entry. Sets
// colour_count to `target`.
int16_t reduce_colours(int16_t count, int16_t target, const uint8_t* colours, int16_t from_picture);

// The 15-bit cell of an RGB colour.
inline uint16_t colour_cell(uint8_t r, uint8_t g, uint8_t b) {
  return uint16_t((r >> 3) << 10 | (g >> 3) << 5 | (b >> 3));
}

// Shrinks the box to the planes that hold marked cells of `table` (32768
// bytes, nonzero = marked), sets its longest side, representative and colour
// count; returns the count.
uint16_t shrink_box(ColourBox& box, const uint8_t* table);
// Stores `index` in every cell of `table` inside the box.
void fill_box(const ColourBox& box, uint8_t* table, uint8_t index);
// The byte of the table block at `segment` for a 15-bit colour.
uint8_t table_lookup(uint16_t segment, uint16_t colour);

// Clears `table` (32768 bytes), reads image_height rows through read_row
// (which delivers them as 15-bit values: the row source's convert is 3) and
// marks the cell of every pixel. Returns the number of distinct colours.
uint16_t scan_colours(uint8_t* table);

// Pixels of a picture row that fit the row buffer at `bytes_per_pixel`:
// image_width, or fewer for a picture wider than the row buffer holds.
uint16_t picture_row_pixels(int bytes_per_pixel);

// Replaces `count` 15-bit values of a row, in place, by the palette entries
// the inverse map in reduction_table gives for them (one byte each).
void reduce_row(uint8_t* row, uint16_t count);

// Frees the picture mode's inverse map; nothing when there is none.
void free_reduction_table();
