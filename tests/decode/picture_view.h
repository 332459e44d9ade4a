// A fresh machine for decoder tests that run the viewing flow or a decoder's
// phases against a real mode: the program started as its entry starts it
// (adapter detected, mode tables prepared), readers of display memory in
// byte-per-pixel and planar modes, and whole-screen captures.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "state/state.h"
#include "core/view.h"
#include "decode/decoder.h"
#include "display/display.h"
#include "display/mode_choice.h"
#include "display/palette.h"
#include "display/row_output.h"
#include "machine/adapters.h"
#include "machine/video.h"
#include "platform/platform.h"
#include "unit/fixture.h"

namespace picview {

using Bytes = std::vector<uint8_t>;

inline void put16(Bytes& b, int v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}

// The 6-bit DAC value v as the scanout shows it.
inline uint8_t widen6(uint8_t v) { return uint8_t((v << 2) | (v >> 4)); }

// A picture of one palette index per pixel, rows from the top.
struct Picture {
  int width = 0, height = 0;
  Bytes pixels;
  uint8_t at(int x, int y) const { return pixels[size_t(y) * width + x]; }
};

// Indices that differ from neighbour to neighbour and from row to row.
inline Picture pattern(int width, int height, int colours) {
  Picture p{width, height, Bytes(size_t(width) * height)};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) p.pixels[size_t(y) * width + x] = uint8_t((x * 5 + y * 3 + x * y) % colours);
  return p;
}

// Plane line of `plane` for row y: one bit per pixel, bit 7 leftmost, zero
// padding to `bytes`.
inline Bytes plane_line(const Picture& p, int y, int plane, int bytes) {
  Bytes line(size_t(bytes), 0);
  for (int x = 0; x < p.width && x / 8 < bytes; ++x)
    if (p.at(x, y) >> plane & 1) line[size_t(x / 8)] = uint8_t(line[size_t(x / 8)] | 0x80 >> (x % 8));
  return line;
}

class PictureView : public ProgramTest {
 protected:
  Bytes read_buffer = Bytes(32767);

  void SetUp() override {
    ProgramTest::SetUp();
    picture = PictureFields{};
    detect_adapter();
    init_mode_state();
    state.opt_no_name = 1;  // screens compare without the name line
  }
  void TearDown() override {
    release_resources(kReleaseFile | kReleaseAux | kReleasePreload);
    ProgramTest::TearDown();
  }

  void write(const std::string& name, const Bytes& file) { touch(name, std::string(file.begin(), file.end())); }

  // The header phase of `decode` on a file written under `name`.
  int16_t header(DecodeFn decode, const std::string& name, const Bytes& file) {
    write(name, file);
    std::snprintf(state.filespec, kPathBuf, "%s", name.c_str());
    work_buffers.picture_file = open_file(name.c_str(), 0);
    EXPECT_NE(work_buffers.picture_file, 0);
    return decode(0, 0, 0);
  }

  // Mode 12h (640 x 480, 16 colours in four planes) or mode 13h (320 x 200,
  // 256 colours), the picture at (mx, my), an identity colour translation.
  void screen(bool planar, int mx = 0, int my = 0) {
    state.use_256 = planar ? 0 : 1;
    ASSERT_EQ(set_video_mode(planar ? 0x12 : 0x13, 0, 0, 0), 0);
    state.screen_width = planar ? 640 : 320;
    state.screen_height = planar ? 480 : 200;
    state.bytes_per_line = planar ? 80 : 320;
    state.virtual_rows = planar ? 819 : 200;
    state.memory_units = 1;
    state.pixel_bytes = 1;
    state.shown_width = int16_t(std::min<int>(state.image_width, state.screen_width));
    state.shown_height = int16_t(std::min<int>(state.image_height, state.screen_height));
    state.margin_x = int16_t(mx);
    state.margin_y = int16_t(my);
    for (int i = 0; i < 256; ++i) remap_table[i] = uint8_t(i);
    reader.read_buffer = read_buffer.data();
    reader.read_buffer_size = uint16_t(read_buffer.size());
    reader.read_count = 0;
  }

  // The pixel at (x, y) of mode 13h, or of a planar mode read plane by plane.
  static uint8_t byte_pixel(int x, int y) { return far_peek(kVideoWindow, uint16_t(y * state.bytes_per_line + x)); }
  static uint8_t planar_pixel(int x, int y) {
    uint8_t v = 0;
    const uint32_t addr = uint32_t(y) * uint16_t(state.bytes_per_line) + uint32_t(x) / 8;
    for (int p = 0; p < 4; ++p) {
      port_write_index(0x3CE, 0x04, uint8_t(p));
      if (far_peek(kVideoWindow, uint16_t(addr)) & (0x80 >> (x % 8))) v = uint8_t(v | 1 << p);
    }
    port_write_index(0x3CE, 0x04, 0);
    return v;
  }
  // Byte `offset` of a memory image that starts at `segment`.
  static uint8_t image_byte(uint16_t segment, uint32_t offset) {
    return far_peek(uint16_t(segment + (offset >> 16) * 0x1000), uint16_t(offset & 0xFFFF));
  }

  // Counts the pixels of `p` (clipped to w x h) at (mx, my) that differ.
  template <class Read>
  static int wrong(const Picture& p, int mx, int my, int w, int h, Read read) {
    int bad = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (read(mx + x, my + y) != p.at(x, y)) ++bad;
    return bad;
  }

  static mach::Frame capture() {
    mach::Frame f;
    mach::video_scanout(f);
    return f;
  }

  // Shows `name` directly (stage 0), then preloads it (stage 1) and shows the
  // memory image (stage 2); expects both screens to be the same. Returns the
  // direct screen.
  mach::Frame direct_and_preloaded(const std::string& name) {
    EXPECT_EQ(view_file(name.c_str(), kStageShow, 0), 0);
    const mach::Frame direct = capture();
    set_video_mode(3, 0, 0, 0);
    EXPECT_EQ(view_file(name.c_str(), kStagePreload, 0), 0);
    EXPECT_NE(state.video_segment, 0);
    EXPECT_LT(state.video_segment, kVideoWindow);
    EXPECT_EQ(view_file(name.c_str(), kStageShowPreloaded, 0), 0);
    const mach::Frame preloaded = capture();
    EXPECT_EQ(direct.width, preloaded.width);
    EXPECT_EQ(direct.height, preloaded.height);
    size_t differing = 0;
    for (size_t i = 0; i < std::min(direct.rgb.size(), preloaded.rgb.size()); i += 3)
      if (std::memcmp(&direct.rgb[i], &preloaded.rgb[i], 3) != 0) ++differing;
    EXPECT_EQ(differing, 0u) << "pixels that differ between the direct and the preloaded screen";
    return direct;
  }

  static const uint8_t* rgb_at(const mach::Frame& f, int x, int y) {
    return &f.rgb[(size_t(y) * f.width + x) * 3];
  }
};

}  // namespace picview
