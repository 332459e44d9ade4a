// The LZW code expander: GIF codes (least significant bit first, in data
// sub-blocks) and TIFF codes (most significant bit first, one early width
// step). Strings are built on a byte stack and copied to the row in one move.
#include "decode/lzw.h"

#include <algorithm>
#include <cstring>

#include "state/state.h"
#include "decode/decoder.h"
#include "platform/platform.h"

namespace {

constexpr int kNoCode = -1;  // the data ended before a whole code

// Where the rows of the image go: the current row, the pass and the step.
struct RowWalk {
  int32_t top;        // the image's first screen row
  int32_t current;    // screen row of the row being built
  int32_t rows_left;  // rows left in this pass
  int pass;           // 0..3
  int step;           // 8 in the passes of an interlaced image, else 1
  bool interlaced;
  uint16_t height;
  bool done;          // every row of the image has been handed on
};

void start_walk(RowWalk& w, const LzwImage& image) {
  w.top = image.y;
  w.current = image.y;
  w.height = image.height;
  w.rows_left = image.height;
  w.pass = 0;
  w.interlaced = image.interlaced;
  w.step = image.interlaced ? 8 : 1;
  w.done = image.height == 0;
}

// Interlaced passes: rows 0, 8, 16, ... then 4, 12, ..., 2, 6, ..., 1, 3, ...
// A non-interlaced image ends after its last row: data past it is not drawn
// over the rows of the picture.
void advance_row(RowWalk& w) {
  w.current += w.step;
  w.rows_left -= w.step;
  while (w.rows_left <= 0) {
    if (!w.interlaced || w.pass == 3) {
      w.done = true;
      return;
    }
    ++w.pass;
    static constexpr int kStart[4] = {0, 4, 2, 1};
    static constexpr int kStep[4] = {8, 8, 4, 2};
    w.current = w.top + kStart[w.pass];
    w.step = kStep[w.pass];
    w.rows_left = int32_t(w.height) - kStart[w.pass];
  }
}

// Beside the prefix and suffix tables: each code's string length and its
// first eight bytes, so that a short string goes out in one 8-byte move and
// a long one walks its chain only down to its first eight bytes.
constexpr int kHeadBytes = 8;
struct StringHeads {
  uint8_t head[kLzwMaxCodes][kHeadBytes];
  uint16_t length[kLzwMaxCodes];
};
StringHeads heads;

void start_heads(int clear_code) {
  for (int c = 0; c < clear_code; ++c) {
    heads.head[c][0] = uint8_t(c);
    heads.length[c] = 1;
  }
}

// The new code `code`: the string of `previous` and one byte more.
inline void add_head(int code, int previous, uint8_t last) {
  const uint16_t n = heads.length[previous];
  std::memcpy(heads.head[code], heads.head[previous], kHeadBytes);
  if (n < kHeadBytes) heads.head[code][n] = last;
  heads.length[code] = uint16_t(n + 1);
}

// The expander's state for one image.
struct Expander {
  LzwTables* t;
  bool tiff;
  // Code reading.
  uint32_t bits;       // the bit reservoir
  int bit_count;       // bits of the reservoir not yet used
  int block_left;      // bytes left in the current data sub-block (GIF)
  bool terminated;     // the image's zero-length sub-block has been read
  bool data_ended;
  // The table.
  int clear_code, end_code, next_free, width, width_limit;
  uint32_t mask;
  int previous;
  uint8_t first_char;
  // Row building.
  uint8_t* row;
  uint32_t row_length;  // bytes per row in the stream
  uint32_t kept;        // bytes per row kept in the row buffer
  uint32_t fill;        // bytes of the row built so far
  bool row_handed;      // a row of this image has been handed on
  uint16_t rows_handed;
  RowWalk walk;
  int16_t x;
  LzwRowFn row_fn;
  void* context;
};

// The next data byte of the stream, or -1 at the end of the data. A GIF
// sub-block's length byte is read when its first data byte is wanted, so the
// bits of the last byte before the terminator are still used.
inline int next_byte(Expander& e) {
  if (!e.tiff && e.block_left == 0) {
    const int16_t length = read_byte();
    if (length == kReadEnd || (length & 0xFF) == 0) {
      e.terminated = length != kReadEnd;
      return -1;
    }
    e.block_left = length & 0xFF;
  }
  const int16_t b = read_byte();
  if (b == kReadEnd) return -1;
  --e.block_left;
  return b & 0xFF;
}

inline int read_code(Expander& e) {
  while (e.bit_count < e.width) {
    const int b = e.data_ended ? -1 : next_byte(e);
    if (b < 0) {
      e.data_ended = true;
      return kNoCode;
    }
    if (e.tiff) {
      e.bits = (e.bits << 8) | uint32_t(b);
    } else {
      e.bits |= uint32_t(b) << e.bit_count;
    }
    e.bit_count += 8;
  }
  int code;
  if (e.tiff) {
    code = int((e.bits >> (e.bit_count - e.width)) & e.mask);
  } else {
    code = int(e.bits & e.mask);
    e.bits >>= e.width;
  }
  e.bit_count -= e.width;
  return code;
}

void init_table(Expander& e, int code_size) {
  e.clear_code = 1 << code_size;
  e.end_code = e.clear_code + 1;
  e.next_free = e.clear_code + 2;
  e.width = code_size + 1;
  e.width_limit = 2 * e.clear_code;
  e.mask = (1u << e.width) - 1;
}

int16_t hand_on_row(Expander& e) {
  e.row_handed = true;
  ++e.rows_handed;
  const RowWalk& w = e.walk;
  int16_t result = 0;
  if (w.current >= 0 && w.current <= 0x7FFF) result = e.row_fn(e.context, e.x, int16_t(w.current), e.kept);
  advance_row(e.walk);
  return result == 27 ? 27 : 0;
}

// Appends n bytes of a string to the row, handing on every row it completes.
// Returns 27 when stopped; sets walk.done after the image's last row.
int16_t append(Expander& e, const uint8_t* s, int n) {
  if (e.row_length == 0) return 0;
  while (n > 0 && !e.walk.done) {
    const int take = int(std::min<uint32_t>(uint32_t(n), e.row_length - e.fill));
    if (e.fill < e.kept) std::memcpy(e.row + e.fill, s, size_t(std::min<uint32_t>(uint32_t(take), e.kept - e.fill)));
    e.fill += uint32_t(take);
    s += take;
    n -= take;
    if (e.fill == e.row_length) {
      e.fill = 0;
      if (hand_on_row(e) == 27) return 27;
    }
  }
  return 0;
}

// The end of the image: a row that is the only one and is not complete is
// still shown, its missing pixels 0.
int16_t finish(Expander& e) {
  if (!e.row_handed && e.fill > 0 && !e.walk.done) {
    if (e.fill < e.kept) std::memset(e.row + e.fill, 0, size_t(e.kept - e.fill));
    if (hand_on_row(e) == 27) return 27;
  }
  return 0;
}

// Passes over what is left of the image's data sub-blocks, up to and with
// the terminator, so that no data byte is taken for a block introducer.
void skip_rest_of_blocks(Expander& e) {
  if (e.tiff || e.terminated || e.data_ended) return;
  for (;;) {
    while (e.block_left > 0) {
      if (read_byte() == kReadEnd) return;
      --e.block_left;
    }
    const int16_t length = read_byte();
    if (length == kReadEnd || (length & 0xFF) == 0) return;
    e.block_left = length & 0xFF;
  }
}

// Results of table_codes besides the expansion's own (0, 27, kBadCode).
constexpr int16_t kTableCleared = 1;  // a clear code: the table starts again
constexpr int16_t kMoreCodes = 2;     // stopped after kCodesPerCall codes
constexpr int kCodesPerCall = 4096;

// The codes that follow a table's first one, until a clear code, the end,
// or kCodesPerCall codes (the caller calls again). A picture's codes are
// taken in calls of a few thousand, not in one: a compiler that first runs a
// function unoptimized and optimizes it for its later calls (the browser's)
// then runs most of the picture optimized.
[[gnu::noinline]] int16_t table_codes(Expander& e, int code_size) {
  LzwTables& t = *e.t;
  uint8_t* const stack_end = t.stack + sizeof t.stack;
  for (int count = 0; count < kCodesPerCall; ++count) {
    const int code = read_code(e);
    if (code == kNoCode || code == e.end_code) return finish(e);
    if (code == e.clear_code) {
      init_table(e, code_size);
      return kTableCleared;
    }
    if (code > e.next_free) return kBadCode;
    // The string's first character: its own, or for the code not yet in
    // the table (the previous string plus that string's first character)
    // the previous one's.
    e.first_char = heads.head[code == e.next_free ? e.previous : code][0];
    if (e.next_free < kLzwMaxCodes) {
      t.suffix[e.next_free] = e.first_char;
      t.prefix[e.next_free] = uint16_t(e.previous);
      add_head(e.next_free, e.previous, e.first_char);
      ++e.next_free;
    }
    e.previous = code;
    if (e.next_free + (e.tiff ? 1 : 0) >= e.width_limit && e.width < kLzwMaxBits) {
      ++e.width;
      e.width_limit *= 2;
      e.mask = e.mask * 2 + 1;
    }
    // Straight into the row when the string ends inside it: a short one
    // in one move (the bytes past its end are overwritten by the next),
    // a long one from its end back to its first eight bytes.
    const int n = heads.length[code];
    const int32_t room = int32_t(std::min<uint32_t>(e.kept, e.row_length - 1)) - int32_t(e.fill);
    if (n <= kHeadBytes && room >= kHeadBytes) {
      std::memcpy(e.row + e.fill, heads.head[code], kHeadBytes);
      e.fill += uint32_t(n);
      continue;
    }
    uint8_t* at = n <= room ? e.row + e.fill : stack_end - n;
    int c = code;
    for (uint8_t* end = at + n; heads.length[c] > kHeadBytes; c = t.prefix[c]) *--end = t.suffix[c];
    std::memcpy(at, heads.head[c], size_t(std::min<int>(n, kHeadBytes)));
    if (n <= room) {
      e.fill += uint32_t(n);
      continue;
    }
    if (append(e, at, n) == 27) return 27;
    if (e.walk.done) return 0;
  }
  return kMoreCodes;
}

// Steps 5 and 6 of the expansion: the codes after a clear code, until the end.
int16_t run_codes(Expander& e, int code_size) {
  for (;;) {
    // The first code after a clear code (or of the stream) is a root.
    int code = read_code(e);
    while (code == e.clear_code) {
      init_table(e, code_size);
      code = read_code(e);
    }
    if (code == kNoCode || code == e.end_code) return finish(e);
    if (code > e.end_code) return kBadCode;
    e.previous = code;
    e.first_char = uint8_t(code);
    if (append(e, &e.first_char, 1) == 27) return 27;
    if (e.walk.done) return 0;
    int16_t result;
    do result = table_codes(e, code_size);
    while (result == kMoreCodes);
    if (result != kTableCleared) return result;
  }
}

}  // namespace

LzwEnd lzw_end;

int16_t lzw_expand(const LzwImage& image, LzwRowFn row_fn, void* context) {
  lzw_end = LzwEnd{};
  if (!work_buffers.lzw || !state.scratch_buffer) return kNoMemory;
  const int code_size = image.tiff_mode ? 8 : image.code_size;
  if (code_size < 2 || code_size > 9) return kBadCode;
  Expander e{};
  e.t = reinterpret_cast<LzwTables*>(work_buffers.lzw);
  e.tiff = image.tiff_mode;
  e.row = state.scratch_buffer;
  e.row_length = image.width;
  e.kept = std::min<uint32_t>(image.width, state.row_capacity);
  e.x = image.x;
  e.row_fn = row_fn;
  e.context = context;
  start_walk(e.walk, image);
  init_table(e, code_size);
  start_heads(e.clear_code);
  const int16_t result = run_codes(e, code_size);
  lzw_end = LzwEnd{result == 0 && e.data_ended && !e.walk.done, e.rows_handed};
  if (result == 0) skip_rest_of_blocks(e);
  return result;
}
