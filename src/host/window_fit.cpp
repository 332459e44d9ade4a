#include "host/window_fit.h"

#include <algorithm>
#include <cstdint>

namespace host {
namespace {

bool empty(Size s) { return s.w <= 0 || s.h <= 0; }

Size times(Size s, int k) { return {s.w * k, s.h * k}; }

bool fits(Size s, Size room) { return s.w <= room.w && s.h <= room.h; }

// The largest size of `shape`'s proportions inside `room` (sides rounded down).
Size largest_of_shape(Size shape, Size room) {
  if (int64_t(shape.w) * room.h <= int64_t(shape.h) * room.w)
    return {std::max(1, int(int64_t(shape.w) * room.h / shape.h)), room.h};
  return {room.w, std::max(1, int(int64_t(shape.h) * room.w / shape.w))};
}

// The side of `desktop` from `start` of length `len`, moved inside it.
int inside(int pos, int len, int start, int room) { return std::clamp(pos, start, start + room - len); }

}  // namespace

Size shown_size(Size screen, bool four_three) {
  if (!four_three || empty(screen)) return screen;
  if (screen.w * 3 >= screen.h * 4) return {screen.w, (screen.w * 3 + 2) / 4};
  return {(screen.h * 4 + 1) / 3, screen.h};
}

Size window_size(Size shown, int scale, Size room) {
  if (empty(shown)) return shown;
  if (empty(room)) return times(shown, std::max(scale, 1));
  constexpr Size kLargestChosen{1280, 960};
  int k = 1;
  if (scale > 0) {
    k = scale;
    while (k > 1 && !fits(times(shown, k), room)) --k;
  } else {
    while (fits(times(shown, k + 1), room) && fits(times(shown, k + 1), kLargestChosen)) ++k;
  }
  Size size = times(shown, k);
  return fits(size, room) ? size : largest_of_shape(shown, room);
}

Rect place_window(Rect old, Size size, Rect desktop, bool keep_centre) {
  int w = std::min(size.w, desktop.w), h = std::min(size.h, desktop.h);
  int x = keep_centre ? (2 * old.x + old.w - w) / 2 : old.x;
  int y = keep_centre ? (2 * old.y + old.h - h) / 2 : old.y;
  return {inside(x, w, desktop.x, desktop.w), inside(y, h, desktop.y, desktop.h), w, h};
}

Rect screen_rect(Size shown, Size out) {
  if (empty(shown) || empty(out)) return {};
  Size size = largest_of_shape(shown, out);
  int k = std::min(out.w / shown.w, out.h / shown.h);
  if (k >= 1 && 8 * k * shown.w >= 7 * size.w) size = times(shown, k);
  return {(out.w - size.w) / 2, (out.h - size.h) / 2, size.w, size.h};
}

}  // namespace host
