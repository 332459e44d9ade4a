// Terminal output: text cells, half blocks and terminal graphics commands.
#include "host/tty_render.h"

#include <algorithm>

#include "machine/video.h"

namespace host {
namespace {

// ---- Colours and cells --------------------------------------------------------------

constexpr uint32_t kTextColours[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                       0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                       0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

std::string utf8(uint32_t u) {
  std::string s;
  if (u < 0x80) {
    s += char(u);
  } else if (u < 0x800) {
    s += char(0xC0 | (u >> 6));
    s += char(0x80 | (u & 0x3F));
  } else {
    s += char(0xE0 | (u >> 12));
    s += char(0x80 | ((u >> 6) & 0x3F));
    s += char(0x80 | (u & 0x3F));
  }
  return s;
}

}  // namespace

void render_text_cells(const uint8_t* screen, std::vector<TtyCell>& cells) {
  cells.assign(80 * 25, TtyCell{});
  for (int k = 0; k < 80 * 25; ++k) {
    const uint8_t ch = screen[2 * k], attr = screen[2 * k + 1];
    TtyCell& cell = cells[size_t(k)];
    const uint16_t u = mach::kCp437ToUnicode[ch];
    cell.text = (ch == 0 || u < 0x20) ? std::string(" ") : utf8(u);
    cell.fg = kTextColours[attr & 0x0F];
    cell.bg = kTextColours[(attr >> 4) & 0x07];
  }
}

void render_half_blocks(const uint8_t* rgb, int w, int h, int columns, int rows,
                        std::vector<TtyCell>& cells) {
  cells.assign(size_t(columns) * size_t(rows), TtyCell{});
  if (w <= 0 || h <= 0 || columns <= 0 || rows <= 0) return;
  // A monitor shows every mode 4:3; a half-block pixel is about square.
  int ow = columns, oh = rows * 2;
  if (ow * 3 > oh * 4) {
    ow = oh * 4 / 3;
  } else {
    oh = ow * 3 / 4;
  }
  ow = std::max(ow, 1);
  oh = std::max(oh, 1);
  const int off_x = (columns - ow) / 2;
  const int off_y = ((rows * 2 - oh) / 2) & ~1;
  std::vector<uint32_t> px(size_t(ow) * size_t(oh));
  for (int oy = 0; oy < oh; ++oy) {
    const int y0 = int(int64_t(oy) * h / oh), y1 = std::max(y0 + 1, int(int64_t(oy + 1) * h / oh));
    for (int ox = 0; ox < ow; ++ox) {
      const int x0 = int(int64_t(ox) * w / ow), x1 = std::max(x0 + 1, int(int64_t(ox + 1) * w / ow));
      uint64_t r = 0, g = 0, b = 0;
      for (int y = y0; y < y1; ++y) {
        const uint8_t* p = rgb + (size_t(y) * size_t(w) + size_t(x0)) * 3;
        for (int x = x0; x < x1; ++x, p += 3) {
          r += p[0];
          g += p[1];
          b += p[2];
        }
      }
      const uint64_t n = uint64_t(y1 - y0) * uint64_t(x1 - x0);
      px[size_t(oy) * size_t(ow) + size_t(ox)] = uint32_t((r / n) << 16 | (g / n) << 8 | (b / n));
    }
  }
  const std::string upper_half = utf8(0x2580);
  for (int oy = 0; oy < oh; oy += 2) {
    const int row = (off_y + oy) / 2;
    if (row >= rows) break;
    for (int ox = 0; ox < ow; ++ox) {
      TtyCell& cell = cells[size_t(row) * size_t(columns) + size_t(off_x + ox)];
      cell.text = upper_half;
      cell.fg = px[size_t(oy) * size_t(ow) + size_t(ox)];
      cell.bg = oy + 1 < oh ? px[size_t(oy + 1) * size_t(ow) + size_t(ox)] : 0;
    }
  }
}

std::string kitty_image_commands(const uint8_t* rgb, int w, int h, int columns, int rows, int id) {
  static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  const size_t n = size_t(w) * size_t(h) * 3;
  std::string b64;
  b64.reserve((n + 2) / 3 * 4);
  for (size_t i = 0; i < n; i += 3) {
    const uint32_t v = uint32_t(rgb[i]) << 16 | (i + 1 < n ? uint32_t(rgb[i + 1]) << 8 : 0) |
                       (i + 2 < n ? rgb[i + 2] : 0);
    b64 += kDigits[v >> 18];
    b64 += kDigits[(v >> 12) & 63];
    b64 += i + 1 < n ? kDigits[(v >> 6) & 63] : '=';
    b64 += i + 2 < n ? kDigits[v & 63] : '=';
  }
  constexpr size_t kChunk = 4096;
  std::string out;
  for (size_t at = 0; at < b64.size() || at == 0; at += kChunk) {
    const bool last = at + kChunk >= b64.size();
    out += "\x1b_G";
    if (at == 0)
      out += "a=T,f=24,s=" + std::to_string(w) + ",v=" + std::to_string(h) + ",i=" + std::to_string(id) +
             ",c=" + std::to_string(columns) + ",r=" + std::to_string(rows) + ",C=1,q=2,";
    out += last ? "m=0;" : "m=1;";
    out += b64.substr(at, kChunk);
    out += "\x1b\\";
    if (b64.empty()) break;
  }
  return out;
}

}  // namespace host
