// Loads the window front end from its module on first use, so that runs
// without a window never map SDL2 and the many libraries it brings.
#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <string>

#include "host/front.h"

namespace host {
namespace {

// The folder of the running executable, with a trailing '/'.
std::string exe_dir() {
  char buf[PATH_MAX];
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return "";
  std::string path(buf, size_t(n));
  return path.substr(0, path.rfind('/') + 1);
}

}  // namespace

std::unique_ptr<FrontEnd> make_sdl_front(int scale, std::string& error) {
#ifndef DORNEL_HAVE_SDL
  (void)scale;
  error = "this dornex was built without SDL";
  return nullptr;
#else
  // Beside dornex in a build folder; in ../lib/dornel when installed.
  static void* module = nullptr;
  for (const char* where : {"", "../lib/dornel/"}) {
    if (module) break;
    const std::string path = exe_dir() + where + kSdlModule;
    if (::access(path.c_str(), F_OK) != 0 && where[0]) continue;
    module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
      const char* why = ::dlerror();
      error = "cannot load " + path + ": " + (why ? why : "unknown error");
    }
  }
  if (!module) return nullptr;
  auto* open = reinterpret_cast<SdlFrontOpen*>(::dlsym(module, kSdlFrontOpen));
  if (!open) {
    error = std::string(kSdlModule) + " has no " + kSdlFrontOpen;
    return nullptr;
  }
  return std::unique_ptr<FrontEnd>(open(scale, &error));
#endif
}

}  // namespace host
