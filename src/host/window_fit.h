// The window's geometry, apart from SDL so that it can be tested alone: the
// shape a screen is shown in, the window size that fits the desktop, where
// the window goes, and where the screen goes inside the window.
#pragma once

namespace host {

struct Size {
  int w = 0, h = 0;
  bool operator==(const Size&) const = default;
};

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const Rect&) const = default;
};

// The screen's shape as a person sees it. With `four_three` every mode fills
// the 4:3 picture of the monitor it was made for: the shorter side is
// stretched (320 x 200 and 640 x 350 grow taller, 360 x 480 wider; 640 x 480
// stays). Without, the mode's own pixels, square.
Size shown_size(Size screen, bool four_three);

// The inside of a new window for a screen shown as `shown`, with `room` the
// usable desktop less the window's frame. `scale` whole times `shown`, or
// with `scale` 0 the largest whole number of times that fits and is no larger
// than 1280 x 960 (at least once). A whole number that does not fit is
// lowered until one does; where not even once fits, the largest size of the
// same shape that does.
Size window_size(Size shown, int scale, Size room);

// Where the window's inside goes now that it is `size`: its centre kept where
// `old`'s was (`keep_centre`), else its top-left corner kept; then moved
// back inside `desktop` (made no larger than it).
Rect place_window(Rect old, Size size, Rect desktop, bool keep_centre);

// Where the screen goes in a window whose drawable is `out` pixels: centred,
// with black bars round it, the largest whole multiple of `shown` that fits
// when it is at least 7/8 of the largest size of that shape that fits, else
// that largest size (scaled smoothly).
Rect screen_rect(Size shown, Size out);

}  // namespace host
