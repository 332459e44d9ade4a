// The IFF decoder: the header phase reads the fixed 40-byte record (FORM,
// form type, BMHD) and scans the bytes after it for the colour map and the
// start of the pixel data; the pixel phase reads the body row by row,
// combining the plane lines of ILBM pictures into one byte per pixel.
#include "decode/iff.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "state/results.h"
#include "state/state.h"
#include "display/picture_start.h"
#include "decode/decoder.h"
#include "decode/direct_rows.h"
#include "decode/row_source.h"
#include "display/mode_choice.h"
#include "display/palette.h"
#include "display/pixels.h"
#include "display/poll.h"
#include "display/row_output.h"
#include "platform/platform.h"

namespace {

// Numbers are big-endian. Only the fields the decoder reads are named.
#pragma pack(push, 1)
struct IffHeader {
  char form[4];
  uint8_t form_size[4];
  char form_type[4];  // "PBM " together with the next four bytes selects the chunky layout
  char bmhd[4];
  uint8_t bmhd_size[4];
  uint8_t width[2];
  uint8_t height[2];
  uint8_t position[4];
  uint8_t planes;
  uint8_t masking;
  uint8_t compression;  // nonzero: ByteRun1
  uint8_t rest[9];
};
#pragma pack(pop)
static_assert(sizeof(IffHeader) == 40, "the IFF header record is 40 bytes");

constexpr int kMaxPlanes = 8;  // pic_palette holds 2^8 entries
constexpr uint32_t kCamgHam = 0x800, kCamgExtraHalfBrite = 0x80;

// The decoder's state for one file, set by the header phase.
struct IffState {
  bool pbm;
  bool compressed;
  int planes;
  uint16_t width;        // the picture's own size (twice size doubles image_width)
  int16_t height;
  uint16_t line_bytes;   // one plane line (PBM: one row) in the file, padded to even
  uint16_t kept_bytes;   // the part of it that reaches the row buffer
  uint8_t* planes_buffer;
  uint16_t video_segment;
  int16_t to_memory;
  bool data_ended;       // the reader has delivered the file's last byte
  bool past_end;         // a byte was wanted after that
  // The viewport modes of the CAMG chunk: hold-and-modify (HAM6 with 6
  // planes, HAM8 with 8) is shown as true colour from the map's first 16 or
  // 64 entries; Extra Half-Brite (6 planes) has 64 colours, the last 32 the
  // first 32 at half brightness.
  uint32_t camg;
  bool ham;
  uint32_t map_bytes;    // the bytes the CMAP chunk says it holds
  uint8_t ham_base[3 * 64];
};
IffState iff;

uint16_t be16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }
uint32_t be32(const uint8_t* p) { return uint32_t(be16(p)) << 16 | be16(p + 2); }

// ---- Header phase ---------------------------------------------------------------------

bool chunk_at(const uint8_t* block, int size, int pos, const char* name) {
  return pos >= 0 && pos + 4 <= size && std::memcmp(block + pos, name, 4) == 0;
}

// Takes the colour map of the CMAP chunk at `pos`: colour_count entries, or
// fewer when the chunk holds fewer (the others are black). Returns the
// position after them. A map shorter than the picture's colours is passed
// over by its own length: moving on by colour_count entries would step over
// the start of the next chunk, which is often the body.
int take_colour_map(const uint8_t* block, int size, int pos) {
  const uint32_t stated = pos + 8 <= size ? be32(block + pos + 4) : 0;
  iff.map_bytes = stated;
  pos += 8;
  int bytes = 3 * state.colour_count;
  if (stated < uint32_t(bytes)) bytes = int(stated);
  std::memset(pic_palette, 0, sizeof pic_palette);
  if (pos < size) std::memcpy(pic_palette, block + pos, size_t(std::min(bytes, size - pos)));
  if (!has_palette) {
    const size_t n = std::strlen(picture.info_text);
    join(picture.info_text + n, int(kInfoTextSize - n), " with a color map");
  }
  has_palette = 1;
  palette_pending = 1;
  return pos + bytes + (bytes & 1);
}

// The file offset of the pixel data, or -1 when no BODY chunk starts within
// the bytes read.
int32_t scan_chunks(const uint8_t* block, int size) {
  int pos = 0;
  while (pos < size) {
    if (chunk_at(block, size, pos, "CMAP")) {
      pos = take_colour_map(block, size, pos);
      continue;
    }
    if (chunk_at(block, size, pos, "CAMG") && pos + 12 <= size) {
      iff.camg = be32(block + pos + 8);
      pos += 12;
      continue;
    }
    if (chunk_at(block, size, pos, "BODY")) return int32_t(sizeof(IffHeader)) + pos + 8;
    ++pos;
  }
  return -1;
}

int16_t decode_header() {
  iff = IffState{};
  IffHeader h;
  if (file_read(&h, sizeof h, work_buffers.picture_file) < int16_t(sizeof h)) return kFileError;
  if (std::memcmp(h.form, "FORM", 4) != 0) return kNotValid;
  iff.pbm = std::memcmp(h.form_type, "PBM BMHD", 8) == 0;
  iff.compressed = h.compression != 0;
  join(picture.info_text, kInfoTextSize, iff.compressed ? "compressed " : "", "DPII", iff.pbm ? "e" : "");
  const uint16_t width = be16(h.width), height = be16(h.height);
  // The sizes are 16-bit signed words everywhere after this.
  if (width > 0x7FFF || height > 0x7FFF) return kSizeConflict;
  // Beyond 8 planes the colours would not fit the 256-entry palette; no
  // planes at all is no picture.
  if (h.planes == 0 || h.planes > kMaxPlanes) return kNotValid;
  state.image_width = int16_t(iff.width = width);
  state.image_height = iff.height = int16_t(height);
  iff.planes = h.planes;
  state.colour_count = int16_t(1 << h.planes);

  uint8_t* block = static_cast<uint8_t*>(allocate(kIffScanBytes));
  if (!block) return kNoMemory;
  const int size = file_read(block, kIffScanBytes, work_buffers.picture_file);
  has_palette = 0;
  const int32_t body = scan_chunks(block, size);
  release(block);
  // Without the start of the pixel data there is nothing to show.
  if (body < 0) return kNotValid;
  row_source->pixel_bytes = 1;
  row_source->pixel_bits = 0;
  if ((iff.camg & kCamgHam) && (iff.planes == 6 || iff.planes == 8)) {
    // Hold and modify: true colour, no palette of the picture's own.
    iff.ham = true;
    std::memcpy(iff.ham_base, pic_palette, sizeof iff.ham_base);
    has_palette = 0;
    palette_pending = 0;
    state.colour_count = 0;
    row_source->pixel_bytes = 3;
    const size_t n = std::strlen(picture.info_text);
    join(picture.info_text + n, int(kInfoTextSize - n), iff.planes == 6 ? " HAM6" : " HAM8");
  } else if ((iff.camg & kCamgExtraHalfBrite) && iff.planes == 6) {
    // The upper 32 colours are the lower 32 at half brightness, unless the
    // map holds them itself.
    if (iff.map_bytes <= 3 * 32)
      for (int i = 3 * 32; i < 3 * 64; ++i) pic_palette[i] = uint8_t(pic_palette[i - 3 * 32] >> 1);
    const size_t n = std::strlen(picture.info_text);
    join(picture.info_text + n, int(kInfoTextSize - n), " Extra Half-Brite");
  }
  if (file_seek(work_buffers.picture_file, body, 0) != body) return kFileError;
  return has_palette;
}

// ---- Pixel phase ----------------------------------------------------------------------

// The next byte of the body; 0 once the file has ended, as the reader gives.
uint8_t next_byte() {
  if (iff.data_ended) {
    iff.past_end = true;
    return 0;
  }
  const int16_t b = read_byte();
  if (b < 0) iff.data_ended = true;
  return uint8_t(b & 0xFF);
}

// Where byte `i` of plane line `plane` goes, or null for the fill beyond the
// row buffer.
uint8_t* row_byte(int plane, uint16_t i) {
  if (i >= iff.kept_bytes) return nullptr;
  if (iff.pbm) return state.scratch_buffer + i;
  return iff.planes_buffer + size_t(plane) * iff.kept_bytes + i;
}

// A row of hold-and-modify pixels (in the scratch buffer, one byte each)
// into red, green, blue: the top two bits of each say whether its value
// picks a colour of the map or replaces the blue, red or green of the pixel
// before it; each row starts from the map's first colour.
uint16_t ham_to_rgb(uint16_t count) {
  static std::vector<uint8_t> rgb;
  if (rgb.size() < state.row_capacity) rgb.resize(state.row_capacity);
  count = uint16_t(std::min<uint32_t>(count, state.row_capacity / 3));
  const int value_bits = iff.planes - 2;
  const uint8_t mask = uint8_t((1 << value_bits) - 1);
  uint8_t colour[3] = {iff.ham_base[0], iff.ham_base[1], iff.ham_base[2]};
  for (uint16_t x = 0; x < count; ++x) {
    const uint8_t p = state.scratch_buffer[x];
    const uint8_t v = p & mask;
    // The value widened to 8 bits by repeating its top bits.
    const uint8_t wide = value_bits == 4 ? uint8_t(v << 4 | v) : uint8_t(v << 2 | v >> 4);
    switch (p >> value_bits) {
      case 0: std::memcpy(colour, iff.ham_base + 3 * v, 3); break;
      case 1: colour[2] = wide; break;
      case 2: colour[0] = wide; break;
      default: colour[1] = wide; break;
    }
    std::memcpy(rgb.data() + 3 * x, colour, 3);
  }
  std::memcpy(state.scratch_buffer, rgb.data(), size_t(count) * 3);
  return count;
}

int16_t draw_iff_row(int16_t row) {
  if (!iff.pbm) planes_to_pixels(iff.planes_buffer, state.scratch_buffer, iff.planes, iff.kept_bytes);
  if (iff.ham) {
    const int16_t shown = shown_row_pixels();
    const uint16_t count = ham_to_rgb(uint16_t(std::max<int16_t>(shown, 0)));
    draw_direct_row(iff.video_segment, row, iff.to_memory, count, kRgb24, 1);
    return poll_key(kPollCheck);
  }
  put_row(iff.video_segment, state.margin_x, int16_t(state.margin_y + row), iff.to_memory,
          shown_row_pixels(), 1);
  return poll_key(kPollCheck);
}

int lines_per_row() { return iff.pbm ? 1 : iff.planes; }

// Uncompressed: each row's plane lines byte by byte; the stop key ends at once.
int16_t read_plain_rows() {
  int16_t remembered = 0;
  for (int16_t row = 0; row < iff.height; ++row) {
    // A file that ends early is shown as far as it goes: the row it ends
    // in (the rest of it black), and no rows after it.
    if (iff.data_ended) {
      note_data_ended(row);
      break;
    }
    for (int p = 0; p < lines_per_row(); ++p) {
      for (uint16_t i = 0; i < iff.line_bytes; ++i) {
        if (iff.data_ended && i >= iff.kept_bytes) {
          iff.past_end = true;
          break;  // nothing more to pass over
        }
        const uint8_t b = next_byte();
        if (uint8_t* at = row_byte(p, i)) *at = b;
      }
    }
    const int16_t key = draw_iff_row(row);
    if (key == 27) return 27;
    if (key) remembered = key;
    if (iff.past_end) {
      note_data_ended(row);
      break;
    }
  }
  return remembered;
}

// Where a ByteRun1 stream stands: the plane line being filled, the byte in
// it, and the row.
struct RunPosition {
  int plane = 0;
  uint16_t at = 0;
  int16_t row = 0;
  int16_t remembered = 0;
};

// Stores one byte; a completed row is drawn at once, so a run that spills
// over the end of its row carries into the next row and never past the
// buffers. False after the last row.
bool store(RunPosition& r, uint8_t b) {
  if (r.row >= iff.height) return false;
  if (uint8_t* at = row_byte(r.plane, r.at)) *at = b;
  if (++r.at < iff.line_bytes) return true;
  r.at = 0;
  if (++r.plane < lines_per_row()) return true;
  r.plane = 0;
  // The stop key does not interrupt a compressed picture: it is remembered.
  if (const int16_t key = draw_iff_row(r.row)) r.remembered = key;
  return ++r.row < iff.height;
}

// Once the data has ended every further byte is 0: the rows left (or,
// with `one_row`, the row begun) are completed with zeros without reading
// byte by byte.
void finish_with_zeros(RunPosition& r, bool one_row = false) {
  if (one_row && r.plane == 0 && r.at == 0) return;  // no row begun
  for (bool first = true; r.row < iff.height && (first || !one_row); first = false) {
    for (int p = r.plane; p < lines_per_row(); ++p) {
      const uint16_t from = p == r.plane ? r.at : 0;
      if (uint8_t* at = row_byte(p, from)) std::memset(at, 0, iff.kept_bytes - from);
    }
    r.plane = 0;
    r.at = 0;
    if (const int16_t key = draw_iff_row(r.row)) r.remembered = key;
    ++r.row;
  }
}

int16_t read_compressed_rows() {
  RunPosition r;
  // A picture whose lines hold no bytes has rows all the same.
  if (iff.line_bytes == 0) {
    finish_with_zeros(r);
    return r.remembered;
  }
  while (r.row < iff.height) {
    if (iff.data_ended) {
      // Shown as far as it goes: the row the data ends in, no rows after it.
      note_data_ended(r.row);
      finish_with_zeros(r, true);
      break;
    }
    const int8_t c = int8_t(next_byte());
    if (c < 0) {
      // 1 - c copies: 80h repeats 129 times, as the count is taken.
      const uint8_t b = next_byte();
      for (int n = 1 - c; n > 0; --n)
        if (!store(r, b)) break;
    } else {
      for (int n = c + 1; n > 0; --n)
        if (!store(r, next_byte())) break;
    }
  }
  return r.remembered;
}

int16_t decode_pixels(uint16_t video_segment, int16_t to_memory) {
  iff.video_segment = video_segment;
  iff.to_memory = to_memory;
  iff.data_ended = false;
  iff.past_end = false;
  refill_read_buffer();
  const uint32_t pixels = iff.width;
  if (iff.pbm) {
    iff.line_bytes = uint16_t(pixels + (pixels & 1));
    iff.kept_bytes = uint16_t(std::min<uint32_t>(iff.line_bytes, state.row_capacity));
  } else {
    const uint32_t m = (pixels + 7) / 8;
    iff.line_bytes = uint16_t(m + (m & 1));
    // A plane line longer than an eighth of the row buffer gives more
    // pixels than it holds: the rest is read and passed over.
    iff.kept_bytes = uint16_t(std::min<uint32_t>(iff.line_bytes, state.row_capacity / 8));
    iff.planes_buffer = static_cast<uint8_t*>(allocate(std::max<uint32_t>(1, uint32_t(iff.planes) * iff.kept_bytes)));
    if (!iff.planes_buffer) return kNoMemory;
    std::memset(iff.planes_buffer, 0, size_t(iff.planes) * iff.kept_bytes);
  }
  begin_display(to_memory);
  if (iff.ham) start_direct_rows(to_memory);
  const int16_t result = iff.compressed ? read_compressed_rows() : read_plain_rows();
  release(iff.planes_buffer);
  iff.planes_buffer = nullptr;
  return result;
}

}  // namespace

void planes_to_pixels(const uint8_t* planes_buffer, uint8_t* out, int planes, int plane_bytes) {
  std::memset(out, 0, size_t(plane_bytes) * 8);
  for (int k = 0; k < planes; ++k) {
    const uint8_t* line = planes_buffer + size_t(k) * plane_bytes;
    const uint8_t bit = uint8_t(1 << k);
    for (int i = 0; i < plane_bytes; ++i) {
      const uint8_t b = line[i];
      if (!b) continue;
      uint8_t* pixel = out + size_t(i) * 8;
      for (int j = 0; j < 8; ++j)
        if (b & (0x80 >> j)) pixel[j] |= bit;
    }
  }
}

int16_t decode_iff(int16_t phase, uint16_t video_segment, int16_t to_memory) {
  if (phase == 0) return decode_header();
  return decode_pixels(video_segment, to_memory);
}
