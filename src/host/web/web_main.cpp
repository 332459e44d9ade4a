// dornel.wasm: DORNEL in its emulated PC, on a web page. The page's script
// puts the pictures on drive C: (the folder /c of the in-memory file system,
// the current directory) and starts this with the host options and the DOS
// arguments.
#include <emscripten.h>

#include <cstdlib>
#include <string>

#include "host/run.h"
#include "host/web/web_front.h"
#include "machine/dos.h"

extern "C" {

// The page's keys(): more events for the key script player.
// Returns null, or why the script was refused (valid until the next call).
EMSCRIPTEN_KEEPALIVE const char* web_add_keys(const char* script) {
  static std::string error;
  error.clear();
  if (!host::add_key_script(script, error)) return error.c_str();
  host::web_keys_added();
  return nullptr;
}

// The page put files on C: while the program runs.
EMSCRIPTEN_KEEPALIVE void web_drive_changed() { mach::dos_host_files_changed(); }

}  // extern "C"

int main(int argc, char** argv) {
  host::g_own_front_open = host::open_web_front;
  // The run ends through exit, also when the start refuses the arguments:
  // entered through the browser's suspending wrapper, main's own return
  // value reaches nobody.
  std::exit(host::host_main(argc, argv));
}
