// dornex-window: DORNEL in its emulated PC, shown in an SDL2 window. dornex
// hands a run that wants a window over to this program.
#include "host/front.h"
#include "host/run.h"
#include "host/sdl_front.h"

int main(int argc, char** argv) {
  host::g_sdl_front_open = host::open_sdl_window;
  host::take_handed_configuration();
  return host::host_main(argc, argv);
}
