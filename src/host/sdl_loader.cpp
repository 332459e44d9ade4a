// The window. dornex is linked without SDL2 (and statically where the build
// can), so that a run without a window starts at once; a run that wants a
// window is handed over, before it reads or changes anything, to
// dornex-window: the same program linked with SDL2, beside dornex in a build
// folder or in ../lib/dornel when installed.
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <string>

#include "host/front.h"

namespace host {

SdlFrontOpen* g_sdl_front_open = nullptr;

namespace {

std::string g_window_error = "this dornex was built without SDL";

// The folder of the running executable, with a trailing '/'.
std::string exe_dir() {
  char buf[PATH_MAX];
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return "";
  std::string path(buf, size_t(n));
  return path.substr(0, path.rfind('/') + 1);
}

}  // namespace

void hand_window_run_over(char** argv) {
  if (g_sdl_front_open) return;  // this is the window program
#ifdef DORNEL_HAVE_SDL
  std::string tried;
  for (const char* where : {"", "../lib/dornel/"}) {
    const std::string path = exe_dir() + where + kWindowProgram;
    if (::access(path.c_str(), X_OK) != 0) {
      if (tried.empty()) tried = path;
      continue;
    }
    ::execv(path.c_str(), argv);
    g_window_error = "cannot run " + path + ": " + std::strerror(errno);
    return;
  }
  g_window_error = "cannot run " + tried + ": " + std::strerror(ENOENT);
#else
  (void)argv;
#endif
}

std::unique_ptr<FrontEnd> make_sdl_front(const WindowOptions& options, std::string& error) {
  if (!g_sdl_front_open) {
    error = g_window_error;
    return nullptr;
  }
  return std::unique_ptr<FrontEnd>(g_sdl_front_open(options, &error));
}

}  // namespace host
