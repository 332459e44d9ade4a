// Shared ground for the decoder tests: files built byte by byte, a decoder's
// two phases run on a 320 x 200 256-colour screen (mode 13h, display memory
// read back at A000), and whole views through view_file, the screen read back
// as RGB, to compare drawing directly with decoding into memory first.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "state/state.h"
#include "core/view.h"
#include "decode/screen_320x200.h"
#include "decode/decoder.h"
#include "display/display.h"
#include "display/mode_choice.h"
#include "display/palette.h"
#include "machine/keyboard.h"
#include "machine/adapters.h"
#include "machine/video.h"
#include "unit/fixture.h"

namespace dtest {

using Bytes = std::vector<uint8_t>;

inline void put16le(Bytes& b, int v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
inline void put16be(Bytes& b, int v) {
  b.push_back(uint8_t(v >> 8));
  b.push_back(uint8_t(v));
}
inline void put32be(Bytes& b, uint32_t v) {
  put16be(b, int(v >> 16));
  put16be(b, int(v & 0xFFFF));
}
inline void append(Bytes& b, const Bytes& more) { b.insert(b.end(), more.begin(), more.end()); }
inline void append(Bytes& b, const char* text) { b.insert(b.end(), text, text + std::char_traits<char>::length(text)); }

// A test picture: w x h indices, a pattern that changes along both axes.
struct Picture {
  int w = 0, h = 0;
  Bytes pixels;
  uint8_t at(int x, int y) const { return pixels[size_t(y) * w + x]; }
};
inline Picture pattern(int w, int h, int colours) {
  Picture p{w, h, Bytes(size_t(w) * h)};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) p.pixels[size_t(y) * w + x] = uint8_t((x / 3 + y * 5 + (x ^ y)) % colours);
  return p;
}

class DecoderTest : public ProgramTest {
 protected:
  Bytes read_buffer = Bytes(2048);

  void SetUp() override {
    ProgramTest::SetUp();
    picture = PictureFields{};
  }
  void TearDown() override {
    release_resources(kReleaseFile | kReleaseAux);
    ProgramTest::TearDown();
  }

  void write(const std::string& name, const Bytes& file) { touch(name, std::string(file.begin(), file.end())); }

  // The header phase, after what view_file clears before it.
  int16_t header(DecodeFn decode, const Bytes& file, const char* name) {
    palette_pending = 0;
    has_palette = 0;
    picture = PictureFields{};
    release_resources(kReleaseFile);
    write(name, file);
    std::snprintf(state.filespec, kPathBuf, "%s", name);
    work_buffers.picture_file = open_file(name, 0);
    EXPECT_NE(work_buffers.picture_file, 0);
    return decode(0, 0, 0);
  }

  // Mode 13h with an identity remap, the picture at the top left.
  void screen_320x200() {
    set_screen_320x200();
    state.opt_no_name = 1;
    far_set(kVideoWindow, 0, 0xEE, 320 * 200);  // a fill no picture here uses
  }

  // Both phases; the shown size is the picture's, clipped to the screen.
  int16_t show(DecodeFn decode, const Bytes& file, const char* name) {
    const int16_t h = header(decode, file, name);
    if (h < 0) return h;
    screen_320x200();
    state.shown_width = std::min<int16_t>(state.image_width, 320);
    state.shown_height = std::min<int16_t>(state.image_height, 200);
    reader.read_buffer = read_buffer.data();
    reader.read_buffer_size = uint16_t(read_buffer.size());
    reader.read_count = 0;
    return decode(1, kVideoWindow, 0);
  }

  static uint8_t pixel(int x, int y) { return far_peek(kVideoWindow, uint16_t(y * 320 + x)); }

  // The first pixel of the screen's top-left w x h that differs from `p`
  // (its top-left w x h), as "x,y: shown s, expected e"; empty when none.
  static std::string first_difference(const Picture& p, int w, int h) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (pixel(x, y) != p.at(x, y))
          return std::to_string(x) + "," + std::to_string(y) + ": shown " + std::to_string(pixel(x, y)) +
                 ", expected " + std::to_string(p.at(x, y));
    return "";
  }
};

// Whole views as the program runs them, on the default VGA adapter with the
// delivered mode tables; names are not drawn (/Z).
class ViewStagesTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    picture = PictureFields{};
  }
  void TearDown() override {
    release_resources(kReleaseDecode | kReleaseLzw | kReleaseAux | kReleaseFile | kReleasePreload);
    ProgramTest::TearDown();
  }

  // The options that matter here: /A (the automatic policy) or /M n (a
  // locked 256-colour mode), as the command line sets them.
  void start(bool auto_mode = false, int lock_mode = 0) {
    state.opt_no_name = 1;
    if (auto_mode) state.opt_auto_mode = 1;
    if (lock_mode >= 1 && lock_mode <= 10) {
      state.opt_mode_lock = 1;
      state.use_256 = 1;
      state.mode_lock_class = 1;
      state.mode256_index = int16_t(lock_mode - 1);
    }
    detect_adapter();
    init_mode_state();
  }

  void write(const std::string& name, const Bytes& file) { touch(name, std::string(file.begin(), file.end())); }

  static mach::Frame screen() {
    mach::Frame f;
    mach::video_scanout(f);
    return f;
  }

  mach::Frame direct(const char* name) {
    EXPECT_EQ(view_file(name, kStageShow, 0), 0) << name;
    return screen();
  }

  mach::Frame preloaded(const char* name) {
    set_video_mode(3, 0, 0, 0);  // nothing of the direct view stays
    EXPECT_EQ(view_file(name, kStagePreload, 0), 0) << name;
    EXPECT_EQ(mach::video_mode(), 3) << "decoding into memory leaves the screen alone";
    EXPECT_EQ(view_file(name, kStageShowPreloaded, 0), 0) << name;
    return screen();
  }

  // Decodes `name` both ways and expects the same screen, with the picture
  // on it (more than one colour) and the given size.
  void expect_same_both_ways(const char* name, int screen_w, int screen_h) {
    const mach::Frame a = direct(name);
    ASSERT_EQ(a.width, screen_w) << name;
    ASSERT_EQ(a.height, screen_h) << name;
    const int16_t w = state.image_width, h = state.image_height;
    const mach::Frame b = preloaded(name);
    EXPECT_EQ(w, state.image_width);
    EXPECT_EQ(h, state.image_height);
    ASSERT_EQ(a.width, b.width);
    ASSERT_EQ(a.height, b.height);
    bool varied = false;
    for (size_t i = 3; i < a.rgb.size() && !varied; ++i) varied = a.rgb[i] != a.rgb[i % 3];
    EXPECT_TRUE(varied) << name << ": the direct view shows one colour only";
    size_t diff = 0;
    for (size_t i = 0; i < a.rgb.size(); ++i) diff += a.rgb[i] != b.rgb[i];
    EXPECT_EQ(diff, 0u) << name << ": preloaded and shown differs from drawn directly";
  }
};

}  // namespace dtest
