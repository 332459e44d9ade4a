#include "host/paths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace host {
namespace {

// An XDG base directory: the variable when it holds an absolute path, else
// the fallback under the home directory.
std::string xdg_dir(const char* var, const char* fallback) {
  const char* v = std::getenv(var);
  if (v && v[0] == '/') return v;
  std::string home = home_dir();
  return home.empty() ? std::string() : home + "/" + fallback;
}

}  // namespace

std::string home_dir() {
  const char* h = std::getenv("HOME");
  if (h && h[0]) return h;
  const passwd* pw = getpwuid(getuid());
  return (pw && pw->pw_dir) ? pw->pw_dir : "";
}

std::string data_dir() {
  std::string base = xdg_dir("XDG_DATA_HOME", ".local/share");
  return base.empty() ? base : base + "/dornel";
}

std::string default_state_file() {
  std::string base = xdg_dir("XDG_STATE_HOME", ".local/state");
  return base.empty() ? base : base + "/dornel/screen";
}

bool read_host_file(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream ss;
  ss << in.rdbuf();
  out = ss.str();
  return !in.bad();
}

bool write_host_file(const std::string& path, const std::string& data) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  if (!f) return false;
  f.write(data.data(), static_cast<std::streamsize>(data.size()));
  f.close();
  return !f.fail();
}

}  // namespace host
