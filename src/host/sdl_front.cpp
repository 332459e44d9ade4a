// The SDL2 window: shows the machine's scanout scaled by whole numbers, turns
// keys into BIOS words and the pointer into driver coordinates.
#ifdef DORNEL_HAVE_SDL
#include "host/sdl_front.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "host/front.h"
#include "host/keyscript.h"
#include "machine/keyboard.h"
#include "machine/mouse.h"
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

class SdlFront : public FrontEnd {
 public:
  explicit SdlFront(int scale) : scale_opt_(scale) {}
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
    window_ = SDL_CreateWindow("DORNEL", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 640 * 2, 400 * 2,
                               SDL_WINDOW_RESIZABLE);
    if (!window_) return fail(error);
    renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (!renderer_) return fail(error);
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

  void close() override {
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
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
        key_down(e.key.keysym);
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
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) mach::machine_ctrl_break();
        else if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
          present(true);
        break;
      default:
        break;
    }
  }

  void key_down(const SDL_Keysym& k) {
    if (is_break_key(k.sym, k.mod)) {
      mach::machine_ctrl_break();
      return;
    }
    if (uint16_t key = bios_key_of_sdl(k.sym, k.mod)) mach::kbd_push(key);
  }

  // Window coordinates arrive in the frame's pixels (the renderer's logical
  // size); text mode's driver coordinates are 640 x 200 over its 400 lines.
  void pointer(int x, int y) {
    if (frame_.width <= 0) return;
    x = std::clamp(x, 0, frame_.width - 1);
    y = std::clamp(y, 0, frame_.height - 1);
    uint8_t mode = mach::video_mode();
    if (mode <= 3 || mode == 7) y /= 2;
    mach::mouse_host_move(x, y);
  }

  void buttons() {
    uint32_t state = SDL_GetMouseState(nullptr, nullptr);
    uint16_t b = 0;
    if (state & SDL_BUTTON(SDL_BUTTON_LEFT)) b |= kButtonLeft;
    if (state & SDL_BUTTON(SDL_BUTTON_RIGHT)) b |= kButtonRight;
    mach::mouse_host_buttons(b);
  }

  int fitting_scale(int w, int h) const {
    if (scale_opt_ > 0) return scale_opt_;
    SDL_Rect usable;
    int fit = 2;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0)
      while (fit > 1 && (w * fit > usable.w || h * fit > usable.h)) --fit;
    return fit;
  }

  // A new screen size (a mode change): a texture of that size, the window
  // resized to a whole multiple of it.
  void resize(int w, int h) {
    if (texture_) SDL_DestroyTexture(texture_);
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING, w, h);
    int s = fitting_scale(w, h);
    SDL_SetWindowSize(window_, w * s, h * s);
    SDL_RenderSetLogicalSize(renderer_, w, h);
    SDL_RenderSetIntegerScale(renderer_, SDL_TRUE);
    tex_w_ = w;
    tex_h_ = h;
  }

  void present(bool force) {
    uint32_t now = SDL_GetTicks();
    uint32_t draws = mach::machine_draw_count();
    if (!force && draws == last_draws_ && now - last_present_ < kRefreshMs) return;
    last_present_ = now;
    last_draws_ = draws;
    mach::video_scanout(frame_);
    if (frame_.width <= 0 || frame_.height <= 0) return;
    if (frame_.width != tex_w_ || frame_.height != tex_h_) resize(frame_.width, frame_.height);
    if (!texture_) return;
    SDL_UpdateTexture(texture_, nullptr, frame_.rgb.data(), frame_.width * 3);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
  }

  int scale_opt_;
  bool inited_ = false;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  int tex_w_ = 0, tex_h_ = 0;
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

FrontEnd* open_sdl_window(int scale, std::string* error) {
  auto front = std::make_unique<SdlFront>(scale);
  if (!front->open(*error)) return nullptr;
  return front.release();
}

}  // namespace host
#endif  // DORNEL_HAVE_SDL
