// The window. dornex is linked without SDL2 (and statically where the build
// can), so that a run without a window starts at once; a run that wants a
// window is handed over, before it reads or changes anything, to
// dornex-window: the same program linked with SDL2, beside dornex in a build
// folder or in ../lib/dornel when installed.
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "display/config.h"
#include "host/front.h"

namespace host {

SdlFrontOpen* g_sdl_front_open = nullptr;

namespace {

std::string g_window_error = "this dornex was built without SDL";

// The configuration block travels to dornex-window in the environment, as
// hexadecimal text: the block dorncfg wrote into the dornex that was run.
constexpr const char* kHandedBlock = "DORNEL_HANDED_CONFIGURATION";

std::string block_as_text() {
  static const char kDigits[] = "0123456789abcdef";
  const auto* bytes = reinterpret_cast<const uint8_t*>(&config_block);
  std::string text;
  for (size_t i = 0; i < sizeof config_block; ++i) {
    text += kDigits[bytes[i] >> 4];
    text += kDigits[bytes[i] & 15];
  }
  return text;
}

int digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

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
    ::setenv(kHandedBlock, block_as_text().c_str(), 1);
    ::execv(path.c_str(), argv);
    ::unsetenv(kHandedBlock);
    g_window_error = "cannot run " + path + ": " + std::strerror(errno);
    return;
  }
  g_window_error = "cannot run " + tried + ": " + std::strerror(ENOENT);
#else
  (void)argv;
#endif
}

void take_handed_configuration() {
  const char* text = std::getenv(kHandedBlock);
  if (!text) return;
  const std::string hex = text;
  ::unsetenv(kHandedBlock);  // not passed on to anything this run starts
  ConfigBlock block;
  auto* bytes = reinterpret_cast<uint8_t*>(&block);
  if (hex.size() != 2 * sizeof block) return;
  for (size_t i = 0; i < sizeof block; ++i) {
    const int hi = digit_value(hex[2 * i]), lo = digit_value(hex[2 * i + 1]);
    if (hi < 0 || lo < 0) return;
    bytes[i] = uint8_t(hi << 4 | lo);
  }
  // Only a whole block, marker and all, replaces the window program's own.
  if (std::memcmp(block.marker, config_block.marker, sizeof block.marker) != 0) return;
  config_block = block;
}

std::unique_ptr<FrontEnd> make_sdl_front(const WindowOptions& options, std::string& error) {
  if (!g_sdl_front_open) {
    error = g_window_error;
    return nullptr;
  }
  return std::unique_ptr<FrontEnd>(g_sdl_front_open(options, &error));
}

}  // namespace host
