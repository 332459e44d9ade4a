// The SDL2 window's key mapping, shared with its tests, and its front end.
#pragma once
#include <SDL.h>

#include <cstdint>
#include <string>

namespace host {

// The BIOS key word (scan code << 8 | ASCII) of a key pressed with the given
// modifiers, for keys that SDL reports as no text: editing and function keys,
// and Ctrl or Alt with a letter or digit. 0 when the key is typed through
// text input instead, or has no BIOS word.
uint16_t bios_key_of_sdl(SDL_Keycode sym, uint16_t mod);

// True for the keys that break the program: Pause, and Ctrl+C.
bool is_break_key(SDL_Keycode sym, uint16_t mod);

// A new window front end, or null with `*error` set (dornex-window's
// make_sdl_front, see front.h).
class FrontEnd;
struct WindowOptions;
FrontEnd* open_sdl_window(const WindowOptions& options, std::string* error);

}  // namespace host
