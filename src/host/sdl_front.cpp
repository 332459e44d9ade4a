// The SDL2 window: shows the machine's scanout scaled to fit the window (at
// 4:3 unless asked for square pixels), keeps the window on the desktop, turns
// keys into BIOS words and the pointer into driver coordinates; F11 is its
// own key for full screen.
#ifdef DORNEL_HAVE_SDL
#include "host/sdl_front.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "host/front.h"
#include "host/keyscript.h"
#include "host/window_fit.h"
#include "machine/keyboard.h"
#include "machine/mouse.h"
#include "machine/adapters.h"
#include "machine/video.h"

namespace host {
namespace {

struct KeyWords {
  SDL_Keycode sym;
  uint16_t plain, shift, ctrl, alt;
};

// Editing and movement keys with the words the BIOS gives them (0: none).
constexpr KeyWords kKeyWords[] = {
    {SDLK_ESCAPE, 0x011B, 0x011B, 0x011B, 0x0100},
    {SDLK_RETURN, 0x1C0D, 0x1C0D, 0x1C0A, 0x1C00},
    {SDLK_KP_ENTER, 0x1C0D, 0x1C0D, 0x1C0A, 0x1C00},
    {SDLK_BACKSPACE, 0x0E08, 0x0E08, 0x0E7F, 0x0E00},
    {SDLK_TAB, 0x0F09, 0x0F00, 0x9400, 0xA500},
    {SDLK_UP, 0x4800, 0x4800, 0x8D00, 0x9800},
    {SDLK_DOWN, 0x5000, 0x5000, 0x9100, 0xA000},
    {SDLK_LEFT, 0x4B00, 0x4B00, 0x7300, 0x9B00},
    {SDLK_RIGHT, 0x4D00, 0x4D00, 0x7400, 0x9D00},
    {SDLK_PAGEUP, 0x4900, 0x4900, 0x8400, 0x9900},
    {SDLK_PAGEDOWN, 0x5100, 0x5100, 0x7600, 0xA100},
    {SDLK_HOME, 0x4700, 0x4700, 0x7700, 0x9700},
    {SDLK_END, 0x4F00, 0x4F00, 0x7500, 0x9F00},
    {SDLK_INSERT, 0x5200, 0x5200, 0x9200, 0xA200},
    {SDLK_DELETE, 0x5300, 0x5300, 0x9300, 0xA300},
    {SDLK_F11, 0x8500, 0x8700, 0x8900, 0x8B00},
    {SDLK_F12, 0x8600, 0x8800, 0x8A00, 0x8C00},
};

uint16_t pick(const KeyWords& k, uint16_t mod) {
  if (mod & KMOD_ALT) return k.alt;
  if (mod & KMOD_CTRL) return k.ctrl;
  if (mod & KMOD_SHIFT) return k.shift;
  return k.plain;
}

// F1..F10: plain 3Bh.., Shift 54h.., Ctrl 5Eh.., Alt 68h...
uint16_t function_key(int n, uint16_t mod) {
  int base = (mod & KMOD_ALT) ? 0x68 : (mod & KMOD_CTRL) ? 0x5E : (mod & KMOD_SHIFT) ? 0x54 : 0x3B;
  return static_cast<uint16_t>((base + n - 1) << 8);
}

// Ctrl or Alt with a printable key; the rest of the printable keys arrive as text.
uint16_t modified_printable(SDL_Keycode sym, uint16_t mod) {
  if (sym < 0x20 || sym > 0x7E) return 0;
  char c = static_cast<char>(sym);
  uint16_t scan = key_of_char(c) & 0xFF00;
  if (mod & KMOD_ALT) {
    if (c >= 'a' && c <= 'z') return scan;
    if (c >= '1' && c <= '9') return static_cast<uint16_t>((0x78 + c - '1') << 8);
    if (c == '0') return 0x8100;
    return 0;
  }
  if (mod & KMOD_CTRL) {
    if (c >= 'a' && c <= 'z') return static_cast<uint16_t>(scan | (c - 'a' + 1));
    return 0;
  }
  return 0;
}

// The text-input events that a Ctrl or Alt combination may also produce are
// dropped: the key event has typed it already.
bool text_suppressed() { return (SDL_GetModState() & (KMOD_CTRL | KMOD_ALT)) != 0; }

constexpr uint32_t kFrameMs = 16;        // at most 60 presents a second
constexpr uint32_t kRefreshMs = 250;     // present an unchanged screen this often
constexpr uint32_t kBlockWaitMs = 10;    // a blocking key read waits this long per check

// The usable desktop of the window's display less the window's frame: where
// the window's inside may go. SDL reports the frame only once a window
// manager has put one round the window (none: nothing to take off).
Rect desktop_room(SDL_Window* window) {
  int display = std::max(SDL_GetWindowDisplayIndex(window), 0);
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(display, &usable) != 0 && SDL_GetDisplayBounds(display, &usable) != 0)
    usable = {0, 0, 0, 0};
  int top = 0, left = 0, bottom = 0, right = 0;
  if (SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) != 0) top = left = bottom = right = 0;
  return {usable.x + left, usable.y + top, std::max(usable.w - left - right, 1), std::max(usable.h - top - bottom, 1)};
}

bool text_mode() {
  uint8_t mode = mach::video_mode();
  return mode <= 3 || mode == 7;
}

class SdlFront : public FrontEnd {
 public:
  explicit SdlFront(const WindowOptions& options) : options_(options) {}
  ~SdlFront() override { close(); }

  bool open(std::string& error) {
    // With an X display and no Wayland one, X11 alone is tried: probing for a
    // Wayland server would only print its own complaints on standard error.
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (!std::getenv("SDL_VIDEODRIVER") && !(wayland && wayland[0])) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return fail(error);
    inited_ = true;
    // Drivers that draw nowhere a person could see: a window there would wait
    // for keys that nobody can give.
    const char* driver = SDL_GetCurrentVideoDriver();
    for (const char* invisible : {"offscreen", "dummy", "evdev"}) {
      if (driver && std::strcmp(driver, invisible) == 0) {
        error = std::string("SDL found no display, only its invisible '") + driver + "' video driver";
        close();
        return false;
      }
    }
    // Hidden until the first screen has given it its size and place.
    window_ = SDL_CreateWindow("DORNEL", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 640, 480,
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
    if (!window_) return fail(error);
    renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (!renderer_) return fail(error);
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer_, &info) == 0) {
      can_target_ = (info.flags & SDL_RENDERER_TARGETTEXTURE) != 0;
      max_texture_ = {info.max_texture_width ? info.max_texture_width : 1 << 14,
                      info.max_texture_height ? info.max_texture_height : 1 << 14};
    }
    return true;
  }

  bool ends_when_script_runs_out() const override { return false; }

  void show_start() override { present(true); }

  void pump(mach::InputCheck) override {
    SDL_Event e;
    while (SDL_PollEvent(&e)) handle(e);
  }

  void after_check(mach::InputCheck kind, bool waiting, bool delivered) override {
    uint32_t now = SDL_GetTicks();
    if (now - last_present_ >= kFrameMs) present(false);
    if (!waiting || delivered || mach::kbd_count() > 0) return;
    if (kind == mach::InputCheck::key_read) {
      SDL_Event e;
      if (SDL_WaitEventTimeout(&e, kBlockWaitMs)) handle(e);
      pump(kind);
    } else {
      SDL_Delay(1);  // a program spinning on its checks
    }
  }

  void picture_shown(const std::string& name) override {
    picture_ = name;
    show_title();
  }

  void close() override {
    if (staging_) SDL_DestroyTexture(staging_);
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    staging_ = nullptr;
    texture_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
    if (inited_) SDL_Quit();
    inited_ = false;
  }

 private:
  bool fail(std::string& error) {
    error = SDL_GetError();
    close();
    return false;
  }

  void handle(const SDL_Event& e) {
    switch (e.type) {
      case SDL_QUIT:
        mach::machine_ctrl_break();
        break;
      case SDL_KEYDOWN:
        key_down(e.key);
        break;
      case SDL_TEXTINPUT:
        if (!text_suppressed())
          for (const char* p = e.text.text; *p; ++p)
            if (uint16_t key = key_of_char(*p)) mach::kbd_push(key);
        break;
      case SDL_MOUSEMOTION:
        pointer(e.motion.x, e.motion.y);
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        pointer(e.button.x, e.button.y);
        buttons();
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
          mach::machine_ctrl_break();
        } else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          keep_on_desktop();
          present(true);
        } else if (e.window.event == SDL_WINDOWEVENT_EXPOSED) {
          present(true);
        }
        break;
      default:
        break;
    }
  }

  void key_down(const SDL_KeyboardEvent& key) {
    const SDL_Keysym& k = key.keysym;
    if (k.sym == SDLK_F11) {  // the window's own key: the program never sees it
      if (!key.repeat) toggle_full_screen();
      return;
    }
    if (is_break_key(k.sym, k.mod)) {
      mach::machine_ctrl_break();
      return;
    }
    if (uint16_t key_word = bios_key_of_sdl(k.sym, k.mod)) mach::kbd_push(key_word);
  }

  // Window coordinates to the screen's pixels through where the screen is
  // drawn; text mode's driver coordinates are 640 x 200 over its 400 lines.
  void pointer(int x, int y) {
    if (frame_.width <= 0 || drawn_.w <= 0 || drawn_.h <= 0) return;
    int win_w = 0, win_h = 0, out_w = 0, out_h = 0;
    SDL_GetWindowSize(window_, &win_w, &win_h);
    if (SDL_GetRendererOutputSize(renderer_, &out_w, &out_h) == 0 && win_w > 0 && win_h > 0) {
      x = int(int64_t(x) * out_w / win_w);
      y = int(int64_t(y) * out_h / win_h);
    }
    x = std::clamp(int(int64_t(x - drawn_.x) * frame_.width / drawn_.w), 0, frame_.width - 1);
    y = std::clamp(int(int64_t(y - drawn_.y) * frame_.height / drawn_.h), 0, frame_.height - 1);
    if (text_mode()) y /= 2;
    mach::mouse_host_move(x, y);
  }

  void buttons() {
    uint32_t state = SDL_GetMouseState(nullptr, nullptr);
    uint16_t b = 0;
    if (state & SDL_BUTTON(SDL_BUTTON_LEFT)) b |= kButtonLeft;
    if (state & SDL_BUTTON(SDL_BUTTON_RIGHT)) b |= kButtonRight;
    mach::mouse_host_buttons(b);
  }

  bool full_screen() const { return full_ != Full::off; }
  bool maximised() const { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_MAXIMIZED) != 0; }

  Rect window_rect() const {
    Rect r;
    SDL_GetWindowPosition(window_, &r.x, &r.y);
    SDL_GetWindowSize(window_, &r.w, &r.h);
    return r;
  }

  // Full screen at the desktop's own resolution (no mode is changed), the
  // screen scaled inside with bars. A window manager that frames the window
  // is asked for it; with none (a bare X server), nobody would act on that
  // request, so the window itself goes borderless over the whole display.
  // Back to a window fitted to the screen shown now (the mode may have
  // changed meanwhile), centred where it was.
  void toggle_full_screen() {
    if (full_ == Full::off) {
      windowed_ = window_rect();
      int top = 0, left = 0, bottom = 0, right = 0;
      bool framed = SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) == 0 &&
                    (top | left | bottom | right) != 0;
      SDL_Rect display;
      if (framed && SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP) == 0) {
        full_ = Full::by_window_manager;
      } else if (SDL_GetDisplayBounds(std::max(SDL_GetWindowDisplayIndex(window_), 0), &display) == 0) {
        full_ = Full::covering;
        SDL_SetWindowBordered(window_, SDL_FALSE);
        SDL_SetWindowPosition(window_, display.x, display.y);
        SDL_SetWindowSize(window_, display.w, display.h);
        SDL_RaiseWindow(window_);
      }
    } else {
      if (full_ == Full::by_window_manager) SDL_SetWindowFullscreen(window_, 0);
      else SDL_SetWindowBordered(window_, SDL_TRUE);
      full_ = Full::off;
      fit_window(&windowed_);
    }
    present(true);
  }

  // A new screen size or shape: the window's inside chosen to fit the usable
  // desktop, centred where `from` was (the window now; the desktop the first
  // time) and kept inside the desktop. Full screen and maximised windows keep
  // their size.
  void fit_window(const Rect* from = nullptr) {
    if (full_screen() || maximised()) return;
    Rect room = desktop_room(window_);
    Size size = window_size(shown_, options_.scale, {room.w, room.h});
    Rect old = from ? *from : placed_ ? window_rect() : room;
    Rect at = place_window(old, size, room, true);
    SDL_SetWindowSize(window_, at.w, at.h);
    SDL_SetWindowPosition(window_, at.x, at.y);
    if (!placed_) SDL_ShowWindow(window_);
    placed_ = true;
  }

  // After any change of size (the user's too): never larger than the usable
  // desktop, never partly off it.
  // A window manager that will not have it is not asked for the same again
  // at once (the two would go on answering each other).
  void keep_on_desktop() {
    if (!placed_ || full_screen() || maximised()) return;
    Rect now = window_rect();
    Rect at = place_window(now, {now.w, now.h}, desktop_room(window_), false);
    const uint32_t ms = SDL_GetTicks();
    if (at == now || (at == last_fix_ && ms - last_fix_ms_ < 1000)) return;
    last_fix_ = at;
    last_fix_ms_ = ms;
    if (at.w != now.w || at.h != now.h) SDL_SetWindowSize(window_, at.w, at.h);
    if (at.x != now.x || at.y != now.y) SDL_SetWindowPosition(window_, at.x, at.y);
  }

  void show_title() {
    std::string title = picture_.empty() || text_mode() ? "DORNEL" : picture_ + " - DORNEL";
    if (title == title_) return;
    title_ = title;
    SDL_SetWindowTitle(window_, title.c_str());
  }

  // A new screen size (a mode change): a texture of that size, the window
  // fitted to it.
  void new_screen(int w, int h) {
    if (texture_) SDL_DestroyTexture(texture_);
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING, w, h);
    tex_w_ = w;
    tex_h_ = h;
    shown_ = shown_size({w, h}, options_.four_three);
    fit_window();
  }

  // The screen into `to`: by whole pixel copies when `to` is a whole multiple
  // of it; else enlarged by the next whole numbers up and then reduced
  // smoothly to `to`, so that pixels stay sharp and only their edges blend.
  void draw_screen(const Rect& to) {
    const SDL_Rect dest{to.x, to.y, to.w, to.h};
    const int kx = (to.w + tex_w_ - 1) / tex_w_, ky = (to.h + tex_h_ - 1) / tex_h_;
    SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
    if (to.w == kx * tex_w_ && to.h == ky * tex_h_) {
      SDL_RenderCopy(renderer_, texture_, nullptr, &dest);
      return;
    }
    const int mid_w = kx * tex_w_, mid_h = ky * tex_h_;
    if (kx * ky > 1 && can_target_ && mid_w <= max_texture_.w && mid_h <= max_texture_.h) {
      if (staging_ && (staging_w_ != mid_w || staging_h_ != mid_h)) {
        SDL_DestroyTexture(staging_);
        staging_ = nullptr;
      }
      if (!staging_) {
        staging_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET, mid_w, mid_h);
        staging_w_ = mid_w;
        staging_h_ = mid_h;
      }
      if (staging_ && SDL_SetRenderTarget(renderer_, staging_) == 0) {
        SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
        SDL_SetRenderTarget(renderer_, nullptr);
        SDL_SetTextureScaleMode(staging_, SDL_ScaleModeLinear);
        SDL_RenderCopy(renderer_, staging_, nullptr, &dest);
        return;
      }
    }
    SDL_SetTextureScaleMode(texture_, SDL_ScaleModeLinear);
    SDL_RenderCopy(renderer_, texture_, nullptr, &dest);
  }

  void present(bool force) {
    uint32_t now = SDL_GetTicks();
    uint32_t draws = mach::machine_draw_count();
    if (!force && draws == last_draws_ && now - last_present_ < kRefreshMs) return;
    last_present_ = now;
    last_draws_ = draws;
    mach::video_scanout(frame_);
    const bool text = text_mode();
    if (text && !was_text_) picture_.clear();  // back from the picture
    was_text_ = text;
    show_title();
    if (frame_.width <= 0 || frame_.height <= 0) {
      if (!placed_) {  // nothing to show yet: a window all the same
        shown_ = {640, 480};
        fit_window();
      }
      return;
    }
    if (frame_.width != tex_w_ || frame_.height != tex_h_) new_screen(frame_.width, frame_.height);
    if (!texture_) return;
    SDL_UpdateTexture(texture_, nullptr, frame_.rgb.data(), frame_.width * 3);
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    int out_w = 0, out_h = 0;
    SDL_GetRendererOutputSize(renderer_, &out_w, &out_h);
    drawn_ = screen_rect(shown_, {out_w, out_h});
    if (drawn_.w > 0 && drawn_.h > 0) draw_screen(drawn_);
    SDL_RenderPresent(renderer_);
  }

  WindowOptions options_;
  bool inited_ = false;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  SDL_Texture* staging_ = nullptr;  // the screen enlarged by whole numbers
  int staging_w_ = 0, staging_h_ = 0;
  bool can_target_ = false;
  Size max_texture_{1 << 14, 1 << 14};
  int tex_w_ = 0, tex_h_ = 0;
  Size shown_;          // the screen's shape as shown
  Rect drawn_;          // where the screen was drawn in the window
  bool placed_ = false;  // the window has been sized, placed and shown
  enum class Full { off, by_window_manager, covering } full_ = Full::off;
  Rect windowed_;        // the window's place before full screen
  Rect last_fix_;        // the last place keep_on_desktop asked for, and when
  uint32_t last_fix_ms_ = 0;
  std::string picture_;  // the file of the picture shown; "" when none
  std::string title_;
  bool was_text_ = true;
  mach::Frame frame_;
  uint32_t last_present_ = 0;
  uint32_t last_draws_ = 0;
};

}  // namespace

uint16_t bios_key_of_sdl(SDL_Keycode sym, uint16_t mod) {
  for (const KeyWords& k : kKeyWords)
    if (k.sym == sym) return pick(k, mod);
  if (sym >= SDLK_F1 && sym <= SDLK_F10) return function_key(static_cast<int>(sym - SDLK_F1) + 1, mod);
  return modified_printable(sym, mod);
}

bool is_break_key(SDL_Keycode sym, uint16_t mod) {
  return sym == SDLK_PAUSE || (sym == SDLK_c && (mod & KMOD_CTRL) && !(mod & KMOD_ALT));
}

}  // namespace host

namespace host {

FrontEnd* open_sdl_window(const WindowOptions& options, std::string* error) {
  auto front = std::make_unique<SdlFront>(options);
  if (!front->open(*error)) return nullptr;
  return front.release();
}

}  // namespace host
#endif  // DORNEL_HAVE_SDL
