// The window's key mapping to BIOS words.
#ifdef DORNEL_HAVE_SDL
#include <gtest/gtest.h>

#include "host/sdl_front.h"

namespace host {
namespace {

TEST(SdlKeys, KeysMapToBiosWords) {
  struct Case {
    SDL_Keycode sym;
    uint16_t mod;
    uint16_t key;
  } cases[] = {
      {SDLK_ESCAPE, KMOD_NONE, 0x011B},   {SDLK_RETURN, KMOD_NONE, 0x1C0D},  {SDLK_KP_ENTER, KMOD_NONE, 0x1C0D},
      {SDLK_RETURN, KMOD_LALT, 0x1C00},   {SDLK_BACKSPACE, KMOD_NONE, 0x0E08},
      {SDLK_BACKSPACE, KMOD_LCTRL, 0x0E7F}, {SDLK_TAB, KMOD_NONE, 0x0F09},  {SDLK_TAB, KMOD_LSHIFT, 0x0F00},
      {SDLK_UP, KMOD_NONE, 0x4800},       {SDLK_DOWN, KMOD_NONE, 0x5000},    {SDLK_LEFT, KMOD_NONE, 0x4B00},
      {SDLK_RIGHT, KMOD_NONE, 0x4D00},    {SDLK_PAGEUP, KMOD_NONE, 0x4900},  {SDLK_PAGEDOWN, KMOD_NONE, 0x5100},
      {SDLK_HOME, KMOD_NONE, 0x4700},     {SDLK_END, KMOD_NONE, 0x4F00},     {SDLK_INSERT, KMOD_NONE, 0x5200},
      {SDLK_DELETE, KMOD_NONE, 0x5300},   {SDLK_LEFT, KMOD_RCTRL, 0x7300},   {SDLK_HOME, KMOD_LCTRL, 0x7700},
      {SDLK_F1, KMOD_NONE, 0x3B00},       {SDLK_F10, KMOD_NONE, 0x4400},     {SDLK_F1, KMOD_LSHIFT, 0x5400},
      {SDLK_F2, KMOD_LCTRL, 0x5F00},      {SDLK_F1, KMOD_LALT, 0x6800},      {SDLK_F10, KMOD_RALT, 0x7100},
      {SDLK_a, KMOD_LALT, 0x1E00},        {SDLK_x, KMOD_LALT, 0x2D00},       {SDLK_z, KMOD_LALT, 0x2C00},
      {SDLK_1, KMOD_LALT, 0x7800},        {SDLK_0, KMOD_LALT, 0x8100},       {SDLK_a, KMOD_LCTRL, 0x1E01},
      {SDLK_z, KMOD_LCTRL, 0x2C1A},
      // Printable keys without Ctrl or Alt come as text input.
      {SDLK_a, KMOD_NONE, 0},             {SDLK_a, KMOD_LSHIFT, 0},          {SDLK_SPACE, KMOD_NONE, 0},
      {SDLK_SLASH, KMOD_NONE, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(bios_key_of_sdl(c.sym, c.mod), c.key) << SDL_GetKeyName(c.sym) << " mod " << c.mod;
}

TEST(SdlKeys, PauseAndCtrlCBreak) {
  EXPECT_TRUE(is_break_key(SDLK_PAUSE, KMOD_NONE));
  EXPECT_TRUE(is_break_key(SDLK_c, KMOD_LCTRL));
  EXPECT_FALSE(is_break_key(SDLK_c, KMOD_NONE));
  EXPECT_FALSE(is_break_key(SDLK_c, KMOD_LALT));
  EXPECT_FALSE(is_break_key(SDLK_ESCAPE, KMOD_LCTRL));
}

}  // namespace
}  // namespace host
#endif  // DORNEL_HAVE_SDL
