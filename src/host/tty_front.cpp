// The terminal front end. The terminal is put in raw mode on its alternate
// screen with mouse reports on, and put back on every way out: a normal end,
// Ctrl+C (which is the program's Ctrl+Break), a fatal signal or a crash.
#include "host/tty_front.h"

#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "host/keyscript.h"
#include "machine/clock.h"
#include "machine/keyboard.h"
#include "machine/machine.h"
#include "machine/mouse.h"
#include "machine/video.h"

namespace host {
namespace {

// ---- Keys ---------------------------------------------------------------------------

constexpr uint16_t kEsc = 0x011B, kEnter = 0x1C0D, kBackspace = 0x0E08, kTab = 0x0F09;
constexpr int kShift = 1, kAlt = 2, kCtrl = 4;

struct NamedKey {
  uint16_t plain, shift, ctrl, alt;
};
constexpr NamedKey kUp{0x4800, 0x4800, 0x8D00, 0x9800}, kDown{0x5000, 0x5000, 0x9100, 0xA000},
    kLeft{0x4B00, 0x4B00, 0x7300, 0x9B00}, kRight{0x4D00, 0x4D00, 0x7400, 0x9D00},
    kPgUp{0x4900, 0x4900, 0x8400, 0x9900}, kPgDn{0x5100, 0x5100, 0x7600, 0xA100},
    kHome{0x4700, 0x4700, 0x7700, 0x9700}, kEnd{0x4F00, 0x4F00, 0x7500, 0x9F00},
    kIns{0x5200, 0x5200, 0x9200, 0xA200}, kDel{0x5300, 0x5300, 0x9300, 0xA300};

uint16_t pick(const NamedKey& k, int mods) {
  if (mods & kAlt) return k.alt;
  if (mods & kCtrl) return k.ctrl;
  if (mods & kShift) return k.shift;
  return k.plain;
}

// F1..F10: plain 3Bh.., Shift 54h.., Ctrl 5Eh.., Alt 68h..; F11 and F12 apart.
uint16_t function_key(int n, int mods) {
  if (n >= 11) {
    const int base = (mods & kAlt) ? 0x8B : (mods & kCtrl) ? 0x89 : (mods & kShift) ? 0x87 : 0x85;
    return uint16_t((base + n - 11) << 8);
  }
  const int base = (mods & kAlt) ? 0x68 : (mods & kCtrl) ? 0x5E : (mods & kShift) ? 0x54 : 0x3B;
  return uint16_t((base + n - 1) << 8);
}

// Alt with a character: letters give their scan code, digits 78h.., Enter 1C00h.
uint16_t alt_key(char c) {
  if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  if (c >= 'a' && c <= 'z') return uint16_t(key_of_char(c) & 0xFF00);
  if (c >= '1' && c <= '9') return uint16_t((0x78 + c - '1') << 8);
  if (c == '0') return 0x8100;
  if (c == '\r' || c == '\n') return 0x1C00;
  return 0;
}

// A control byte as the keyboard gives it.
uint16_t control_key(uint8_t c) {
  switch (c) {
    case 0x0D:
    case 0x0A: return kEnter;
    case 0x7F:
    case 0x08: return kBackspace;
    case 0x09: return kTab;
    case 0x1B: return kEsc;
    default: break;
  }
  if (c >= 1 && c <= 26) return uint16_t((key_of_char(char('a' + c - 1)) & 0xFF00) | c);
  return 0;
}

// The key a CSI or SS3 sequence's final byte and first parameter name.
uint16_t sequence_key(char final, int p0, int mods) {
  switch (final) {
    case 'A': return pick(kUp, mods);
    case 'B': return pick(kDown, mods);
    case 'C': return pick(kRight, mods);
    case 'D': return pick(kLeft, mods);
    case 'H': return pick(kHome, mods);
    case 'F': return pick(kEnd, mods);
    case 'P': case 'Q': case 'R': case 'S': return function_key(final - 'P' + 1, mods);
    case 'Z': return 0x0F00;  // Shift+Tab
    case '~': break;
    default: return 0;
  }
  switch (p0) {
    case 1: case 7: return pick(kHome, mods);
    case 2: return pick(kIns, mods);
    case 3: return pick(kDel, mods);
    case 4: case 8: return pick(kEnd, mods);
    case 5: return pick(kPgUp, mods);
    case 6: return pick(kPgDn, mods);
    case 11: case 12: case 13: case 14: case 15: return function_key(p0 - 10, mods);
    case 17: case 18: case 19: case 20: case 21: return function_key(p0 - 11, mods);
    case 23: case 24: return function_key(p0 - 12, mods);
    default: return 0;
  }
}

struct Sequence {
  size_t length = 0;  // 0: incomplete
  int params[4] = {0, 0, 0, 0};
  int count = 0;
  char final = 0;
  bool mouse = false;  // "ESC [ <"
};

// Parses "ESC [ ..." or "ESC O x" starting at `at` (the ESC).
Sequence parse_sequence(const std::string& b, size_t at) {
  Sequence s;
  size_t i = at + 2;
  if (b[at + 1] == 'O') {
    if (i < b.size()) {
      s.final = b[i];
      s.length = 3;
    }
    return s;
  }
  if (i < b.size() && b[i] == '<') {
    s.mouse = true;
    ++i;
  } else if (i < b.size() && b[i] == '[') {  // the Linux console's F1..F5: ESC [ [ A..E
    if (i + 1 < b.size()) {
      s.params[0] = b[i + 1] - 'A' + 11;
      s.final = '~';
      s.count = 1;
      s.length = 4;
    }
    return s;
  }
  for (; i < b.size() && i - at < 32; ++i) {
    const char c = b[i];
    if (c >= '0' && c <= '9') {
      if (s.count == 0) s.count = 1;
      if (s.count <= 4) s.params[s.count - 1] = std::min(s.params[s.count - 1] * 10 + (c - '0'), 9999);
    } else if (c == ';') {
      if (s.count == 0) s.count = 1;
      ++s.count;
    } else if (c >= 0x40 && c <= 0x7E) {
      s.final = c;
      s.length = i - at + 1;
      return s;
    }
  }
  if (i - at >= 32) s.length = i - at;  // runaway: drop it
  return s;
}

struct MouseTrack {
  uint16_t buttons = 0;
};
MouseTrack g_mouse_track;

void mouse_event(const Sequence& s, std::vector<TtyEvent>& out) {
  const int b = s.params[0];
  if (b & 64) return;  // wheel
  const bool release = s.final == 'm';
  const int which = b & 3;
  uint16_t bit = which == 0 ? 1 : which == 2 ? 2 : 0;
  if (!(b & 32) && bit) {
    if (release) {
      g_mouse_track.buttons &= uint16_t(~bit);
    } else {
      g_mouse_track.buttons |= bit;
    }
  }
  TtyEvent e;
  e.kind = TtyEvent::mouse;
  e.column = std::max(0, s.params[1] - 1);
  e.row = std::max(0, s.params[2] - 1);
  e.buttons = g_mouse_track.buttons;
  out.push_back(e);
}

void push_key(uint16_t word, std::vector<TtyEvent>& out) {
  if (!word) return;
  TtyEvent e;
  e.word = word;
  out.push_back(e);
}

// A UTF-8 character typed: the code page 437 byte that shows it, if any.
size_t utf8_key(const std::string& b, size_t i, bool more, std::vector<TtyEvent>& out) {
  const uint8_t c = uint8_t(b[i]);
  const size_t n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
  if (i + n > b.size()) return more ? 0 : b.size() - i;
  uint32_t u = n == 1 ? c : c & (0x7F >> n);
  for (size_t k = 1; k < n; ++k) u = (u << 6) | (uint8_t(b[i + k]) & 0x3F);
  for (int ch = 128; ch < 256; ++ch)
    if (mach::kCp437ToUnicode[ch] == u) push_key(uint16_t(ch), out);
  return n;
}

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

size_t decode_tty_input(const std::string& b, bool more, std::vector<TtyEvent>& out) {
  size_t i = 0;
  while (i < b.size()) {
    const uint8_t c = uint8_t(b[i]);
    if (c == 0x1B) {
      if (i + 1 >= b.size()) {
        if (more) break;
        push_key(kEsc, out);
        ++i;
        continue;
      }
      size_t at = i;
      int alt = 0;
      // ESC ESC [ ...: Alt with a named key, as some terminals send it.
      if (b[i + 1] == 0x1B && i + 2 < b.size() && (b[i + 2] == '[' || b[i + 2] == 'O')) {
        at = i + 1;
        alt = kAlt;
      }
      const char next = b[at + 1];
      if (next == '[' || next == 'O') {
        const Sequence s = parse_sequence(b, at);
        if (s.length == 0) {
          if (more) break;
          push_key(kEsc, out);  // a cut sequence: the Escape key, the rest as typed
          ++i;
          continue;
        }
        if (s.mouse && (s.final == 'M' || s.final == 'm')) {
          mouse_event(s, out);
        } else if (!s.mouse) {
          const int mods = (s.count >= 2 && s.params[1] > 1 ? s.params[1] - 1 : 0) | alt;
          push_key(sequence_key(s.final, s.params[0], mods), out);
        }
        i = at + s.length;
        continue;
      }
      // ESC then a character: Alt with it.
      push_key(alt_key(next), out);
      i += 2;
      continue;
    }
    if (c == 0x03) {
      TtyEvent e;
      e.kind = TtyEvent::brk;
      out.push_back(e);
      ++i;
    } else if (c < 0x20 || c == 0x7F) {
      push_key(control_key(c), out);
      ++i;
    } else if (c < 0x80) {
      push_key(key_of_char(char(c)), out);
      ++i;
    } else {
      const size_t n = utf8_key(b, i, more, out);
      if (n == 0) break;
      i += n;
    }
  }
  return i;
}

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

namespace {

// ---- The terminal's own state, restored on every way out -----------------------------

termios g_saved{};
volatile sig_atomic_t g_raw = 0;
volatile sig_atomic_t g_resized = 0;
const char kLeave[] = "\x1b[?1006l\x1b[?1002l\x1b[?1000l\x1b[0m\x1b[?25h\x1b[?1049l";

// Safe in a signal handler: write() and tcsetattr() only.
void restore_terminal() {
  if (!g_raw) return;
  g_raw = 0;
  ssize_t ignored = write(STDOUT_FILENO, kLeave, sizeof kLeave - 1);
  (void)ignored;
  tcsetattr(STDIN_FILENO, TCSAFLUSH, &g_saved);
}

void on_fatal_signal(int sig) {
  restore_terminal();
  signal(sig, SIG_DFL);
  raise(sig);
}

void on_winch(int) { g_resized = 1; }

void install_signal_handlers() {
  for (int sig : {SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL}) {
    struct sigaction sa {};
    sa.sa_handler = on_fatal_signal;
    sigemptyset(&sa.sa_mask);
    sigaction(sig, &sa, nullptr);
  }
  struct sigaction sa {};
  sa.sa_handler = on_winch;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGWINCH, &sa, nullptr);
  std::atexit(restore_terminal);
}

uint64_t now_ms() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return uint64_t(ts.tv_sec) * 1000 + uint64_t(ts.tv_nsec) / 1000000;
}

constexpr uint64_t kFrameMs = 16;      // at most 60 presents a second
constexpr uint64_t kRefreshMs = 250;   // an unchanged screen is looked at this often
constexpr uint64_t kEscapeMs = 30;     // a lone ESC this old is the Escape key
constexpr int kBlockWaitMs = 10;       // a blocking key read waits this long per check
constexpr uint64_t kQueryMs = 500;     // the longest wait for the terminal's answers
constexpr uint64_t kPixelFrameMs = 100;  // pixel images are large: at most 10 a second

std::string colour_code(bool fg, uint32_t c) {
  return std::string(fg ? "38;2;" : "48;2;") + std::to_string(c >> 16) + ";" +
         std::to_string((c >> 8) & 0xFF) + ";" + std::to_string(c & 0xFF);
}

class TtyFront : public FrontEnd {
 public:
  bool open(std::string& error) {
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
      error = "standard input and output are not a terminal";
      return false;
    }
    if (tcgetattr(STDIN_FILENO, &g_saved) != 0) {
      error = "cannot read the terminal's settings";
      return false;
    }
    termios raw = g_saved;
    raw.c_iflag &= ~tcflag_t(BRKINT | ICRNL | INPCK | ISTRIP | IXON);
    raw.c_oflag &= ~tcflag_t(OPOST);
    raw.c_cflag |= CS8;
    raw.c_lflag &= ~tcflag_t(ECHO | ICANON | IEXTEN | ISIG);
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    install_signal_handlers();
    if (tcsetattr(STDIN_FILENO, TCSAFLUSH, &raw) != 0) {
      error = "cannot put the terminal in raw mode";
      return false;
    }
    g_raw = 1;
    emit("\x1b[?1049h\x1b[?25l\x1b[?1000h\x1b[?1002h\x1b[?1006h\x1b[2J");
    pixels_ = terminal_shows_pixels();
    return true;
  }
  ~TtyFront() override { close(); }

  bool ends_when_script_runs_out() const override { return false; }
  bool holds_output() const override { return true; }
  void show_start() override { present(true); }

  void pump(mach::InputCheck) override {
    char buf[256];
    for (;;) {
      const ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
      if (n <= 0) break;
      pending_.append(buf, size_t(n));
      pending_since_ = now_ms();
    }
    if (pending_.empty()) return;
    std::vector<TtyEvent> events;
    const bool stale = now_ms() - pending_since_ >= kEscapeMs;
    const size_t used = decode_tty_input(pending_, !stale, events);
    pending_.erase(0, used);
    for (const TtyEvent& e : events) deliver(e);
  }

  void after_check(mach::InputCheck kind, bool waiting, bool delivered) override {
    if (now_ms() - last_present_ >= kFrameMs) present(false);
    if (!waiting || delivered || mach::kbd_count() > 0) return;
    if (kind == mach::InputCheck::key_read || kind == mach::InputCheck::idle) {
      pollfd p{STDIN_FILENO, POLLIN, 0};
      poll(&p, 1, pending_.empty() ? kBlockWaitMs : int(kEscapeMs));
      pump(kind);
    } else if (!mach::clock_is_virtual()) {
      timespec ts{0, 1000000};
      nanosleep(&ts, nullptr);
    }
  }

  void close() override { restore_terminal(); }

 private:
  void emit(const std::string& s) {
    size_t done = 0;
    while (done < s.size()) {
      const ssize_t n = write(STDOUT_FILENO, s.data() + done, s.size() - done);
      if (n <= 0) return;
      done += size_t(n);
    }
  }

  // Asks whether the terminal takes pixel images (the kitty graphics
  // protocol), then for its device attributes, which every terminal answers:
  // a terminal that knows images has answered the first by then. Input typed
  // meanwhile is kept.
  bool terminal_shows_pixels() {
    emit("\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\\x1b[c");
    std::string reply;
    const uint64_t until = now_ms() + kQueryMs;
    size_t da = std::string::npos;
    while (now_ms() < until) {
      pollfd p{STDIN_FILENO, POLLIN, 0};
      if (poll(&p, 1, 10) <= 0) continue;
      char buf[256];
      const ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
      if (n > 0) reply.append(buf, size_t(n));
      da = reply.find("\x1b[?");
      if (da != std::string::npos && reply.find('c', da) != std::string::npos) break;
    }
    const bool ok = reply.find("\x1b_Gi=31;OK") != std::string::npos;
    // Keep what is neither answer.
    const size_t g = reply.find("\x1b_G");
    if (g != std::string::npos) {
      const size_t end = reply.find("\x1b\\", g);
      reply.erase(g, end == std::string::npos ? std::string::npos : end + 2 - g);
    }
    da = reply.find("\x1b[?");
    if (da != std::string::npos) {
      const size_t end = reply.find('c', da);
      reply.erase(da, end == std::string::npos ? std::string::npos : end + 1 - da);
    }
    pending_ = reply;
    pending_since_ = now_ms();
    return ok;
  }

  void deliver(const TtyEvent& e) {
    switch (e.kind) {
      case TtyEvent::key: mach::kbd_push(e.word); break;
      case TtyEvent::brk: mach::machine_ctrl_break(); break;
      case TtyEvent::mouse: pointer(e); break;
    }
  }

  // A cell to the driver's coordinates: text mode is 640 x 200; graphics
  // through the picture's place in the cells.
  void pointer(const TtyEvent& e) {
    if (text_mode_) {
      mach::mouse_host_move(std::min(e.column, 79) * 8 + 4, std::min(e.row, 24) * 8 + 4);
    } else if (frame_.width > 0 && map_w_ > 0 && map_h_ > 0) {
      const int px = std::clamp(e.column - map_x_, 0, map_w_ - 1);
      const int py = std::clamp(e.row * 2 - map_y_, 0, map_h_ - 1);
      mach::mouse_host_move(px * frame_.width / map_w_, py * frame_.height / map_h_);
    }
    mach::mouse_host_buttons(e.buttons);
  }

  void terminal_size(int& columns, int& rows) {
    winsize ws{};
    columns = 80;
    rows = 25;
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
      columns = ws.ws_col;
      rows = ws.ws_row;
    }
  }

  void present(bool force) {
    const uint64_t now = now_ms();
    const uint32_t draws = mach::machine_draw_count();
    if (g_resized) {
      g_resized = 0;
      force = true;
    }
    if (!force && draws == last_draws_ && now - last_present_ < kRefreshMs) return;
    last_present_ = now;
    last_draws_ = draws;
    int columns, rows;
    terminal_size(columns, rows);
    const uint8_t mode = mach::video_mode();
    text_mode_ = mode <= 3 || mode == 7;
    std::vector<TtyCell> cells;
    if (text_mode_) {
      render_text_cells(mach::ram() + 0xB8000, cells);
      place(cells, 80, 25, columns, rows);
    } else {
      if (pixels_ && !force && now - last_pixels_ < kPixelFrameMs) return;
      mach::video_scanout(frame_);
      if (pixels_) {
        cells.assign(size_t(columns) * size_t(rows), TtyCell{});
      } else {
        render_half_blocks(frame_.rgb.data(), frame_.width, frame_.height, columns, rows, cells);
      }
      map_w_ = columns;
      map_h_ = rows * 2;
      if (map_w_ * 3 > map_h_ * 4) {
        map_w_ = map_h_ * 4 / 3;
      } else {
        map_h_ = map_w_ * 3 / 4;
      }
      map_x_ = (columns - map_w_) / 2;
      map_y_ = ((rows * 2 - map_h_) / 2) & ~1;
    }
    if (text_mode_ && image_shown_) {
      emit("\x1b_Ga=d,d=A,q=2\x1b\\");
      image_shown_ = false;
    }
    draw(cells, columns, rows, force || columns != columns_ || rows != rows_);
    columns_ = columns;
    rows_ = rows;
    if (!text_mode_ && pixels_ && frame_.width > 0) {
      last_pixels_ = now;
      // The new picture replaces the old one under the same id.
      emit("\x1b_Ga=d,d=i,i=1,q=2\x1b\\\x1b[" + std::to_string(map_y_ / 2 + 1) + ";" + std::to_string(map_x_ + 1) + "H" +
           kitty_image_commands(frame_.rgb.data(), frame_.width, frame_.height, map_w_, map_h_ / 2, 1));
      image_shown_ = true;
    }
  }

  // The 80 x 25 text screen in the top left of a terminal of any size.
  static void place(std::vector<TtyCell>& cells, int w, int h, int columns, int rows) {
    std::vector<TtyCell> out(size_t(columns) * size_t(rows));
    for (int r = 0; r < std::min(h, rows); ++r)
      for (int c = 0; c < std::min(w, columns); ++c)
        out[size_t(r) * size_t(columns) + size_t(c)] = cells[size_t(r) * size_t(w) + size_t(c)];
    cells.swap(out);
  }

  // Writes the cells that changed since the last present (all after a resize).
  void draw(const std::vector<TtyCell>& cells, int columns, int rows, bool all) {
    std::string out;
    if (all || shown_.size() != cells.size()) {
      out += "\x1b[0m\x1b[2J";
      shown_.assign(cells.size(), TtyCell{"", 1, 1});
    }
    uint32_t fg = 0xFFFFFFFF, bg = 0xFFFFFFFF;
    int at_row = -1, at_col = -1;
    for (int r = 0; r < rows; ++r) {
      for (int c = 0; c < columns; ++c) {
        const size_t k = size_t(r) * size_t(columns) + size_t(c);
        if (cells[k] == shown_[k]) continue;
        if (r != at_row || c != at_col) out += "\x1b[" + std::to_string(r + 1) + ";" + std::to_string(c + 1) + "H";
        if (cells[k].fg != fg || cells[k].bg != bg) {
          out += "\x1b[" + colour_code(true, cells[k].fg) + ";" + colour_code(false, cells[k].bg) + "m";
          fg = cells[k].fg;
          bg = cells[k].bg;
        }
        out += cells[k].text;
        at_row = r;
        at_col = c + 1;
        shown_[k] = cells[k];
      }
    }
    if (!out.empty()) emit(out);
  }

  std::string pending_;
  uint64_t pending_since_ = 0;
  uint64_t last_present_ = 0;
  uint32_t last_draws_ = 0;
  bool text_mode_ = true;
  mach::Frame frame_;
  int map_x_ = 0, map_y_ = 0, map_w_ = 0, map_h_ = 0;
  int columns_ = 0, rows_ = 0;
  std::vector<TtyCell> shown_;
  bool pixels_ = false;       // the terminal shows pixel images
  bool image_shown_ = false;
  uint64_t last_pixels_ = 0;
};

}  // namespace

std::unique_ptr<FrontEnd> make_tty_front(std::string& error) {
  auto front = std::make_unique<TtyFront>();
  if (!front->open(error)) return nullptr;
  return front;
}

}  // namespace host
