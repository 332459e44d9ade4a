// The LZW code expander shared by the GIF decoder and LZW-compressed TIFF.
#pragma once
#include <cstdint>

// The 16500-byte LZW block the viewing flow allocates (work_buffers.lzw):
// suffixes, prefix links and the string stack that fills downwards.
constexpr int kLzwMaxCodes = 4096;
constexpr int kLzwMaxBits = 12;
struct LzwTables {
  uint8_t suffix[kLzwMaxCodes];
  uint16_t prefix[kLzwMaxCodes];
  uint8_t stack[kLzwMaxCodes + 2];
};
constexpr uint32_t kLzwBlockSize = 16500;
static_assert(sizeof(LzwTables) <= kLzwBlockSize, "the LZW tables fit their block");

// One image's code stream.
struct LzwImage {
  uint32_t width;      // bytes per row in the stream (a TIFF row may pass 64 KB)
  uint16_t height;     // rows
  int16_t x, y;        // screen position of the first row
  uint8_t code_size;   // GIF: the stream's minimum code size (TIFF mode uses 8)
  bool interlaced;     // GIF rows in four passes
  bool tiff_mode;      // codes most significant bit first, no sub-blocks, early widening
};

// Takes a finished row: `count` bytes at the start of state.scratch_buffer,
// for screen row `y`. Returns 0 to go on or 27 to stop the image.
using LzwRowFn = int16_t (*)(void* context, int16_t x, int16_t y, uint32_t count);

// Expands the code stream that starts at the buffered reader's position into
// rows of `width` bytes, handed to `row_fn` in the image's row order. Rows
// wider than the row buffer (state.row_capacity bytes) are cut to it. Result: 0 at the
// end of the image (the end code, the last row, or the end of the data), 27
// when `row_fn` stopped it, kBadCode for a bad code or code size, kNoMemory
// without the LZW block. In GIF mode the image's remaining data sub-blocks are
// passed over, so the reader is left after the image's terminator.
int16_t lzw_expand(const LzwImage& image, LzwRowFn row_fn, void* context);

// How the last lzw_expand ended: `ended` when its data ran out before the
// image's last row, with `rows` the rows it had handed on whole.
struct LzwEnd {
  bool ended;
  uint16_t rows;
};
extern LzwEnd lzw_end;

// The expander on the picture being shown: rows go to the display through
// put_row (translated through remap_table) and the keyboard is polled after
// each. Width, position and TIFF mode as the arguments say; the height, the
// interlace flag and the code size come from lzw_picture and the RowSource's
// code-size byte.
struct LzwPicture {
  uint16_t height;
  bool interlaced;
  uint16_t visible_count;  // pixels of a row drawn (rows are clipped to the logical screen)
  uint16_t video_segment;  // handed to put_row unchanged
  int16_t to_memory;
  // While the host keeps the picture in its own colours: the colour (red,
  // green, blue) of each index of this image, and its transparent index
  // (-1 when none). Null otherwise.
  const uint8_t* own_colours;
  int16_t own_transparent;
};
extern LzwPicture lzw_picture;

// Hands the host `count` pixels of a row at screen position (x, y), indices
// into `colours` (256 RGB entries), as the picture's own colours; pixels of
// the transparent index (-1: none) are left out.
void hand_own_colours_row(int32_t x, int32_t y, const uint8_t* indices, int count, const uint8_t* colours,
                          int transparent);
int16_t expand_lzw(int16_t width, int16_t x, int16_t y, int16_t tiff_mode);
