// The TIFF decoder. The header phase walks the first image file directory;
// the pixel phase reads uncompressed and PackBits strips through the row
// source (type 12) and hands LZW strips to the LZW expander in its TIFF mode.
#include "decode/tiff.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "state/results.h"
#include "state/state.h"
#include "display/messages.h"
#include "display/picture_start.h"
#include "decode/decoder.h"
#include "decode/direct_rows.h"
#include "decode/lzw.h"
#include "decode/row_drawing.h"
#include "decode/row_source.h"
#include "display/display.h"
#include "display/mode_choice.h"
#include "display/palette.h"
#include "display/poll.h"
#include "display/row_output.h"
#include "platform/platform.h"

namespace {

#pragma pack(push, 1)
struct TiffHeader {
  char byte_order[2];  // "MM" big-endian, anything else little-endian
  uint8_t magic[2];    // 42
  uint8_t directory[4];
};
struct DirectoryEntry {
  uint8_t tag[2];
  uint8_t type[2];
  uint8_t count[4];
  uint8_t value[4];  // the value itself when it fits, else its offset
};
#pragma pack(pop)
static_assert(sizeof(TiffHeader) == 8, "the TIFF header is 8 bytes");
static_assert(sizeof(DirectoryEntry) == 12, "a directory entry is 12 bytes");

enum Tag : uint16_t {
  kNewSubfileType = 254, kSubfileType = 255, kImageWidth = 256, kImageLength = 257,
  kBitsPerSample = 258, kCompression = 259, kPhotometric = 262, kStripOffsets = 273,
  kSamplesPerPixel = 277, kRowsPerStrip = 278, kStripByteCounts = 279,
  kFillOrder = 266, kPlanarConfiguration = 284, kPredictor = 317, kColourMap = 320,
};

// Compression values and the RowSource packing each selects.
constexpr uint32_t kNoCompression = 1, kCcittRle = 2, kCcittGroup3 = 3, kCcittGroup4 = 4,
                   kLzwCompression = 5, kPackBitsCompression = 32773;
constexpr uint16_t kPackBits = 1, kPackSpread = 2, kPackLzw = 3;  // 0: plain, read as 2

// Strip tables beyond this many entries do not fit the program's memory.
constexpr uint32_t kMaxStrips = 0x3FFF;

// The decoder's state for one file, reset by the header phase.
struct TiffState {
  bool big_endian;
  uint16_t bits[3];  // bits per sample, the first three samples
  uint16_t samples;
  uint32_t compression;
  uint16_t planar;
  uint16_t predictor;
  uint32_t colour_map;  // file offset, 0 when none
  uint32_t strip_entries;
  uint32_t byte_count_entries;
  // The strip reader: the strip being read, the rows left in it, its bytes
  // not yet loaded into the reader's buffer.
  uint32_t strip;
  uint32_t strip_rows_left;
  uint32_t strip_bytes_left;
  uint32_t kept_line_bytes;  // bytes of a file row that fit the row buffer
  // PackBits: what is left of the current run.
  uint16_t run_left;
  bool run_literal;
  uint8_t run_value;
  // 16-bit samples: each is delivered as its high byte.
  bool wide;
  // Grey with a second (alpha) sample: the grey sample alone is delivered.
  bool grey_alpha;
  // Samples stored plane after plane: the strips of each plane follow
  // those of the one before; a row is gathered from every plane. Each
  // plane's reading state is kept while the others are read.
  uint16_t plane_count;
  uint32_t plane_line_bytes;  // bytes of one row of one plane in the file
};
TiffState tiff;

// Where one plane of a planar picture is in its strips.
struct PlaneReading {
  uint32_t strip;
  uint32_t strip_rows_left;
  uint32_t strip_bytes_left;  // bytes of the strip not yet taken
  uint32_t position;          // the file offset of its next byte
  uint16_t run_left;
  bool run_literal;
  uint8_t run_value;
};
constexpr int kMaxPlanes = 4;
PlaneReading planes[kMaxPlanes];

uint16_t rd16(const uint8_t* p) { return tiff.big_endian ? uint16_t(p[0] << 8 | p[1]) : le16(p); }
uint32_t rd32(const uint8_t* p) {
  return tiff.big_endian ? uint32_t(rd16(p)) << 16 | rd16(p + 2) : uint32_t(rd16(p + 2)) << 16 | rd16(p);
}

void free_strip_tables() {
  if (row_source->strip_offsets) release(row_source->strip_offsets);
  if (row_source->strip_byte_counts) release(row_source->strip_byte_counts);
  row_source->strip_offsets = nullptr;
  row_source->strip_byte_counts = nullptr;
}

bool read_exact(void* out, uint16_t n) {
  return file_read(out, n, work_buffers.picture_file) == int16_t(n);
}

bool seek_to(uint32_t offset) {
  return offset <= 0x7FFFFFFF && file_seek(work_buffers.picture_file, int32_t(offset), 0) == int32_t(offset);
}

// ---- Directory entries ------------------------------------------------------------------

uint16_t type_size(uint16_t type) {
  switch (type) {
    case 1: case 6: case 7: return 1;  // bytes
    case 3: case 8: return 2;          // shorts
    case 4: case 9: return 4;          // longs
    default: return 0;                 // not used by the tags read here
  }
}

uint32_t value_at(const uint8_t* p, uint16_t size) {
  return size == 1 ? p[0] : size == 2 ? rd16(p) : rd32(p);
}

// The first `wanted` values of an entry into `out` (16-bit values widened);
// the file position is left anywhere. kFileError on a short read.
int16_t read_values(const DirectoryEntry& e, uint32_t* out, uint32_t wanted) {
  const uint16_t size = type_size(rd16(e.type));
  const uint32_t count = std::min(rd32(e.count), wanted);
  if (size == 0) return kNotValid;
  if (uint64_t(rd32(e.count)) * size <= 4) {
    for (uint32_t i = 0; i < count; ++i) out[i] = value_at(e.value + i * size, size);
    return 0;
  }
  if (!seek_to(rd32(e.value))) return kFileError;
  uint8_t chunk[256];
  for (uint32_t i = 0; i < count;) {
    const uint32_t n = std::min<uint32_t>(count - i, sizeof chunk / size);
    if (!read_exact(chunk, uint16_t(n * size))) return kFileError;
    for (uint32_t k = 0; k < n; ++k) out[i + k] = value_at(chunk + k * size, size);
    i += n;
  }
  return 0;
}

int16_t first_value(const DirectoryEntry& e, uint32_t& value) {
  value = 0;
  if (rd32(e.count) == 0) return 0;
  return read_values(e, &value, 1);
}

// A table of strip offsets or byte counts, one 32-bit value per strip.
int16_t read_strip_table(const DirectoryEntry& e, uint32_t*& table, uint32_t& entries) {
  if (table) release(table);
  table = nullptr;
  entries = rd32(e.count);
  if (entries == 0) return 0;
  if (entries > kMaxStrips) return kNoMemory;
  table = static_cast<uint32_t*>(allocate(entries * 4));
  if (!table) return kNoMemory;
  return read_values(e, table, entries);
}

int16_t set_compression(uint32_t value) {
  tiff.compression = value;
  switch (value) {
    case kNoCompression: case 0: row_source->packing = kPackSpread; return 0;
    case kPackBitsCompression: row_source->packing = kPackBits; return 0;
    case kLzwCompression: row_source->packing = kPackLzw; return 0;
    case kCcittRle: case kCcittGroup3: case kCcittGroup4:
      show_status_line("CCITT compression not supported");
      return kCcittRefused;
    default: return kNotValid;  // JPEG, Deflate and others are not read
  }
}

int16_t handle_entry(const DirectoryEntry& e) {
  RowSource& s = *row_source;
  uint32_t v = 0;
  switch (rd16(e.tag)) {
    case kImageWidth:
      if (const int16_t r = first_value(e, v); r < 0) return r;
      if (v > 0x7FFF) return kSizeConflict;
      s.width = uint16_t(v);
      return 0;
    case kImageLength:
      if (const int16_t r = first_value(e, v); r < 0) return r;
      if (v > 0x7FFF) return kSizeConflict;
      s.height = uint16_t(v);
      return 0;
    case kBitsPerSample: {
      uint32_t bits[3] = {0, 0, 0};
      if (const int16_t r = read_values(e, bits, 3); r < 0) return r;
      for (int i = 0; i < 3; ++i) tiff.bits[i] = uint16_t(std::min<uint32_t>(bits[i], 0xFFFF));
      return 0;
    }
    case kCompression:
      if (const int16_t r = first_value(e, v); r < 0) return r;
      return set_compression(v);
    case kPhotometric:
      if (const int16_t r = first_value(e, v); r < 0) return r;
      s.photometric = uint16_t(v);
      return 0;
    case kStripOffsets: return read_strip_table(e, s.strip_offsets, tiff.strip_entries);
    case kStripByteCounts: return read_strip_table(e, s.strip_byte_counts, tiff.byte_count_entries);
    case kSamplesPerPixel:
      if (const int16_t r = first_value(e, v); r < 0) return r;
      tiff.samples = uint16_t(std::min<uint32_t>(v, 0xFFFF));
      return 0;
    case kRowsPerStrip:
      if (const int16_t r = first_value(e, v); r < 0) return r;
      s.rows_per_strip = uint16_t(std::min<uint32_t>(v, 0xFFFF));
      return 0;
    case kPlanarConfiguration:
      if (const int16_t r = first_value(e, v); r < 0) return r;
      tiff.planar = uint16_t(std::min<uint32_t>(v, 0xFF));
      return 0;
    case kPredictor:
      if (const int16_t r = first_value(e, v); r < 0) return r;
      tiff.predictor = uint16_t(std::min<uint32_t>(v, 0xFFFF));
      return 0;
    case kFillOrder:
      // Pixels stored from the least significant bit are not read.
      if (const int16_t r = first_value(e, v); r < 0) return r;
      return v == 2 ? kNotValid : 0;
    case kColourMap:
      tiff.colour_map = rd32(e.value);
      ++s.remap;
      return 0;
    default: return 0;  // subfile types and all other tags are passed over
  }
}

int16_t read_directory(uint32_t offset) {
  uint8_t count_field[2];
  if (!seek_to(offset) || !read_exact(count_field, 2)) return kFileError;
  const uint16_t count = rd16(count_field);
  for (uint32_t i = 0; i < count; ++i) {
    DirectoryEntry e;
    if (!seek_to(offset + 2 + 12 * i) || !read_exact(&e, sizeof e)) return kFileError;
    if (const int16_t r = handle_entry(e); r < 0) return r;
  }
  return 0;
}

// ---- The picture's layout ------------------------------------------------------------------

// Single-plane pictures of 1, 2, 4, 8 or 16 bits, grey with alpha (the
// alpha is read and not shown), and RGB with 8 or 16 bits a sample (a fourth
// sample, alpha, likewise), the samples of a pixel together or plane after
// plane (not with LZW). 16-bit samples are shown by their high byte. CMYK
// and YCbCr are not read.
int16_t check_layout() {
  RowSource& s = *row_source;
  if (s.width == 0 || s.height == 0 || !s.strip_offsets) return kNotValid;
  // Horizontal differencing is undone for 8 and 16-bit samples; other
  // predictors are not read.
  if (tiff.predictor > 2 || (tiff.predictor == 2 && tiff.bits[0] != 8 && tiff.bits[0] != 16)) return kNotValid;
  tiff.wide = tiff.bits[0] == 16;
  if (tiff.samples == 1) {
    // One sample: the planar configuration makes no difference.
    tiff.planar = 1;
    const uint16_t b = tiff.bits[0];
    if (b == 16 && uint32_t(s.width) * 2 > state.row_capacity) return kSizeConflict;
    return (b == 1 || b == 2 || b == 4 || b == 8 || b == 16) ? 0 : kNotValid;
  }
  if (tiff.planar != 1 && tiff.planar != 2) return kNotValid;
  if (tiff.samples == 2) {
    if (s.photometric > 1) return kNotValid;
    tiff.grey_alpha = true;
  } else if ((tiff.samples != 3 && tiff.samples != 4) || s.photometric != 2) {
    return kNotValid;
  }
  for (int i = 0; i < std::min<int>(tiff.samples, 3); ++i)
    if (tiff.bits[i] != tiff.bits[0] || (tiff.bits[i] != 8 && tiff.bits[i] != 16)) return kNotValid;
  if (tiff.planar == 2) {
    // Planes of LZW strips would be three code streams at once.
    if (row_source->packing == kPackLzw) return kNotValid;
    tiff.plane_count = tiff.samples;
  }
  // A row as the file holds it, and its wider display forms, must fit the
  // row buffer.
  if (uint32_t(s.width) * tiff.samples * (tiff.wide ? 2 : 1) > state.row_capacity) return kSizeConflict;
  return 0;
}

int16_t read_colour_map(uint16_t count) {
  uint8_t map[6 * 256];
  if (!seek_to(tiff.colour_map) || !read_exact(map, uint16_t(6 * count))) return kFileError;
  // All red values, then all green, then all blue; the high byte of each.
  for (uint16_t i = 0; i < count; ++i)
    for (int c = 0; c < 3; ++c) pic_palette[3 * i + c] = uint8_t(rd16(map + 2 * (c * count + i)) >> 8);
  has_palette = 1;
  return 0;
}

// The ramp runs from black to white over the whole range: steps of 256 /
// count would make the brightest grey 128 in a 1-bit file and 240 in a 4-bit
// one, where the file means white.
void grey_ramp(uint16_t count) {
  const uint16_t photometric = row_source->photometric;
  if (photometric > 1) return;  // other interpretations leave the palette alone
  for (int i = 0; i < count; ++i) {
    const int grey = i * 255 / (count - 1);
    const uint8_t v = uint8_t(photometric == 1 ? grey : 255 - grey);
    std::memset(pic_palette + 3 * i, v, 3);
  }
  has_palette = 1;
}

int16_t set_colours() {
  has_palette = 0;
  if (tiff.samples > 1 && !tiff.grey_alpha) {
    state.colour_count = 0;
  } else {
    // 16-bit grey is shown by its high byte: 256 levels.
    state.colour_count = int16_t(1 << std::min<uint16_t>(tiff.bits[0], 8));
    if (tiff.colour_map) {
      if (const int16_t r = read_colour_map(uint16_t(state.colour_count)); r < 0) return r;
    } else {
      grey_ramp(uint16_t(state.colour_count));
    }
  }
  row_source->palette = pic_palette;
  return 0;
}

void set_geometry() {
  RowSource& s = *row_source;
  if (s.rows_per_strip == 0 || s.rows_per_strip > s.height) s.rows_per_strip = s.height;
  s.strip_count = uint16_t((uint32_t(s.height) + s.rows_per_strip - 1) / s.rows_per_strip);
  // The samples delivered: 16-bit ones narrowed to 8, grey's alpha left
  // out. line_bytes stays the bytes of a row in the file.
  const uint32_t shown_samples = tiff.grey_alpha ? 1 : tiff.samples;
  const uint32_t sample_bits = tiff.wide ? 8 : tiff.bits[0];
  s.sample_bits = uint8_t(shown_samples * sample_bits);
  s.pixels_per_byte = uint8_t(s.sample_bits < 8 ? 8 / s.sample_bits : 1);
  s.pixel_bytes = s.row_pixel_bytes = uint8_t((s.sample_bits + 7) / 8);
  s.row_bytes = uint32_t(s.pixel_bytes) * s.width;
  const uint32_t file_pixel_bits = uint32_t(tiff.samples) * tiff.bits[0];
  s.pixel_bits = uint8_t(std::min<uint32_t>(file_pixel_bits, 255));  // as the file holds them
  s.line_bytes = (file_pixel_bits * s.width + 7) / 8;
  if (tiff.plane_count < 1) tiff.plane_count = 1;
  tiff.plane_line_bytes = s.line_bytes / tiff.plane_count;
  s.planes = 1;
  // RGB rows hold red first; a fourth sample makes a 32-bit row.
  s.source_kind = shown_samples == 1 ? 1 : tiff.samples == 4 ? 5 : 4;
  s.convert_option = 1;
}

void describe() {
  const char* kind = state.colour_count == 0   ? (tiff.wide ? "48 bit " : "24 bit ")
                     : tiff.colour_map        ? "color map "
                     : tiff.wide              ? "16 bit grey "
                     : tiff.grey_alpha        ? "grey and alpha "
                                              : "";
  char planar[8];
  std::snprintf(planar, sizeof planar, "%u", unsigned(tiff.planar));
  join(picture.info_text, kInfoTextSize, "TIFF ", kind, planar, " plane",
       row_source->packing == kPackLzw ? " LZW compressed" : "", " image ");
}

// LZW of the first TIFF writers: codes least significant bit first, which
// the stream's first bytes show (a clear code written that way starts 00h
// then an odd byte). Those files are not read.
bool old_style_lzw() {
  uint8_t start[2];
  if (!seek_to(row_source->strip_offsets[0]) || !read_exact(start, 2)) return false;
  return start[0] == 0 && (start[1] & 1);
}

int16_t decode_header() {
  free_strip_tables();
  tiff = TiffState{};
  TiffHeader h;
  if (!read_exact(&h, sizeof h)) return kFileError;
  tiff.big_endian = h.byte_order[0] == 'M' && h.byte_order[1] == 'M';
  if (rd16(h.magic) != 42) return kNotValid;
  RowSource& s = *row_source;
  s = RowSource{};
  s.source = kSourceTiffStrips;
  s.planes = 1;
  s.pixel_bytes = 1;
  s.packing = kPackSpread;
  tiff.bits[0] = 1;
  tiff.samples = 1;
  tiff.planar = 1;
  tiff.compression = kNoCompression;
  state.colour_count = 0;
  int16_t r = read_directory(rd32(h.directory));
  if (r == 0) r = check_layout();
  if (r == 0) r = set_colours();
  if (r < 0) {
    free_strip_tables();
    return r;
  }
  set_geometry();
  if (s.packing == kPackLzw) {
    s.source = kSourceTiffLzw;
    if (old_style_lzw()) {
      free_strip_tables();
      return kNotValid;
    }
  }
  state.image_width = int16_t(s.width);
  state.image_height = int16_t(s.height);
  describe();
  palette_pending = 1;
  s.convert = uint16_t(has_palette);
  return has_palette;
}

// ---- The strip reader -----------------------------------------------------------------------

// Starts strip `n`: seeks to its data and empties the reader's buffer. A
// strip whose offset cannot be reached delivers nothing.
void start_strip(RowSource& s, uint32_t n) {
  tiff.strip = n;
  tiff.strip_rows_left = s.rows_per_strip;
  tiff.strip_bytes_left = 0;
  tiff.run_left = 0;
  reader.read_pos = reader.read_buffer;
  reader.read_count = 0;
  if (n >= tiff.strip_entries || !seek_to(s.strip_offsets[n])) return;
  uint32_t bytes = uint32_t(s.rows_per_strip) * tiff.plane_line_bytes;
  // PackBits strips are as long as their byte count says (when it is sane).
  if (s.packing == kPackBits && s.strip_byte_counts && n < tiff.byte_count_entries) {
    const uint32_t stored = s.strip_byte_counts[n];
    if (stored > 0) bytes = std::min(stored, 2 * bytes + 64);
  }
  tiff.strip_bytes_left = bytes;
}

// The next byte of the strip, or -1 when the strip (or the file) has ended.
// The reader's buffer is loaded with no more than the strip holds.
int strip_byte() {
  if (reader.read_count <= 0) {
    if (tiff.strip_bytes_left == 0 || !reader.read_buffer) return -1;
    const uint16_t n = uint16_t(std::min<uint32_t>(tiff.strip_bytes_left, reader.read_buffer_size));
    reader.read_pos = reader.read_buffer;
    reader.read_count = file_read(reader.read_buffer, n, work_buffers.picture_file);
    if (reader.read_count <= 0) {
      tiff.strip_bytes_left = 0;
      reader.read_count = 0;
      return -1;
    }
    tiff.strip_bytes_left -= uint32_t(reader.read_count);
  }
  --reader.read_count;
  return *reader.read_pos++;
}

// Copies up to n bytes of the strip to `out`; the count copied.
uint32_t strip_bytes(uint8_t* out, uint32_t n) {
  uint32_t copied = 0;
  while (copied < n) {
    if (reader.read_count <= 0) {
      const int b = strip_byte();
      if (b < 0) break;
      if (out) out[copied] = uint8_t(b);
      ++copied;
      continue;
    }
    const uint32_t take = std::min<uint32_t>(n - copied, uint32_t(reader.read_count));
    if (out) std::memcpy(out + copied, reader.read_pos, take);
    reader.read_pos += take;
    reader.read_count = int16_t(reader.read_count - int16_t(take));
    copied += take;
  }
  return copied;
}

// One row of PackBits data (of one plane): its decoded bytes, of which the
// first `kept` are stored. A run that some writers let cross the end of a
// row goes on into the next row of the strip, as the strip's data means.
uint32_t unpack_bits_row(uint8_t* out, uint32_t kept) {
  uint32_t filled = 0;
  const uint32_t total = tiff.plane_line_bytes;
  while (filled < total) {
    if (tiff.run_left == 0) {
      const int c = strip_byte();
      if (c < 0) break;
      tiff.run_literal = c < 0x80;
      // c + 1 literal bytes, or 1 - c repeats of one byte (c a signed
      // byte: 80h repeats 129 times as well).
      tiff.run_left = tiff.run_literal ? uint16_t(c + 1) : uint16_t(1 - int(int8_t(c)));
      if (!tiff.run_literal) {
        const int b = strip_byte();
        if (b < 0) break;
        tiff.run_value = uint8_t(b);
      }
    }
    for (; tiff.run_left > 0 && filled < total; --tiff.run_left, ++filled) {
      int b = tiff.run_value;
      if (tiff.run_literal && (b = strip_byte()) < 0) {
        tiff.run_left = 0;
        return filled;
      }
      if (filled < kept) out[filled] = uint8_t(b);
    }
  }
  return filled;
}

// Horizontal differencing: each sample was stored as its difference from
// the same sample of the pixel before it.
void undo_differencing(uint8_t* row, uint32_t bytes) {
  if (tiff.predictor != 2) return;
  const uint32_t step = tiff.samples;
  if (tiff.wide) {
    // 16-bit samples, added as words in the file's byte order.
    const int high = tiff.big_endian ? 0 : 1;
    for (uint32_t i = step; i < bytes / 2; ++i) {
      uint8_t* p = row + 2 * i;
      const uint8_t* q = p - 2 * step;
      const uint16_t v = uint16_t((p[high] << 8 | p[1 - high]) + (q[high] << 8 | q[1 - high]));
      p[high] = uint8_t(v >> 8);
      p[1 - high] = uint8_t(v);
    }
    return;
  }
  for (uint32_t i = step; i < bytes; ++i) row[i] = uint8_t(row[i] + row[i - step]);
}

// The row as the file holds it into the samples delivered, in place: the
// high byte of each 16-bit sample, then grey without its alpha. Returns the
// bytes left.
uint32_t narrow_samples(uint8_t* row, uint32_t bytes) {
  if (tiff.wide) {
    const int high = tiff.big_endian ? 0 : 1;
    bytes /= 2;
    for (uint32_t i = 0; i < bytes; ++i) row[i] = row[2 * i + high];
  }
  if (tiff.grey_alpha) {
    bytes /= 2;
    for (uint32_t i = 0; i < bytes; ++i) row[i] = row[2 * i];
  }
  return bytes;
}

// One row of a planar picture: the row of each plane read in turn, from
// where that plane's reading stopped, and its samples put in their places
// in `row` (the first `kept` bytes of the interleaved row). Returns the
// bytes stored, less than `kept` when a plane's data ended.
uint32_t read_planar_row(RowSource& s, uint8_t* row, uint32_t kept) {
  static std::vector<uint8_t> plane_row;
  if (plane_row.size() < state.row_capacity) plane_row.resize(state.row_capacity);
  uint8_t* const line = plane_row.data();
  const uint32_t sample = tiff.wide ? 2 : 1, step = sample * tiff.plane_count;
  const uint32_t kept_pixels = kept / step;
  uint32_t stored = 0;
  for (uint16_t k = 0; k < tiff.plane_count; ++k) {
    PlaneReading& p = planes[k];
    tiff.strip = p.strip;
    tiff.strip_rows_left = p.strip_rows_left;
    tiff.strip_bytes_left = p.strip_bytes_left;
    tiff.run_left = p.run_left;
    tiff.run_literal = p.run_literal;
    tiff.run_value = p.run_value;
    reader.read_pos = reader.read_buffer;
    reader.read_count = 0;
    if (tiff.strip_rows_left == 0) {
      // The next strip of this plane: the planes' strips follow each other.
      // (strip UINT32_MAX: none started yet.)
      const uint32_t next = p.strip + 1;
      start_strip(s, uint32_t(k) * s.strip_count + next);
      tiff.strip = next;
    } else if (!seek_to(p.position)) {
      tiff.strip_bytes_left = 0;
    }
    --tiff.strip_rows_left;
    const uint32_t want = kept_pixels * sample;
    uint32_t got;
    if (s.packing == kPackBits) {
      got = unpack_bits_row(line, want);
      got = std::min(got, want);
    } else {
      got = strip_bytes(line, want);
      if (got == want) strip_bytes(nullptr, tiff.plane_line_bytes - want);
    }
    for (uint32_t i = 0; i < got / sample; ++i)
      for (uint32_t b = 0; b < sample; ++b) row[i * step + k * sample + b] = line[i * sample + b];
    stored += got;
    // Where this plane stopped: the bytes loaded and not yet taken go back.
    const int32_t at = file_seek(work_buffers.picture_file, 0, 1);
    p = PlaneReading{tiff.strip, tiff.strip_rows_left, tiff.strip_bytes_left + uint32_t(std::max<int16_t>(reader.read_count, 0)),
                     uint32_t(std::max<int32_t>(at, 0)) - uint32_t(std::max<int16_t>(reader.read_count, 0)),
                     tiff.run_left, tiff.run_literal, tiff.run_value};
  }
  reader.read_count = 0;
  return stored;
}

// Spreads packed pixels in place from the end: most significant bits first.
void spread_pixels(uint8_t* row, uint32_t bytes, uint8_t per_byte) {
  if (per_byte <= 1) return;
  const int bits = 8 / per_byte;
  const uint8_t mask = uint8_t((1 << bits) - 1);
  for (int32_t i = int32_t(bytes) - 1; i >= 0; --i) {
    const uint8_t b = row[i];
    for (int k = per_byte - 1; k >= 0; --k) row[i * per_byte + k] = uint8_t((b >> ((per_byte - 1 - k) * bits)) & mask);
  }
}

}  // namespace

int32_t read_tiff_strip_row(RowSource* source) {
  RowSource& s = *source;
  if (s.restart) {
    s.restart = 0;
    s.rows_left = s.height;
    s.convert_option = 1;
    tiff.strip_rows_left = 0;
    tiff.strip = 0;
    // The bytes of a file row that fit the row buffer once spread.
    tiff.kept_line_bytes = std::min<uint32_t>(s.line_bytes, state.row_capacity / s.pixels_per_byte);
    if (tiff.plane_count > 1) {
      for (PlaneReading& p : planes) p = PlaneReading{UINT32_MAX, 0, 0, 0, 0, false, 0};
    } else {
      start_strip(s, 0);
    }
  }
  if (s.rows_left == 0) return 0;
  if (s.planes != 1) return int32_t(std::min<uint32_t>(s.row_bytes, state.row_capacity));
  uint8_t* row = s.row;
  const uint32_t kept = tiff.kept_line_bytes;
  uint32_t got;
  if (tiff.plane_count > 1) {
    got = read_planar_row(s, row, kept);
  } else {
    if (tiff.strip_rows_left == 0) start_strip(s, tiff.strip + 1);
    --tiff.strip_rows_left;
    if (s.packing == kPackBits) {
      got = unpack_bits_row(row, kept);
    } else {
      got = strip_bytes(row, kept);
      if (got == kept) strip_bytes(nullptr, s.line_bytes - kept);
    }
  }
  // A strip that ends early is shown as far as it goes: its last row with
  // the rest black, and no rows after it.
  const uint32_t wanted = s.packing == kPackBits && tiff.plane_count <= 1 ? s.line_bytes : kept;
  if (got < wanted) {
    note_data_ended(int32_t(s.height) - s.rows_left);
    s.rows_left = 1;  // read_row counts this row: none follow
    if (got == 0) return 0;
    if (got < kept) std::memset(row + got, 0, kept - got);
  }
  undo_differencing(row, kept);
  const uint32_t shown = narrow_samples(row, kept);
  spread_pixels(row, shown, s.pixels_per_byte);
  return int32_t(std::min<uint32_t>(s.row_bytes, state.row_capacity));
}

namespace {

// ---- Pixel phase ----------------------------------------------------------------------------

struct TiffDraw {
  uint16_t video_segment;
  int16_t to_memory;
  bool true_colour;
  uint8_t per_byte;  // LZW: pixels per byte of a stream row
};
TiffDraw draw;

int16_t draw_strip_rows() {
  RowSource& s = *row_source;
  start_row_drawing(draw.true_colour, draw.to_memory);
  int16_t result = 0;
  for (uint16_t r = 0; r < s.height; ++r) {
    const int32_t n = read_row(row_source);
    if (n <= 0) break;
    draw_source_row(draw.video_segment, int16_t(r), draw.to_memory, n);
    if (poll_key(kPollCheck) == 27) {
      result = 27;
      break;
    }
  }
  end_row_drawing();
  return result;
}

int16_t lzw_row(void*, int16_t, int16_t y, uint32_t count) {
  const RowSource& s = *row_source;
  // Rows below the display's last line cannot be drawn: the picture ends.
  if (y >= state.virtual_rows) return 27;
  const int16_t picture_row = int16_t(y - state.margin_y);
  undo_differencing(state.scratch_buffer, std::min<uint32_t>(count, state.row_capacity));
  narrow_samples(state.scratch_buffer, std::min<uint32_t>(count, state.row_capacity));
  const uint16_t shown = uint16_t(std::max<int16_t>(state.double_size ? state.shown_width / 2 : state.shown_width, 0));
  if (draw.true_colour) {
    draw_direct_row(draw.video_segment, picture_row, draw.to_memory, std::min<uint16_t>(shown, s.width),
                    int16_t(s.source_kind), 1);
  } else {
    spread_pixels(state.scratch_buffer, std::min<uint32_t>(count, state.row_capacity / draw.per_byte), draw.per_byte);
    put_row(draw.video_segment, state.margin_x, y, draw.to_memory, int16_t(std::min<uint32_t>(shown, state.row_capacity)), 1);
  }
  return poll_key(kPollCheck) == 27 ? 27 : 0;
}

// Each strip is its own code stream: strips that end with an end code, or
// that do not follow each other in the file, are read all the same.
int16_t draw_lzw_strips() {
  RowSource& s = *row_source;
  draw.per_byte = s.pixels_per_byte;
  if (draw.true_colour) start_direct_rows(draw.to_memory);
  const uint32_t stream_row = s.line_bytes;
  for (uint32_t n = 0; n < s.strip_count && n < tiff.strip_entries; ++n) {
    const uint32_t first = n * s.rows_per_strip;
    if (!seek_to(s.strip_offsets[n]) || refill_read_buffer() == 0) {
      note_data_ended(int32_t(first));
      break;
    }
    const uint16_t rows = uint16_t(std::min<uint32_t>(s.rows_per_strip, s.height - first));
    const LzwImage image{stream_row, rows, 0, int16_t(state.margin_y + first), 8, false, true};
    // A stop key or a bad code ends the picture, and so does data that
    // ends before the strip's rows do.
    if (lzw_expand(image, lzw_row, nullptr) != 0) break;
    if (lzw_end.ended) {
      note_data_ended(int32_t(first + lzw_end.rows));
      break;
    }
  }
  return 0;
}

int16_t decode_pixels(uint16_t video_segment, int16_t to_memory) {
  begin_display(to_memory);
  draw = TiffDraw{video_segment, to_memory, row_source->pixel_bytes > 1, 1};
  int16_t result = 0;
  if (row_source->packing == kPackLzw) {
    result = draw_lzw_strips();
  } else {
    result = draw_strip_rows();
  }
  free_strip_tables();
  return result == 27 ? 27 : 0;
}

}  // namespace

int16_t decode_tiff(int16_t phase, uint16_t video_segment, int16_t to_memory) {
  if (phase == 0) return decode_header();
  return decode_pixels(video_segment, to_memory);
}
