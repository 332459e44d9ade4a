// The Targa decoder. The header phase fills the row source and the palette
// (a colour map, or 64 grey levels); the pixel phase draws rows from the
// start row up or down the screen as the descriptor says.
#include "decode/targa.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "state/results.h"
#include "display/picture_start.h"
#include "state/viewing.h"
#include "decode/decoder.h"
#include "decode/row_drawing.h"
#include "decode/row_source.h"
#include "display/mode_choice.h"
#include "display/output_name.h"
#include "display/palette.h"
#include "display/pixels.h"
#include "display/poll.h"
#include "display/boxes.h"
#include "platform/platform.h"

namespace {

#pragma pack(push, 1)
struct TargaHeader {
  uint8_t id_length;
  uint8_t map_type;    // nonzero: a colour map follows the identification field
  uint8_t image_type;  // 1-3 raw, 9-11 packed; (type & 3) == 3 grey
  uint8_t map_first[2];
  uint8_t map_length[2];
  uint8_t map_entry_bits;
  uint8_t origin[4];
  uint8_t width[2];
  uint8_t height[2];
  uint8_t depth;       // bits per pixel
  uint8_t descriptor;  // bit 5: top row first; bit 4: rows run right to left
};
#pragma pack(pop)
static_assert(sizeof(TargaHeader) == 18, "the Targa header is 18 bytes");

constexpr uint8_t kTopFirst = 0x20, kRightToLeft = 0x10;

// The reader's state for one file.
struct TargaState {
  uint8_t grey_alpha;  // 16-bit grey: a grey byte and an alpha byte a pixel
  uint8_t file_bytes;  // bytes a pixel takes in the file
  uint16_t block_size;  // raw files: bytes per block read
  uint16_t packet_left;  // pixels of the current packet still to store
  uint8_t packet_run;    // the packet repeats `pixel`
  uint8_t pixel[4];
  uint8_t ended;         // the data ended: no rows follow
  TargaHeader header;    // as read, for the expanded copy's header
};
TargaState tga;

// ---- Header phase ---------------------------------------------------------------------

bool readable_type(uint8_t type) { return (type >= 1 && type <= 3) || (type >= 9 && type <= 11); }
bool readable_depth(uint8_t depth) { return depth == 8 || depth == 15 || depth == 16 || depth == 24 || depth == 32; }

// Colour map entries of 2, 3 or 4 bytes; entry k of the map is picture
// index first + k. Entries beyond index 255 are passed over.
int16_t read_colour_map(const TargaHeader& h) {
  const int16_t file = work_buffers.picture_file;
  const uint16_t first = le16(h.map_first), length = le16(h.map_length);
  const int entry = (h.map_entry_bits + 7) / 8;
  const bool usable = h.depth == 8 && (entry >= 2 && entry <= 4) && uint32_t(first) + length <= 256;
  if (!usable) {
    if (file_seek(file, int32_t(entry) * length, 1) < 0) return kFileError;
    return 0;
  }
  for (uint16_t k = 0; k < length; ++k) {
    uint8_t e[4];
    if (file_read(e, uint16_t(entry), file) != entry) return kFileError;
    uint8_t* p = pic_palette + 3 * (first + k);
    if (entry == 2) {  // 5 bits a component: x rrrrr ggggg bbbbb
      const uint16_t w = le16(e);
      p[0] = uint8_t((w >> 7) & 0xF8), p[1] = uint8_t((w >> 2) & 0xF8), p[2] = uint8_t((w & 0x1F) << 3);
      for (int c = 0; c < 3; ++c) p[c] = uint8_t(p[c] | p[c] >> 5);
    } else {
      p[0] = e[2], p[1] = e[1], p[2] = e[0];
    }
  }
  state.colour_count = int16_t(std::max<int>(first + length, 2));
  has_palette = 1;
  return 0;
}

void fill_row_source(const TargaHeader& h, uint16_t width, uint16_t height) {
  RowSource& s = *row_source;
  s.source = kSourceTarga;
  s.convert_option = 0;
  s.packing = h.image_type > 7 ? 1 : 0;
  s.sample_bits = s.pixel_bits = h.depth;
  s.pixels_per_byte = 1;
  // Grey with alpha delivers its grey byte only: an 8-bit palette picture.
  tga.file_bytes = uint8_t((h.depth + 7) / 8);
  s.pixel_bytes = s.row_pixel_bytes = tga.grey_alpha ? 1 : tga.file_bytes;
  s.row_bytes = uint32_t(s.pixel_bytes) * width;
  s.line_bytes = s.row_bytes;
  s.width = width;
  s.height = s.rows_left = height;
  s.row = state.scratch_buffer;
  const bool right_to_left = h.descriptor & kRightToLeft;
  const bool top_first = h.descriptor & kTopFirst;
  s.left_to_right = right_to_left ? -1 : 1;
  s.first_pixel = right_to_left ? uint16_t(width - 1) : 0;
  s.start_row = top_first ? 0 : uint16_t(height - 1);
  s.row_step = top_first ? 1 : -1;
}

int16_t decode_header() {
  tga = TargaState{};
  view_flags.targa_rle = 0;
  row_source_record = RowSource{};
  TargaHeader h;
  const int16_t file = work_buffers.picture_file;
  if (file_read(&h, sizeof h, file) < int16_t(sizeof h)) return kFileError;
  tga.header = h;
  if (!readable_type(h.image_type) || !readable_depth(h.depth)) return kNotValid;
  const uint16_t width = le16(h.width), height = le16(h.height);
  if (width == 0 || height == 0) return kFileError;
  if (width > 0x7FFF || height > 0x7FFF) return kSizeConflict;  // sizes are signed words
  if (file_seek(file, h.id_length, 1) < 0) return kFileError;
  const bool grey = (h.image_type & 3) == 3;
  tga.grey_alpha = grey && h.depth == 16;
  view_flags.targa_rle = h.image_type > 7 ? 1 : 0;
  fill_row_source(h, width, height);
  state.image_width = int16_t(width);
  state.image_height = int16_t(height);
  state.colour_count = int16_t(h.depth <= 8 || tga.grey_alpha ? 256 : 0);
  has_palette = 0;
  if (h.map_type)
    if (const int16_t r = read_colour_map(h); r < 0) return r;
  if (grey) {
    for (int i = 0; i < 256; ++i) std::memset(pic_palette + 3 * i, 4 * (i / 4), 3);
    picture.palette_kind = kPaletteGreyLevels;
    state.colour_count = 256;
    has_palette = 1;
  }
  palette_pending = 1;
  row_source->convert = uint16_t(has_palette);
  if (has_palette) row_source->palette = pic_palette;
  // The viewer's expansion passes the copy's name in info_text.
  if (view_flags.expand_in_progress) return has_palette;
  char text[24];
  std::snprintf(text, sizeof text, " %d", h.depth);
  picture.info_text[0] = 0;
  if (!view_flags.targa_rle) std::strcat(picture.info_text, "un");
  std::strcat(picture.info_text, "compressed Targa");
  std::strcat(picture.info_text, text);
  if (h.map_type) std::strcat(picture.info_text, " with a color map");
  return has_palette;
}

// ---- Row reading ----------------------------------------------------------------------------

// Raw files: the next byte of the block reads; -1 when a block read
// delivers nothing.
int next_raw_byte() {
  if (reader.read_count <= 0) {
    const uint16_t size = std::min<uint16_t>(tga.block_size, reader.read_buffer_size);
    reader.read_pos = reader.read_buffer;
    reader.read_count = reader.read_buffer ? file_read(reader.read_buffer, size, work_buffers.picture_file) : 0;
    if (reader.read_count <= 0) return -1;
  }
  --reader.read_count;
  return *reader.read_pos++;
}

// Packed files: through the buffered reader, which gives zero bytes past the
// end; asking past the end marks the data as ended.
uint8_t next_packed_byte() {
  if (reader.read_count <= 0) tga.ended = 1;
  return uint8_t(read_byte());
}

// The rows read whole so far (the row being read not counted).
int32_t rows_read(const RowSource& s) { return int32_t(s.height) - s.rows_left; }

// The bytes of a row that the row buffer holds: a row wider than the buffer
// is cut to it.
int32_t delivered_bytes(const RowSource& s) {
  const uint32_t pixel = std::max<uint32_t>(s.pixel_bytes, 1);
  return int32_t(std::min<uint32_t>(s.row_bytes, state.row_capacity / pixel * pixel));
}

// Where pixel i of the row (in file order) goes.
struct RowCursor {
  int32_t position;  // in pixels
  int32_t step;
  int32_t capacity;  // pixels the row buffer holds
  void store(RowSource& s, const uint8_t* pixel) {
    if (position >= 0 && position < capacity) std::memcpy(s.row + position * s.pixel_bytes, pixel, s.pixel_bytes);
    position += step;
  }
};

RowCursor start_row(const RowSource& s) {
  const int32_t capacity = int32_t(state.row_capacity / uint32_t(std::max<int>(s.pixel_bytes, 1)));
  return RowCursor{s.left_to_right < 0 ? int32_t(s.first_pixel) : 0, s.left_to_right < 0 ? -1 : 1, capacity};
}

// A file that ends within a row gives that row as far as it goes, the rest
// black; one that ends between rows gives no more rows.
int32_t read_raw_row(RowSource& s) {
  RowCursor cursor = start_row(s);
  uint8_t pixel[4] = {};
  for (uint32_t i = 0; i < s.width; ++i) {
    for (int b = 0; b < tga.file_bytes; ++b) {
      const int v = next_raw_byte();
      if (v < 0) {
        tga.ended = 1;
        note_data_ended(rows_read(s));
        if (i == 0 && b == 0) return 0;
        std::memset(pixel, 0, sizeof pixel);
        for (; i < s.width; ++i) cursor.store(s, pixel);
        return delivered_bytes(s);
      }
      pixel[b] = uint8_t(v);
    }
    cursor.store(s, pixel);
  }
  return delivered_bytes(s);
}

// A packet header: a count of (c & 7Fh) + 1; bit 7 set: one pixel repeated,
// else that many pixels follow. Packets carry on into the next row.
void start_packet() {
  const uint8_t c = next_packed_byte();
  tga.packet_left = uint16_t((c & 0x7F) + 1);
  tga.packet_run = c & 0x80;
  if (tga.packet_run)
    for (int b = 0; b < tga.file_bytes; ++b) tga.pixel[b] = next_packed_byte();
}

int32_t read_packed_row(RowSource& s) {
  if (tga.packet_left == 0 && reader.read_count <= 0) tga.ended = 1;
  if (tga.ended) {
    note_data_ended(rows_read(s));
    return 0;
  }
  RowCursor cursor = start_row(s);
  for (uint32_t i = 0; i < s.width; ++i) {
    if (tga.packet_left == 0) start_packet();
    if (!tga.packet_run)
      for (int b = 0; b < tga.file_bytes; ++b) tga.pixel[b] = next_packed_byte();
    --tga.packet_left;
    cursor.store(s, tga.pixel);
  }
  // Pixels past the end of the data came out black; the row is shown so.
  if (tga.ended) note_data_ended(rows_read(s));
  return delivered_bytes(s);
}

// ---- Pixel phase --------------------------------------------------------------------------

int16_t draw_rows(uint16_t video_segment, int16_t to_memory) {
  RowSource& s = *row_source;
  int16_t key = 0;
  int32_t y = s.start_row;
  while (s.rows_left) {
    // Top-first rows past the display's last line cannot be drawn: the rest
    // of the picture is not read.
    if (s.row_step > 0 && state.margin_y + y >= state.virtual_rows) break;
    const int32_t n = read_row(&s);
    if (n < 0) return kFileError;
    if (n == 0) return key;  // the data has ended
    draw_source_row(video_segment, int16_t(y), to_memory, n);
    const int16_t k = poll_key(kPollCheck);
    if (k == kEscape) return kEscape;
    if (k) key = k;
    y += s.row_step;
  }
  return key;
}

// ---- Expanding a packed file ---------------------------------------------------------------

// A failed expansion: the message and "Press Enter to continue" above it,
// then a key; the boxes close.
void expansion_failed(const char* text) {
  close_all_boxes();
  show_message_line(state.message_row + 3, 0, text);
  show_message_line(state.message_row + 2, 0, "Press Enter to continue");
  key_read();
  close_all_boxes();
}

// Writes the rows of the packed file being read as an uncompressed 16-bit
// copy (15-bit words) in the order they are stored. The copy's name is
// info_text with the extension TGA, asked for again: it may not be the
// file's own. Always 0; expand_written tells the viewer a copy was made.
int16_t expand_targa() {
  RowSource& s = *row_source;
  TargaHeader h = tga.header;
  h.id_length = 0;
  h.map_type = 0;
  std::memset(h.map_first, 0, sizeof h.map_first);
  std::memset(h.map_length, 0, sizeof h.map_length);
  h.map_entry_bits = 0;
  h.image_type = 2;
  h.depth = 16;
  // Rows keep their order (bit 5). The reader has put right-to-left rows
  // into place, and the words hold no attribute bit: bit 4 and the
  // attribute count are cleared.
  h.descriptor = uint8_t(h.descriptor & kTopFirst);
  char path[kPathBuf];
  std::snprintf(path, sizeof path, "%.*s", kPathBuf - 1, picture.info_text);
  if (choose_output_name(path, "TGA") == kEscape) {
    close_all_boxes();
    return 0;
  }
  close_all_boxes();
  char text[2 * kPathBuf + 20];
  if (uint32_t(s.width) * std::max<int>(tga.file_bytes, 2) > kScratchSize) {
    // Wider rows than the row buffer holds would be cut.
    result_message(kSizeConflict, path, text, sizeof text);
    expansion_failed(text);
    return 0;
  }
  const int16_t out = open_file(path, 1);
  if (!out) {
    expansion_failed(join(text, sizeof text, "Can't open ", path));
    return 0;
  }
  bool written = write_file(out, &h, sizeof h) == int32_t(sizeof h);
  show_message_line(state.message_row + 3, 0, join(text, sizeof text, "Expanding ", state.filespec, " into ", path));
  // Palette pictures take their colours from the file's own map.
  static uint8_t kept_dac[sizeof dac_palette];
  std::memcpy(kept_dac, dac_palette, sizeof dac_palette);
  std::memcpy(dac_palette, pic_palette, sizeof dac_palette);
  s.restart = 1;
  s.rows_left = s.height;
  s.convert = kConvertTo15;
  s.top = 0;
  const uint16_t row_bytes = uint16_t(2 * s.width);
  bool source_ended = false;
  while (written && s.rows_left) {
    if (read_row(&s) <= 0) {
      written = false;
      source_ended = true;
      break;
    }
    for (uint16_t i = 1; i < row_bytes; i += 2) s.row[i] &= 0x7F;
    written = write_file(out, s.row, row_bytes) == int32_t(row_bytes);
  }
  std::memcpy(dac_palette, kept_dac, sizeof dac_palette);
  close_file(out);
  if (!written) {
    delete_file(path);
    // A copy of a file that ends early would have fewer rows than its header says.
    if (source_ended) result_message(kFileError, state.filespec, text, sizeof text);
    expansion_failed(source_ended ? text : "File error, disk probably full");
    return 0;
  }
  // The two lines stay until the viewer's next key.
  show_message_line(state.message_row + 2, 0, "Press Enter to continue");
  view_flags.expand_written = 1;
  return 0;
}

}  // namespace

bool targa_data_ended() {
  const RowSource& s = *row_source;
  return s.packing && reader.read_count <= 0 && (tga.packet_left == 0 || !tga.packet_run);
}

int32_t read_targa_row(RowSource* s) {
  if (s->restart) {
    tga.packet_left = 0;
    tga.ended = 0;
    s->restart = 0;
    const uint16_t size = reader.read_buffer_size;
    tga.block_size = s->line_bytes && s->line_bytes <= size ? uint16_t(size - size % s->line_bytes) : size;
    s->rows_left = s->height;
    reader.read_pos = reader.read_buffer;
    reader.read_count = 0;
    if (s->packing) refill_read_buffer();
  }
  if (s->rows_left == 0 || tga.ended) return 0;
  return s->packing ? read_packed_row(*s) : read_raw_row(*s);
}

int16_t decode_targa(int16_t phase, uint16_t video_segment, int16_t to_memory) {
  if (phase == 0) return decode_header();
  RowSource& s = *row_source;
  const bool true_colour = s.pixel_bytes > 1;
  s.source_kind = s.pixel_bytes > 2 ? s.pixel_bytes + 1 : s.pixel_bytes;
  if (view_flags.expand_in_progress && s.packing) return expand_targa();
  begin_display(to_memory);
  start_row_drawing(true_colour, to_memory);
  const int16_t result = draw_rows(video_segment, to_memory);
  end_row_drawing();
  return result;
}
