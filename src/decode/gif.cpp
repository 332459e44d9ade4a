// The GIF decoder: the header phase reads the screen descriptor and the
// global colour map; the pixel phase walks the blocks, drawing every image
// and plain text block at its place on the logical screen.
#include "decode/gif.h"
#include "display/mode_choice.h"

#include <algorithm>
#include <cstring>

#include "state/results.h"
#include "state/state.h"
#include "display/messages.h"
#include "display/picture_start.h"
#include "state/viewing.h"
#include "decode/decoder.h"
#include "decode/lzw.h"
#include "decode/palette_map.h"
#include "display/display.h"
#include "display/palette.h"
#include "display/poll.h"
#include "display/row_output.h"
#include "display/boxes.h"
#include "platform/platform.h"

namespace {

#pragma pack(push, 1)
struct GifHeader {
  char signature[3];
  char version[3];
  uint8_t screen_width[2];
  uint8_t screen_height[2];
  uint8_t flags;  // bit 7 global map, bits 0-2 its size
  uint8_t background;
  uint8_t aspect;
};
#pragma pack(pop)
static_assert(sizeof(GifHeader) == 13, "the GIF screen descriptor is 13 bytes");

constexpr int kMacPrefix = 128;

// What find_block returns besides 0 and result codes.
constexpr int16_t kPlainText = 1, kComment = 254, kImage = 44;

// The decoder's state for one file, reset by the header phase.
struct GifState {
  bool gif89;
  uint8_t background;
  int16_t disposal;  // of the last graphic control extension
  bool user_input;
  uint32_t delay;  // hundredths of a second
  bool rect_saved;
  uint16_t rect_segment;
  int16_t rect[4];  // the saved screen rectangle, corners included
  uint16_t comment_count;
  int16_t kept_virtual_rows;
  uint8_t text_header[12];
  // The block just drawn, for disposal method 2.
  bool has_block;
  int16_t block_x, block_y;
  uint16_t block_count, block_rows;
  uint8_t block_fill;
  uint16_t video_segment;
  int16_t to_memory;
  // Once a local map's colours did not all find room in the palette, the
  // host keeps the picture in the file's own colours, from the rows handed
  // to it alongside the screen's (own_colours set).
  bool own_colours;
  uint8_t colours[768];         // the colour of each index of the block
  int16_t raw_transparent;      // the block's transparent index as the file gives it, -1 none
  int32_t saved_area[4];        // the rectangle kept for disposal 3: x, y, width, rows of the picture
};
GifState gif;

int16_t screen_bytes_per_pixel() { return std::max<int16_t>(1, state.pixel_bytes); }

// The bytes a row handed to put_row may hold: twice size spreads the row in
// place to double its length.
int32_t row_limit() { return state.double_size ? kMaxDoubledCount : one_byte_row_limit(); }

// ---- Header phase ---------------------------------------------------------------------

int16_t read_header(GifHeader& h) {
  if (file_read(&h, sizeof h, work_buffers.picture_file) < int16_t(sizeof h)) return kFileError;
  if (std::memcmp(h.signature, "GIF", 3) == 0) return 0;
  if (file_seek(work_buffers.picture_file, kMacPrefix, 0) != kMacPrefix) return kNotValid;
  if (file_read(&h, sizeof h, work_buffers.picture_file) < int16_t(sizeof h)) return kFileError;
  if (std::memcmp(h.signature, "GIF", 3) != 0) return kNotValid;
  picture.mac_header = 1;
  return 0;
}

int16_t decode_header() {
  gif = GifState{};
  picture.mac_header = 0;
  GifHeader h;
  if (const int16_t r = read_header(h); r < 0) return r;
  if (std::memcmp(h.version, "87a", 3) == 0) {
    gif.gif89 = false;
  } else if (std::memcmp(h.version, "89a", 3) == 0) {
    gif.gif89 = true;
  } else {
    return kNotValid;
  }
  const uint16_t width = le16(h.screen_width), height = le16(h.screen_height);
  // The sizes are 16-bit signed words everywhere after this.
  if (width > 0x7FFF || height > 0x7FFF) return kSizeConflict;
  state.image_width = int16_t(width);
  state.image_height = int16_t(height);
  state.colour_count = int16_t(2 << (h.flags & 7));
  has_palette = 0;
  gif.background = h.background;
  palette_map.gif_background = h.background;
  if (h.flags & 0x80) {
    const uint16_t bytes = uint16_t(3 * state.colour_count);
    if (file_read(pic_palette, bytes, work_buffers.picture_file) < int16_t(bytes)) return kFileError;
    has_palette = 1;
    ++palette_pending;
  }
  if (h.flags == 0) ++palette_pending;
  join(picture.info_text, kInfoTextSize, gif.gif89 ? "GIF89a" : "GIF87a", " file with ",
       (h.flags & 0x80) ? "a " : "no ", "global color map");
  return has_palette;
}

// ---- Reading blocks --------------------------------------------------------------------

// The next byte, or -1 when the file has ended (its last byte included:
// nothing can follow it).
int next(void) {
  const int16_t b = read_byte();
  return b < 0 ? -1 : b;
}

// Passes over data sub-blocks up to the zero length (or the file's end).
void skip_sub_blocks() {
  for (;;) {
    const int length = next();
    if (length <= 0) return;
    for (int i = 0; i < length; ++i)
      if (next() < 0) return;
  }
}

// Reads n bytes through the reader; false when the file ends first.
bool read_bytes(uint8_t* out, int n) {
  for (int i = 0; i < n; ++i) {
    const int b = next();
    if (b < 0) return false;
    out[i] = uint8_t(b);
  }
  return true;
}

int16_t read_graphic_control() {
  uint8_t block[5];
  const int size = next();
  if (size < 0) return 0;
  if (size != 4) return kFileError;
  if (!read_bytes(block, 5)) return 0;
  if (block[4] != 0) return kFileError;
  gif.user_input = block[0] & 2;
  transparent_on = block[0] & 1;
  gif.disposal = (block[0] >> 2) & 7;
  gif.delay = le16(block + 1);
  transparent_index = block[3];
  return 1;
}

// Finds the next block: 0 at the end, a negative ResultCode, kPlainText,
// kComment or kImage. Graphic control extensions are taken on the way.
int16_t find_block() {
  gif.disposal = 0;
  for (;;) {
    const int b = next();
    if (b < 0 || b == ';') return 0;
    if (b == ',') return kImage;
    if (b != '!') continue;  // anything else between blocks is passed over
    const int label = next();
    if (label < 0) return 0;
    if (gif.gif89 && label == 0xF9) {
      if (const int16_t r = read_graphic_control(); r <= 0) return r;
    } else if (gif.gif89 && label == 0x01) {
      const int size = next();
      if (size < 0) return 0;
      if (size != 12) return kFileError;
      if (!read_bytes(gif.text_header, 12)) return 0;
      return kPlainText;
    } else if (gif.gif89 && label == 0xFE && !state.slideshow_active) {
      return kComment;
    } else {
      skip_sub_blocks();
    }
  }
}

// ---- Placing blocks ----------------------------------------------------------------------

bool doubles_rows() { return state.double_size && !state.use_256; }

int32_t screen_x(uint16_t left) { return int32_t(left) * (state.double_size ? 2 : 1) + state.margin_x; }
int32_t screen_y(uint16_t top) { return int32_t(top) * (doubles_rows() ? 2 : 1) + state.margin_y; }

int16_t clamp16(int32_t v) { return int16_t(std::clamp<int32_t>(v, -0x8000, 0x7FFF)); }

// Rows below the block's bottom are not drawn.
void limit_rows(int32_t y, uint32_t rows) {
  const int32_t bottom = y + int32_t(rows) * (doubles_rows() ? 2 : 1);
  state.virtual_rows = clamp16(std::min<int32_t>(gif.kept_virtual_rows, std::max<int32_t>(bottom, 0)));
}

// The logical screen in picture pixels (view_file doubles image_width for
// twice size).
int32_t logical_width() { return state.double_size ? state.image_width / 2 : state.image_width; }
int32_t logical_height() { return doubles_rows() ? state.image_height / 2 : state.image_height; }

// Disposal method 3: keeps the screen under the block to put it back after.
void save_block_rect(int32_t x, int32_t y, uint32_t width, uint32_t rows) {
  if (gif.to_memory || width == 0 || rows == 0) return;
  const int32_t bpp = screen_bytes_per_pixel();
  const int32_t x0 = std::max<int32_t>(x, 0) * bpp, y0 = std::max<int32_t>(y, 0);
  const int32_t x1 = std::min<int32_t>((x + int32_t(width)) * bpp, state.screen_width * bpp) - 1;
  const int32_t y1 = std::min<int32_t>(y + int32_t(rows), state.screen_height) - 1;
  if (x1 < x0 || y1 < y0) return;
  const uint32_t bytes = uint32_t(x1 - x0 + 1) * uint32_t(y1 - y0 + 1);
  const uint32_t paragraphs = bytes / 16 + 1;
  const uint16_t segment = paragraphs > 0xFFFF ? 0 : dos_alloc(uint16_t(paragraphs));
  if (!segment) {
    print_line("Not enough memory");
    return;
  }
  gif.rect_segment = segment;
  gif.rect[0] = int16_t(x0);
  gif.rect[1] = int16_t(y0);
  gif.rect[2] = int16_t(x1);
  gif.rect[3] = int16_t(y1);
  save_screen_rect(segment, gif.rect[0], gif.rect[1], gif.rect[2], gif.rect[3]);
  gif.rect_saved = true;
  gif.saved_area[0] = x - state.margin_x;
  gif.saved_area[1] = y - state.margin_y;
  gif.saved_area[2] = int32_t(width);
  gif.saved_area[3] = int32_t(rows);
  if (gif.own_colours) note_picture_area(kAreaSave, gif.saved_area[0], gif.saved_area[1], int(width), int(rows));
}

void free_saved_rect() {
  if (!gif.rect_saved) return;
  dos_free(gif.rect_segment);
  gif.rect_saved = false;
}

void translate_transparent_index() {
  gif.raw_transparent = transparent_on ? int16_t(transparent_index) : int16_t(-1);
  if (transparent_on && state.use_256) transparent_index = remap_table[transparent_index];
}

// ---- The picture in its own colours ---------------------------------------------------------

// Whether the host can keep the picture in its own colours: it takes rows,
// and the screen holds one palette index a pixel at the picture's size.
bool own_colours_possible() {
  return picture_rows_wanted() && !gif.to_memory && state.use_256 && screen_bytes_per_pixel() == 1 &&
         !state.double_size;
}

// Up to now every pixel on the screen shows its own colour: the host starts
// its picture from the screen, and keeps the rectangle disposal 3 has just
// saved, as the screen has.
void start_own_colours() {
  gif.own_colours = true;
  note_picture_colours(state.margin_x, state.margin_y, dac_palette, 0, picture.palette_kind);
  note_picture_area(kAreaFromScreen, 0, 0, state.image_width, state.image_height);
  if (gif.rect_saved)
    note_picture_area(kAreaSave, gif.saved_area[0], gif.saved_area[1], gif.saved_area[2], gif.saved_area[3]);
}

// The colour of each index as the file gives it: a local map's own entries,
// else the colour the screen shows for it (a global map's colours are all
// on the screen as they are).
void take_block_colours(const uint8_t* local, int entries) {
  for (int i = 0; i < 256; ++i) std::memcpy(gif.colours + 3 * i, dac_palette + 3 * remap_table[i], 3);
  if (local) std::memcpy(gif.colours, local, size_t(3 * entries));
}

void remember_block(int32_t x, int32_t y, uint16_t count, uint16_t rows, uint8_t fill) {
  gif.has_block = true;
  gif.block_x = clamp16(x);
  gif.block_y = clamp16(y);
  gif.block_count = count;
  gif.block_rows = rows;
  gif.block_fill = fill;
}

// ---- Image blocks -----------------------------------------------------------------------

struct ImageDescriptor {
  uint16_t left, top, width, height;
  uint8_t flags;  // bit 7 local map, bit 6 interlaced, bits 0-2 local map size
};

// Reads the local colour map into pic_palette. False when the file ends.
bool read_local_map(int entries) {
  const uint16_t bytes = uint16_t(3 * entries);
  if (take_bytes(pic_palette, bytes) < bytes) return false;
  if (state.colour_count < entries) state.colour_count = int16_t(entries);
  ++palette_pending;
  return true;
}

int16_t draw_image() {
  if (!state.display_pending && state.opt_wait_multi) {
    const int16_t r = viewing_calls.viewer_commands(state.filespec, state.image_width);
    if (r < 0) return r;
    if (r != 13) return 13;
  }
  uint8_t raw[9];
  if (!read_bytes(raw, 9)) return 0;
  const ImageDescriptor d{le16(raw), le16(raw + 2), le16(raw + 4), le16(raw + 6), raw[8]};
  const int32_t x = screen_x(d.left), y = screen_y(d.top);
  // Rows and columns outside the logical screen are not drawn.
  const int32_t visible_rows = std::clamp<int32_t>(logical_height() - d.top, 0, d.height);
  const int32_t visible = std::clamp<int32_t>(logical_width() - d.left, 0, std::min<int32_t>(d.width, row_limit()));
  limit_rows(y, uint32_t(visible_rows));

  if (d.width > state.image_width || d.height > state.image_height) {
    if (gif.to_memory) return kSizeConflict;
    show_result_message(kSizeConflict, state.filespec);
  }
  if (gif.gif89 && gif.disposal == 3) save_block_rect(x, y, uint32_t(visible), uint32_t(visible_rows));

  const bool local_map = d.flags & 0x80;
  const int entries = 2 << (d.flags & 7);
  if (local_map && !read_local_map(entries)) return 0;
  if (state.display_pending) {
    begin_display(gif.to_memory);
    state.display_pending = 0;
  }
  if (local_map) {
    map_palette(pic_palette, int16_t(entries), kMergeColours);
    load_palette();
  } else if (!state.resumed) {
    std::memcpy(remap_table, remap_saved, sizeof remap_table);
  }
  // Transparent pixels are not drawn: their colour is not shown at all.
  if (transparent_on && state.use_256) palette_map.approximated[transparent_index] = 0;
  // After the local map has rebuilt remap_table, so that the index is
  // compared in the screen's terms the rows are written in.
  translate_transparent_index();
  if (local_map && palette_map.approximating && !gif.own_colours && own_colours_possible()) start_own_colours();
  if (gif.own_colours) take_block_colours(local_map ? pic_palette : nullptr, entries);

  const int code_size = next();
  if (code_size < 0) return 0;
  row_source->sample_bits = uint8_t(code_size);
  remember_block(x, y, uint16_t(visible), uint16_t(visible_rows), gif.background);
  lzw_picture.height = d.height;
  lzw_picture.interlaced = d.flags & 0x40;
  lzw_picture.visible_count = uint16_t(visible);
  lzw_picture.video_segment = gif.video_segment;
  lzw_picture.to_memory = gif.to_memory;
  lzw_picture.own_colours = gif.own_colours ? gif.colours : nullptr;
  lzw_picture.own_transparent = gif.raw_transparent;
  const int16_t result = expand_lzw(int16_t(d.width), clamp16(x), clamp16(y), 0);
  if (lzw_end.ended) note_data_ended(lzw_end.rows);
  return result;
}

// ---- Plain text blocks ------------------------------------------------------------------

// The text of a plain text extension, character by character across its
// sub-blocks.
struct TextReader {
  int left = 0;  // bytes left in the current sub-block
  bool ended = false;
  int get() {
    if (ended) return -1;
    if (left == 0) {
      left = next();
      if (left <= 0) {
        ended = true;
        return -1;
      }
    }
    --left;
    const int c = next();
    if (c < 0) ended = true;
    return c;
  }
  void finish() {
    if (ended) return;
    while (left-- > 0)
      if (next() < 0) return;
    skip_sub_blocks();
  }
};

// Glyph rows of the current graphics font.
uint8_t font_row(uint8_t ch, int row) {
  const int height = state.char_height;
  if (display.text_font == kBuiltinFont) return row < 16 ? program_font()[ch * 16 + row] : 0;
  const uint16_t segment = uint16_t(display.text_font >> 16);
  const uint16_t offset = uint16_t(display.text_font & 0xFFFF);
  return far_peek(segment, uint16_t(offset + ch * height + row));
}

uint8_t foreground_byte(uint8_t index) {
  if (screen_bytes_per_pixel() == 1) return index;
  return desc->pixel_bits == 15 ? 0x7F : 0xFF;  // every byte of a deeper pixel
}

struct TextLayout {
  int32_t x, y;        // screen position of the grid
  uint16_t grid_width;  // pixels
  int32_t grid_bottom;  // first screen row below the grid
  int cell_width, cell_height;
  uint8_t fg, bg;
};

// Draws `count` bytes of scratch_buffer on rows y .. y + times - 1, the first
// translated through remap_table on a one-byte-per-pixel screen.
void draw_row_times(int32_t x, int32_t y, uint16_t count, int times) {
  const bool remap = screen_bytes_per_pixel() == 1;
  for (int k = 0; gif.own_colours && k < times; ++k)
    hand_own_colours_row(x, y + k, state.scratch_buffer, count, gif.colours, gif.raw_transparent);
  for (int k = 0; k < times; ++k)
    put_row(gif.video_segment, clamp16(x), clamp16(y + k), gif.to_memory, int16_t(count), remap && k == 0);
}

void draw_text_line(const TextLayout& t, const uint8_t* chars, int n, int32_t y) {
  const int bpp = screen_bytes_per_pixel();
  const uint16_t bytes = uint16_t(std::min<int32_t>(int32_t(t.grid_width) * bpp, row_limit()));
  uint8_t* row = state.scratch_buffer;
  int v = t.cell_height / state.char_height, r = t.cell_height % state.char_height;
  if (v == 0) v = 1, r = 0;
  const int h = std::max(1, t.cell_width / 8);
  const uint8_t fg = foreground_byte(t.fg);
  for (int fr = 0; fr < state.char_height; ++fr) {
    std::memset(row, t.bg, bytes);
    for (int j = 0; j < n; ++j) {
      int at = j * t.cell_width * bpp;
      const uint8_t bits = font_row(chars[j], fr);
      for (int bit = 7; bit >= 0; --bit) {
        for (int k = 0; k < h * bpp; ++k, ++at)
          if ((bits >> bit) & 1 && at < bytes) row[at] = fg;
      }
    }
    draw_row_times(t.x * bpp, y + int32_t(fr) * v, bytes, v);
  }
  const int32_t below = y + int32_t(state.char_height) * v;
  r = int(std::clamp<int32_t>(t.grid_bottom - below, 0, r));
  if (r > 0 && !transparent_on) {
    std::memset(row, t.bg, bytes);
    draw_row_times(t.x * bpp, below, bytes, r);
  }
}

int16_t draw_plain_text() {
  const uint8_t* th = gif.text_header;
  const uint16_t left = le16(th), top = le16(th + 2), grid_w = le16(th + 4), grid_h = le16(th + 6);
  TextLayout t{screen_x(left), screen_y(top), grid_w, 0, th[8], th[9], th[10], th[11]};
  if (grid_w > state.image_width) {
    skip_sub_blocks();
    return kSizeConflict;
  }
  t.grid_bottom = t.y + grid_h;
  limit_rows(t.y, grid_h);
  if (gif.gif89 && gif.disposal == 3) save_block_rect(t.x, t.y, grid_w, grid_h);
  translate_transparent_index();
  remember_block(t.x, t.y, uint16_t(std::min<int>(grid_w, kScratchSize)), grid_h, t.bg);

  TextReader text;
  if (t.cell_width == 0 || t.cell_height == 0 || state.char_height <= 0) {
    text.finish();
    return 0;
  }
  const int per_line = std::min<int>(grid_w / t.cell_width, kScratchSize);
  static uint8_t chars[kScratchSize];
  for (int32_t y = t.y; per_line > 0 && y < t.grid_bottom; y += t.cell_height) {
    int n = 0;
    for (int c; n < per_line && (c = text.get()) >= 0;) chars[n++] = uint8_t(c);
    if (n == 0) break;
    draw_text_line(t, chars, n, y);
    const int16_t key = poll_key(kPollCheck);
    if (key == 27) {
      text.finish();
      return 27;
    }
  }
  text.finish();
  return 0;
}

// ---- Comment blocks ---------------------------------------------------------------------

void store_comment() {
  if (!work_buffers.aux) work_buffers.aux = static_cast<uint8_t*>(allocate(kCommentStoreSize));
  uint8_t* store = work_buffers.aux;
  for (;;) {
    const int length = next();
    if (length <= 0) return;
    if (!store || gif.comment_count + length + 1 > kCommentStoreSize) {
      // The rest of this comment does not fit.
      for (int i = 0; i < length; ++i)
        if (next() < 0) return;
      skip_sub_blocks();
      return;
    }
    for (int i = 0; i < length; ++i) {
      const int c = next();
      if (c < 0) {
        store[gif.comment_count] = 0;
        return;
      }
      store[gif.comment_count++] = uint8_t(c);
    }
    store[gif.comment_count] = 0;
  }
}

// ---- After a block ------------------------------------------------------------------------

// Waits delay x 18 / 100 ticks of the BIOS clock; with the user-input flag a
// key ends the wait early. 27 when the key was the stop key.
// Waits `ticks` clock ticks; with `check_keys` a key ends the wait and is
// returned (the user-input flag used up, as the slideshow's key check does).
// 0 when the time is up.
int16_t wait_ticks(uint16_t ticks, int16_t check_keys) {
  const uint16_t start = uint16_t(tick_count());
  while (uint16_t(uint16_t(tick_count()) - start) < ticks) {
    if (!check_keys) continue;
    const int16_t key = poll_key(kPollCheck);
    if (key != 0) {
      clear_gif_user_input();
      return key;
    }
  }
  return 0;
}

int16_t wait_delay() {
  const uint32_t ticks = gif.delay * 18 / 100;
  const int16_t key = wait_ticks(uint16_t(ticks), gif.user_input ? 1 : 0);
  gif.delay = 0;
  return key == 27 ? 27 : 0;
}

int16_t wait_for_key() {
  const int16_t key = poll_key(kPollWait);
  if (key == 0) poll_key(kPollCheck);  // the extended key's second half
  return (key == 27 || key == -27) ? 27 : 0;
}

void fill_block() {
  const int bpp = screen_bytes_per_pixel();
  const uint16_t bytes = uint16_t(std::min<int32_t>(int32_t(gif.block_count) * bpp, row_limit()));
  if (bytes == 0) return;
  // put_row translates the row in place: the first row is translated, the
  // later ones reuse the translated bytes, so every row gets the same colour.
  std::memset(state.scratch_buffer, gif.block_fill, bytes);
  for (uint16_t r = 0; gif.own_colours && r < gif.block_rows; ++r)
    hand_own_colours_row(gif.block_x, gif.block_y + int32_t(r), state.scratch_buffer, bytes, gif.colours,
                         gif.raw_transparent);
  for (uint16_t r = 0; r < gif.block_rows; ++r) {
    put_row(gif.video_segment, clamp16(int32_t(gif.block_x) * bpp), clamp16(gif.block_y + int32_t(r)),
            gif.to_memory, int16_t(bytes), r == 0);
  }
}

int16_t after_block() {
  if (!gif.gif89 || gif.to_memory) return 0;
  if (gif.user_input) print_char(7);
  if (gif.delay) {
    if (wait_delay() == 27) return 27;
  } else if (gif.user_input) {
    if (wait_for_key() == 27) return 27;
  }
  gif.user_input = false;
  if (gif.rect_saved) {
    restore_screen_rect(gif.rect_segment, gif.rect[0], gif.rect[1], gif.rect[2], gif.rect[3]);
    if (gif.own_colours)
      note_picture_area(kAreaRestore, gif.saved_area[0], gif.saved_area[1], gif.saved_area[2], gif.saved_area[3]);
    free_saved_rect();
  } else if (gif.disposal >= 2 && gif.disposal <= 3 && gif.has_block) {
    fill_block();
  }
  return 0;
}

// A block not drawn in a slideshow: everything it holds is passed over.
void skip_block(int16_t kind) {
  if (kind == kImage) {
    uint8_t raw[9];
    if (!read_bytes(raw, 9)) return;
    if (raw[8] & 0x80) {
      const int bytes = 3 * (2 << (raw[8] & 7));
      for (int i = 0; i < bytes; ++i)
        if (next() < 0) return;
    }
    if (next() < 0) return;  // the code size
  }
  skip_sub_blocks();
}

int16_t draw_block(int16_t kind) {
  gif.has_block = false;
  if (kind == kImage) return draw_image();
  if (kind == kPlainText) return draw_plain_text();
  store_comment();
  return 0;
}

int16_t decode_pixels(uint16_t video_segment, int16_t to_memory) {
  gif.disposal = 0;
  transparent_on = 0;
  gif.user_input = false;
  gif.rect_saved = false;
  gif.delay = 0;
  gif.comment_count = 0;
  gif.kept_virtual_rows = state.virtual_rows;
  gif.video_segment = video_segment;
  gif.to_memory = to_memory;
  gif.own_colours = false;
  gif.raw_transparent = -1;
  lzw_picture.own_colours = nullptr;
  release_resources(kReleaseAux);  // the comment store starts empty
  if (refill_read_buffer() == 0) return kFileError;
  int16_t result = 0;
  for (;;) {
    const int16_t kind = find_block();
    if (kind <= 0) {
      result = kind;
      break;
    }
    // A slideshow does not draw frames that are to be disposed of.
    if (state.slideshow_active && gif.disposal >= 2) {
      skip_block(kind);
    } else if ((result = draw_block(kind)) != 0) {
      break;
    }
    if ((result = after_block()) != 0) break;
    transparent_on = 0;
  }
  free_saved_rect();
  transparent_on = 0;
  lzw_picture.own_colours = nullptr;
  state.virtual_rows = gif.kept_virtual_rows;
  gif.disposal = 0;
  return result;
}

}  // namespace

int16_t decode_gif(int16_t phase, uint16_t video_segment, int16_t to_memory) {
  if (phase == 0) return decode_header();
  return decode_pixels(video_segment, to_memory);
}

// ---- Text in graphics modes ----------------------------------------------------------------

void draw_text_graphics(int x, int y, uint8_t colour, const char* text) {
  if (!state.scratch_buffer || state.char_height <= 0) return;
  const int bpp = screen_bytes_per_pixel();
  const int length = int(std::min<size_t>(std::strlen(text), size_t(row_limit() / (8 * bpp))));
  const uint8_t fg = bpp == 1 ? colour : foreground_byte(colour);
  const uint16_t bytes = uint16_t(length * 8 * bpp);
  if (bytes == 0) return;
  uint8_t* row = state.scratch_buffer;
  for (int fr = 0; fr < state.char_height; ++fr) {
    std::memset(row, state.text_background, bytes);
    for (int j = 0; j < length; ++j) {
      const uint8_t bits = font_row(uint8_t(text[j]), fr);
      for (int bit = 0; bit < 8; ++bit)
        if (bits & (0x80 >> bit)) std::memset(row + (j * 8 + bit) * bpp, fg, size_t(bpp));
    }
    put_row(kVideoWindow, int16_t(x * bpp), int16_t(y + fr), 0, int16_t(bytes), 0);
  }
}

void install_gif_text_renderer() { set_graphics_text_renderer(draw_text_graphics); }

void clear_gif_user_input() { gif.user_input = false; }
