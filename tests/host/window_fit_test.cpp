// The window's geometry: the shape each mode is shown in, the window size
// chosen for a desktop, where the window goes, and where the screen goes in it.
#include "host/window_fit.h"

#include <gtest/gtest.h>

#include <string>

namespace host {
namespace {

std::string str(Size s) { return std::to_string(s.w) + "x" + std::to_string(s.h); }
std::string str(Rect r) { return std::to_string(r.w) + "x" + std::to_string(r.h) + "+" + std::to_string(r.x) + "+" + std::to_string(r.y); }

TEST(WindowFit, ShownSize) {
  struct Case {
    Size screen;
    bool four_three;
    Size want;
  };
  const Case cases[] = {
      {{320, 200}, true, {320, 240}},   {{640, 200}, true, {640, 480}},   {{640, 350}, true, {640, 480}},
      {{640, 400}, true, {640, 480}},   {{360, 480}, true, {640, 480}},   {{720, 400}, true, {720, 540}},
      {{640, 480}, true, {640, 480}},   {{800, 600}, true, {800, 600}},   {{1024, 768}, true, {1024, 768}},
      {{1280, 1024}, true, {1365, 1024}}, {{320, 200}, false, {320, 200}}, {{360, 480}, false, {360, 480}},
      {{0, 0}, true, {0, 0}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(str(shown_size(c.screen, c.four_three)), str(c.want))
        << str(c.screen) << (c.four_three ? " at 4:3" : " square");
}

TEST(WindowFit, WindowSizeFitsTheDesktop) {
  struct Case {
    Size shown;
    int scale;
    Size room;
    Size want;
  };
  const Case cases[] = {
      // Chosen: the largest whole number that fits, up to 1280 x 960.
      {{640, 480}, 0, {1920, 1080}, {1280, 960}},
      {{640, 480}, 0, {1366, 768}, {640, 480}},
      {{640, 480}, 0, {1024, 768}, {640, 480}},
      {{320, 240}, 0, {1920, 1080}, {1280, 960}},
      {{320, 240}, 0, {1366, 768}, {960, 720}},
      {{320, 240}, 0, {1024, 768}, {960, 720}},
      {{320, 200}, 0, {1920, 1080}, {1280, 800}},
      {{800, 600}, 0, {1920, 1080}, {800, 600}},
      {{1024, 768}, 0, {3840, 2160}, {1024, 768}},
      // Not even once: the largest size of that shape.
      {{1024, 768}, 0, {1024, 768}, {1024, 768}},
      {{1024, 768}, 0, {1366, 740}, {986, 740}},
      {{800, 600}, 0, {1024, 560}, {746, 560}},
      {{1365, 1024}, 0, {1920, 1080}, {1365, 1024}},
      {{1365, 1024}, 0, {1366, 768}, {1023, 768}},
      // Asked for: lowered to a whole number that fits.
      {{640, 480}, 3, {3840, 2160}, {1920, 1440}},
      {{640, 480}, 3, {1920, 1080}, {1280, 960}},
      {{640, 480}, 1, {1920, 1080}, {640, 480}},
      {{640, 480}, 4, {600, 400}, {533, 400}},
  };
  for (const Case& c : cases) {
    Size got = window_size(c.shown, c.scale, c.room);
    EXPECT_EQ(str(got), str(c.want)) << str(c.shown) << " scale " << c.scale << " in " << str(c.room);
    EXPECT_LE(got.w, c.room.w);
    EXPECT_LE(got.h, c.room.h);
  }
}

TEST(WindowFit, PlacedInsideTheDesktop) {
  struct Case {
    Rect old;
    Size size;
    Rect desktop;
    bool keep_centre;
    Rect want;
  };
  const Case cases[] = {
      // A new window: centred on the desktop.
      {{0, 0, 1024, 768}, {640, 480}, {0, 0, 1024, 768}, true, {192, 144, 640, 480}},
      // Growing on a mode change: the same centre, moved back inside.
      {{320, 140, 1280, 800}, {1280, 960}, {0, 0, 1920, 1080}, true, {320, 60, 1280, 960}},
      {{0, 0, 640, 480}, {1280, 960}, {0, 0, 1920, 1080}, true, {0, 0, 1280, 960}},
      {{1500, 900, 400, 150}, {960, 720}, {0, 0, 1920, 1080}, true, {960, 360, 960, 720}},
      // A desktop with a panel: the usable part only.
      {{100, 100, 640, 480}, {640, 480}, {0, 32, 1366, 736}, true, {100, 100, 640, 480}},
      {{100, 0, 640, 480}, {640, 480}, {0, 32, 1366, 736}, true, {100, 32, 640, 480}},
      // Larger than the desktop (a user's resize): cut to it.
      {{-128, -16, 1280, 800}, {1280, 800}, {0, 0, 1024, 768}, false, {0, 0, 1024, 768}},
      {{900, 700, 300, 200}, {300, 200}, {0, 0, 1024, 768}, false, {724, 568, 300, 200}},
      {{10, 20, 300, 200}, {300, 200}, {0, 0, 1024, 768}, false, {10, 20, 300, 200}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(str(place_window(c.old, c.size, c.desktop, c.keep_centre)), str(c.want))
        << str(c.old) << " -> " << str(c.size) << " in " << str(c.desktop);
}

TEST(WindowFit, ScreenInsideTheWindow) {
  struct Case {
    Size shown, out;
    Rect want;
  };
  const Case cases[] = {
      // The window the screen chose: filled, by whole numbers.
      {{640, 480}, {1280, 960}, {0, 0, 1280, 960}},
      {{320, 240}, {960, 720}, {0, 0, 960, 720}},
      // A whole number that fills nearly as much: kept, with bars.
      {{640, 480}, {1300, 980}, {10, 10, 1280, 960}},
      {{640, 480}, {1920, 1080}, {320, 60, 1280, 960}},
      // Else the largest size of the shape, smoothly.
      {{1024, 768}, {1920, 1080}, {240, 0, 1440, 1080}},
      {{640, 480}, {1366, 768}, {171, 0, 1024, 768}},
      {{640, 480}, {400, 300}, {0, 0, 400, 300}},
      {{640, 480}, {500, 500}, {0, 62, 500, 375}},
      {{320, 240}, {1000, 400}, {233, 0, 533, 400}},
      {{320, 240}, {0, 0}, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    Rect got = screen_rect(c.shown, c.out);
    EXPECT_EQ(str(got), str(c.want)) << str(c.shown) << " in " << str(c.out);
    EXPECT_GE(got.x, 0);
    EXPECT_GE(got.y, 0);
    EXPECT_LE(got.x + got.w, c.out.w);
    EXPECT_LE(got.y + got.h, c.out.h);
  }
}

}  // namespace
}  // namespace host
