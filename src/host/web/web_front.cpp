// The web page's front end: shows the machine's screen on the page's canvas,
// takes the keys and the pointer the page queued, and lets the browser run
// between the program's input checks. The program runs on the page's only
// thread: at its checks the front end sleeps (the compiled program is
// unwound and resumed later), so that the page draws and takes events while
// the program waits for a key, and every few tens of milliseconds while it
// draws, so that the canvas shows a picture coming in.
#include "host/web/web_front.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/front.h"
#include "host/keyscript.h"
#include "machine/adapters.h"
#include "machine/keyboard.h"
#include "machine/machine.h"
#include "machine/mouse.h"
#include "machine/video.h"

// The page's side (web/page.js). Events come as a kind, the key's DOM name
// and code (the key on a US keyboard), the modifier keys and a position.
EM_JS(int, page_take_event, (char* key, int key_size, char* code, int code_size, int* numbers), {
  const e = Module.dornelTakeEvent();
  if (!e) return 0;
  stringToUTF8(e.key || "", key, key_size);
  stringToUTF8(e.code || "", code, code_size);
  HEAP32[numbers >> 2] = e.mods | 0;
  HEAP32[(numbers >> 2) + 1] = e.x | 0;
  HEAP32[(numbers >> 2) + 2] = e.y | 0;
  HEAP32[(numbers >> 2) + 3] = e.buttons | 0;
  return e.kind;
});
EM_JS(void, page_present, (const uint8_t* rgba, int width, int height), {
  Module.dornelPresent(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height);
});
EM_JS(void, page_keep_frame, (), { Module.dornelKeepFrame(); });
EM_JS(void, page_state, (int waiting), { Module.dornelState(waiting ? "waiting" : "running"); });
EM_JS(void, page_check_files, (), { Module.dornelCheckFiles(); });
EM_JS(void, page_title, (const char* name), { Module.dornelTitle(UTF8ToString(name)); });
// The build linked without ASYNCIFY sleeps through the browser's own
// suspending of WebAssembly: the page puts a suspending import in place of
// page_sleep and says so in Module.dornelSuspends. The other build sleeps
// through ASYNCIFY (emscripten_sleep) and never calls page_sleep.
EM_JS(int, page_suspends, (), { return Module.dornelSuspends ? 1 : 0; });
EM_JS(void, page_sleep, (int ms), { throw new Error("page_sleep without a suspending import"); });

namespace host {
namespace {

// Event kinds as the page queues them.
enum PageEvent { kNone = 0, kKeyDown = 1, kPointer = 2, kBreak = 3 };
// Modifier bits as the page sends them.
constexpr int kShift = 1, kCtrl = 2, kAlt = 4;

struct KeyWords {
  const char* name;  // the DOM key name
  uint16_t plain, shift, ctrl, alt;
};

// Editing and movement keys with the words the BIOS gives them (0: none),
// as the window gives them.
constexpr KeyWords kKeyWords[] = {
    {"Escape", 0x011B, 0x011B, 0x011B, 0x0100},   {"Enter", 0x1C0D, 0x1C0D, 0x1C0A, 0x1C00},
    {"Backspace", 0x0E08, 0x0E08, 0x0E7F, 0x0E00}, {"Tab", 0x0F09, 0x0F00, 0x9400, 0xA500},
    {"ArrowUp", 0x4800, 0x4800, 0x8D00, 0x9800},   {"ArrowDown", 0x5000, 0x5000, 0x9100, 0xA000},
    {"ArrowLeft", 0x4B00, 0x4B00, 0x7300, 0x9B00}, {"ArrowRight", 0x4D00, 0x4D00, 0x7400, 0x9D00},
    {"PageUp", 0x4900, 0x4900, 0x8400, 0x9900},    {"PageDown", 0x5100, 0x5100, 0x7600, 0xA100},
    {"Home", 0x4700, 0x4700, 0x7700, 0x9700},      {"End", 0x4F00, 0x4F00, 0x7500, 0x9F00},
    {"Insert", 0x5200, 0x5200, 0x9200, 0xA200},    {"Delete", 0x5300, 0x5300, 0x9300, 0xA300},
    {"F12", 0x8600, 0x8800, 0x8A00, 0x8C00},
};

uint16_t pick(const KeyWords& k, int mods) {
  if (mods & kAlt) return k.alt;
  if (mods & kCtrl) return k.ctrl;
  if (mods & kShift) return k.shift;
  return k.plain;
}

// The character a DOM key code stands for on a US keyboard ("KeyA" 'a',
// "Digit1" '1'); 0 for the others. Alt and Ctrl combinations go by the key,
// not by what the layout would type with them.
char char_of_code(const std::string& code) {
  if (code.size() == 4 && code.compare(0, 3, "Key") == 0 && code[3] >= 'A' && code[3] <= 'Z') return char(code[3] - 'A' + 'a');
  if (code.size() == 6 && code.compare(0, 5, "Digit") == 0 && code[5] >= '0' && code[5] <= '9') return code[5];
  return 0;
}

bool text_mode() {
  const uint8_t mode = mach::video_mode();
  return mode <= 3 || mode == 7;
}

constexpr double kYieldMs = 50;   // while the program works, the page runs this often (keys, Esc)
// While it works, the page shows the screen at most this often: each showing
// converts and copies the whole screen (3 MB at 1024 x 768) and costs more
// than the drawing it shows.
constexpr double kWorkPresentMs = 200;
constexpr int kKeyWaitMs = 15;    // a blocking key read sleeps this long per check
constexpr int kPollWaitMs = 4;    // a program polling (a slide's delay) sleeps this long

class WebFront : public FrontEnd {
 public:
  // Room for the RGBA of the largest standard mode, taken once and touched
  // only as far as the screens shown reach: growing it would copy the frame
  // into new pages each time a larger mode comes.
  WebFront() : suspends_(page_suspends() != 0) {
    frame_.channels = 4;
    frame_.rgb.reserve(size_t(1280) * 1024 * 4);
  }

  bool ends_when_script_runs_out() const override { return false; }

  // The page's canvas is black until the program draws: the first showing
  // waits for the first drawing.
  void show_start() override {
    last_draws_ = mach::machine_draw_count();
    last_present_ = last_yield_ = emscripten_get_now();
  }

  void pump(mach::InputCheck) override {
    char key[32], code[32];
    int numbers[4];
    for (;;) {
      const int kind = page_take_event(key, sizeof key, code, sizeof code, numbers);
      if (kind == kNone) break;
      took_input_ = true;
      if (kind == kKeyDown) key_down(key, code, numbers[0]);
      else if (kind == kBreak) mach::machine_ctrl_break();
      // A press and its release in one check would be lost to a program
      // that reads the buttons' state: the release waits for the next.
      else if (kind == kPointer && pointer(numbers[1], numbers[2], numbers[3])) break;
    }
    if (took_input_ && waiting_shown_) show_waiting(false);
  }

  void keys_added() { show_waiting(false); }

  void script_ran_out() override { ran_out_ = true; }

  void after_check(mach::InputCheck kind, bool waiting, bool delivered) override {
    const bool ran_out = ran_out_;
    ran_out_ = false;
    took_input_ = false;
    if (delivered && waiting_shown_) show_waiting(false);
    const bool idle = waiting && !delivered && mach::kbd_count() == 0;
    if (!idle) {
      if (emscripten_get_now() - last_yield_ >= kYieldMs) yield(0, kWorkPresentMs);
      return;
    }
    if (ran_out && !waiting_shown_) {
      present();
      page_check_files();  // before the page says it waits: what the program wrote is offered
      show_waiting(true);
    }
    yield(kind == mach::InputCheck::key_read || kind == mach::InputCheck::idle ? kKeyWaitMs : kPollWaitMs, 0);
  }

  void picture_shown(const std::string& name) override {
    picture_ = name;
    show_title();
  }

  void close() override {
    present();
    page_keep_frame();
    page_check_files();
  }

 private:
  void show_waiting(bool waiting) {
    waiting_shown_ = waiting;
    page_state(waiting ? 1 : 0);
  }

  // Lets the browser run: the screen as it is now (when it changed and the
  // last showing is at least MIN_PRESENT_MS old), then a sleep.
  void yield(int ms, double min_present_ms) {
    const uint32_t draws = mach::machine_draw_count();
    const double since = emscripten_get_now() - last_present_;
    if ((draws != last_draws_ && since >= min_present_ms) || since >= 250) present();
    if (suspends_) page_sleep(ms);
    else emscripten_sleep(unsigned(ms));
    last_yield_ = emscripten_get_now();
  }

  // The page's title: the picture's name while it shows, "DORNEL" on the
  // text screens (the menu, and after the picture).
  void show_title() {
    const std::string title = picture_.empty() || text_mode() ? "" : picture_;
    if (title == title_) return;
    title_ = title;
    page_title(title.c_str());
  }

  void present() {
    last_draws_ = mach::machine_draw_count();
    last_present_ = emscripten_get_now();
    const bool text = text_mode();
    if (text && !was_text_) picture_.clear();  // back from the picture
    was_text_ = text;
    show_title();
    mach::video_scanout(frame_);  // RGBA, as the canvas takes it
    if (frame_.width <= 0 || frame_.height <= 0) return;
    page_present(frame_.rgb.data(), frame_.width, frame_.height);
  }

  void key_down(const std::string& key, const std::string& code, int mods) {
    if (key == "Pause" || ((mods & kCtrl) && !(mods & kAlt) && char_of_code(code) == 'c')) {
      mach::machine_ctrl_break();
      return;
    }
    if (uint16_t word = bios_key(key, code, mods)) mach::kbd_push(word);
  }

  static uint16_t bios_key(const std::string& key, const std::string& code, int mods) {
    for (const KeyWords& k : kKeyWords)
      if (key == k.name) return pick(k, mods);
    // F1..F10: plain 3Bh.., Shift 54h.., Ctrl 5Eh.., Alt 68h...
    if (key.size() >= 2 && key.size() <= 3 && key[0] == 'F') {
      const int n = std::atoi(key.c_str() + 1);
      if (n >= 1 && n <= 10) {
        const int base = (mods & kAlt) ? 0x68 : (mods & kCtrl) ? 0x5E : (mods & kShift) ? 0x54 : 0x3B;
        return uint16_t((base + n - 1) << 8);
      }
    }
    if (mods & (kAlt | kCtrl)) {
      const char c = char_of_code(code);
      const uint16_t scan = key_of_char(c) & 0xFF00;
      if (mods & kAlt) {
        if (c >= 'a' && c <= 'z') return scan;
        if (c >= '1' && c <= '9') return uint16_t((0x78 + c - '1') << 8);
        if (c == '0') return 0x8100;
        return 0;
      }
      if (c >= 'a' && c <= 'z') return uint16_t(scan | (c - 'a' + 1));
      return 0;
    }
    // A printable key types its character.
    if (key.size() == 1) return key_of_char(key[0]);
    return 0;
  }

  // Screen pixels to driver coordinates: text mode's are 640 x 200 over its
  // 400 lines. True when the buttons changed.
  bool pointer(int x, int y, int buttons) {
    if (frame_.width <= 0 || frame_.height <= 0) return false;
    x = std::clamp(x, 0, frame_.width - 1);
    y = std::clamp(y, 0, frame_.height - 1);
    if (text_mode()) y /= 2;
    mach::mouse_host_move(x, y);
    uint16_t b = 0;
    if (buttons & 1) b |= kButtonLeft;
    if (buttons & 2) b |= kButtonRight;
    const bool changed = b != buttons_;
    if (changed) mach::mouse_host_buttons(b);
    buttons_ = b;
    return changed;
  }

  const bool suspends_;  // sleeps by the page's suspending import, not ASYNCIFY
  mach::Frame frame_;  // RGBA for the page
  std::string picture_, title_;
  bool was_text_ = true;
  double last_yield_ = 0, last_present_ = 0;
  uint32_t last_draws_ = 0;
  uint16_t buttons_ = 0;
  bool ran_out_ = false;
  bool took_input_ = false;
  bool waiting_shown_ = false;
};

WebFront* g_front = nullptr;
mach::Frame g_snapshot_frame;

}  // namespace

std::unique_ptr<FrontEnd> open_web_front() {
  auto front = std::make_unique<WebFront>();
  g_front = front.get();
  return front;
}

void web_keys_added() {
  if (g_front) g_front->keys_added();
}

}  // namespace host

// Called by the page while the program sleeps.
extern "C" {

// The screen now, RGBA at its own size; its size in web_snapshot_size.
EMSCRIPTEN_KEEPALIVE const uint8_t* web_snapshot(int* size) {
  host::g_snapshot_frame.channels = 4;
  mach::video_scanout(host::g_snapshot_frame);
  const mach::Frame& f = host::g_snapshot_frame;
  size[0] = f.width;
  size[1] = f.height;
  return f.rgb.data();
}

}  // extern "C"
