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
#include "machine/adapters.h"
#include "machine/video.h"

namespace host {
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
