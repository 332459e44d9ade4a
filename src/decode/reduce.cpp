// Colour reduction by splitting the 5-bit colour cube into boxes.
#include "decode/reduce.h"

#include <algorithm>
#include <cstring>

#include "state/results.h"
#include "state/state.h"
#include "decode/decoder.h"
#include "decode/palette_map_state.h"
#include "decode/row_source.h"
#include "display/pixels.h"
#include "platform/platform.h"

uint16_t reduction_table = 0;

namespace {

// The table is worked on in host memory; its DOS block holds the inverse
// map once the picture mode stores it there. `inverse` is the same map kept
// beside it for the per-pixel lookup of every drawn row, as a far pointer
// to the block would be used: a call into the machine per pixel costs as
// much as decoding the pixel.
struct ReductionWork {
  uint8_t cells[kColourTableSize];
  uint8_t inverse[kColourTableSize];
};
ReductionWork work;

uint32_t cell_index(int r, int g, int b) {
  return uint32_t(r << 10 | g << 5 | b);
}

// Bounds of a box in 5-bit values, [lo, hi] per component.
struct Bounds {
  int lo[3], hi[3];
};

Bounds bounds_of(const ColourBox& box) {
  Bounds b{};
  for (int c = 0; c < 3; ++c) {
    b.lo[c] = box.lower[c] >> 3;
    b.hi[c] = box.upper[c] >> 3;
  }
  return b;
}

// Whether any cell of the box is marked with component `side` fixed at `plane`.
bool plane_marked(const Bounds& b, int side, int plane, const uint8_t* table) {
  int lo[3] = {b.lo[0], b.lo[1], b.lo[2]}, hi[3] = {b.hi[0], b.hi[1], b.hi[2]};
  lo[side] = hi[side] = plane;
  for (int r = lo[0]; r <= hi[0]; ++r)
    for (int g = lo[1]; g <= hi[1]; ++g)
      for (int bl = lo[2]; bl <= hi[2]; ++bl)
        if (table[cell_index(r, g, bl)]) return true;
  return false;
}

uint16_t count_marked(const Bounds& b, const uint8_t* table) {
  uint16_t n = 0;
  for (int r = b.lo[0]; r <= b.hi[0]; ++r)
    for (int g = b.lo[1]; g <= b.hi[1]; ++g)
      for (int bl = b.lo[2]; bl <= b.hi[2]; ++bl)
        if (table[cell_index(r, g, bl)]) ++n;
  return n;
}

// Marks the cell of each palette colour; returns the cells newly marked.
uint16_t mark_palette(const uint8_t* colours, int count, uint8_t* table) {
  std::memset(table, 0, kColourTableSize);
  uint16_t distinct = 0;
  for (int i = 0; i < count; ++i) {
    const uint8_t* c = colours + 3 * i;
    uint8_t& cell = table[colour_cell(c[0], c[1], c[2])];
    if (!cell) {
      cell = 1;
      ++distinct;
    }
  }
  return distinct;
}

int fullest_box(const ColourBox* boxes, int n) {
  int best = 0;
  for (int i = 1; i < n; ++i)
    if (boxes[i].colour_count > boxes[best].colour_count) best = i;
  return best;
}

// Halves `from` along its longest side; the upper half goes to `to`.
void split_box(ColourBox& from, ColourBox& to, const uint8_t* table) {
  const int s = from.longest_side;
  const int mid = (from.lower[s] + from.upper[s]) / 2;
  to = from;
  from.upper[s] = uint8_t(mid);
  to.lower[s] = uint8_t(mid + 8);
  shrink_box(from, table);
  shrink_box(to, table);
}

bool representative_less(const ColourBox& a, const ColourBox& b) {
  return std::lexicographical_compare(a.representative, a.representative + 3, b.representative,
                                      b.representative + 3);
}

bool box_holds(const ColourBox& box, const uint8_t* rgb) {
  for (int c = 0; c < 3; ++c) {
    const int v = rgb[c] >> 3;
    if (v < (box.lower[c] >> 3) || v > (box.upper[c] >> 3)) return false;
  }
  return true;
}

// Palette mode's result: each colour's entry is the first box that holds it.
void remap_palette(const uint8_t* colours, int count, const ColourBox* boxes, int n) {
  for (int i = 0; i < count && i < 256; ++i) {
    remap_table[i] = 0;
    for (int k = 0; k < n; ++k) {
      if (box_holds(boxes[k], colours + 3 * i)) {
        remap_table[i] = uint8_t(k);
        break;
      }
    }
  }
}

}  // namespace

uint16_t shrink_box(ColourBox& box, const uint8_t* table) {
  Bounds b = bounds_of(box);
  for (int side = 0; side < 3; ++side) {
    while (b.hi[side] > b.lo[side] && !plane_marked(b, side, b.lo[side], table)) ++b.lo[side];
    while (b.hi[side] > b.lo[side] && !plane_marked(b, side, b.hi[side], table)) --b.hi[side];
  }
  box.colour_count = count_marked(b, table);
  int extent[3];
  for (int c = 0; c < 3; ++c) {
    box.lower[c] = uint8_t(b.lo[c] << 3);
    box.upper[c] = uint8_t(b.hi[c] << 3);
    box.representative[c] = uint8_t((box.lower[c] + box.upper[c]) / 2);
    extent[c] = b.hi[c] - b.lo[c];
  }
  box.longest_side = 0;
  if (extent[1] > extent[0]) box.longest_side = 1;
  if (extent[2] > std::max(extent[0], extent[1])) box.longest_side = 2;
  return box.colour_count;
}

void fill_box(const ColourBox& box, uint8_t* table, uint8_t index) {
  const Bounds b = bounds_of(box);
  for (int r = b.lo[0]; r <= b.hi[0]; ++r)
    for (int g = b.lo[1]; g <= b.hi[1]; ++g)
      std::memset(table + cell_index(r, g, b.lo[2]), index, size_t(b.hi[2] - b.lo[2] + 1));
}

uint8_t table_lookup(uint16_t segment, uint16_t colour) {
  colour &= 0x7FFF;
  // The block is 32 KB: its cells are reached from segment:0 in one 64 KB span.
  return far_peek(segment, colour);
}

uint16_t scan_colours(uint8_t* table) {
  std::memset(table, 0, kColourTableSize);
  uint16_t distinct = 0;
  const uint16_t pixels = picture_row_pixels(kRgb15);
  for (int16_t r = 0; r < state.image_height; ++r) {
    // The rows after the end of the data are not drawn: nothing to count.
    if (row_source_ended(row_source)) break;
    const int32_t n = read_row(row_source);
    if (n <= 0) continue;
    const uint8_t* row = row_source->row;
    const uint16_t words = uint16_t(std::min<int32_t>(pixels, n / 2));
    for (uint16_t i = 0; i < words; ++i) {
      uint8_t& cell = table[(row[2 * i] | row[2 * i + 1] << 8) & 0x7FFF];
      if (!cell) {
        cell = 1;
        ++distinct;
      }
    }
  }
  return distinct;
}

uint16_t picture_row_pixels(int bytes_per_pixel) {
  const uint32_t width = uint32_t(std::max<int16_t>(state.image_width, 0));
  return uint16_t(std::min<uint32_t>(width, state.row_capacity / uint32_t(std::max(bytes_per_pixel, 1))));
}

void reduce_row(uint8_t* row, uint16_t count) {
  if (!reduction_table) return;
  for (uint16_t i = 0; i < count; ++i) row[i] = work.inverse[(row[2 * i] | row[2 * i + 1] << 8) & 0x7FFF];
}

void free_reduction_table() {
  if (reduction_table) dos_free(reduction_table);
  reduction_table = 0;
}

int16_t reduce_colours(int16_t count, int16_t target, const uint8_t* colours,
                       int16_t from_picture) {
  if (target <= 0) return 0;
  target = std::min<int16_t>(target, 256);  // the palette holds 256 entries
  auto* boxes = static_cast<ColourBox*>(allocate(uint32_t(target) * sizeof(ColourBox)));
  if (!boxes) return kNoMemory;
  free_reduction_table();
  const uint16_t table_seg = dos_alloc(kColourTableParagraphs);
  if (!table_seg) {
    release(boxes);
    return 0;
  }
  boxes[0] = ColourBox{{0, 0, 0}, {255, 255, 255}, {0, 0, 0}, 0, 0};
  uint16_t distinct = 0;
  if (from_picture) {
    const int32_t position = file_seek(work_buffers.picture_file, 0, 1);
    distinct = scan_colours(work.cells);
    if (position >= 0) file_seek(work_buffers.picture_file, position, 0);
  } else {
    distinct = mark_palette(colours, std::clamp<int>(count, 0, 256), work.cells);
  }
  boxes[0].colour_count = distinct;
  shrink_box(boxes[0], work.cells);

  const int n = std::min<int>(distinct, target);
  for (int i = 1; i < n; ++i) split_box(boxes[fullest_box(boxes, i)], boxes[i], work.cells);
  std::stable_sort(boxes, boxes + n, representative_less);
  for (int i = 0; i < n; ++i)
    std::memcpy(palette_map.prepared_palette + 3 * i, boxes[i].representative, 3);

  if (from_picture) {
    // The inverse map: every 15-bit colour to the entry of its box.
    std::memset(work.cells, 0, kColourTableSize);
    for (int i = 0; i < n; ++i) fill_box(boxes[i], work.cells, uint8_t(i));
    far_copy_in(table_seg, 0, work.cells, kColourTableSize);
    std::memcpy(work.inverse, work.cells, kColourTableSize);
    reduction_table = table_seg;
  } else {
    remap_palette(colours, std::clamp<int>(count, 0, 256), boxes, n);
    dos_free(table_seg);
  }

  state.colour_count = target;
  release(boxes);
  return int16_t(n);
}
