/*
 * Finds the per-user directories from the environment, falling back to the password database's
 * home directory, and reads, checks and writes whole host files. The XDG paths build on home_dir,
 * and each helper reports trouble by returning "" or false, so callers must check for an empty
 * path. Reading uses raw file descriptors so that a folder and an interrupted read can be told
 * apart.
 */
#include "host/paths.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <cstdlib>
#include <fstream>

namespace host {
namespace {

// An XDG base directory: the variable when it holds an absolute path, else
// the fallback under the home directory.
std::string xdg_dir(const char* var, const char* fallback) {
  const char* v = std::getenv(var);
  // A relative or empty value is ignored; e.g. XDG_DATA_HOME=data falls back to
  // $HOME/.local/share.
  if (v && v[0] == '/') return v;
  std::string home = home_dir();
  // With no known home the "" passes on, so data_dir and default_state_file also return "".
  return home.empty() ? std::string() : home + "/" + fallback;
}

}  // namespace

std::string home_dir() {
  const char* h = std::getenv("HOME");
  if (h && h[0]) return h;
  // Consulted only when HOME is unset or empty.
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

bool read_host_file(const std::string& path, std::string& out, std::string* why) {
  auto failed = [&](const std::string& text) {
    if (why) *why = text;
    return false;
  };
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return failed(std::strerror(errno));
  struct stat st;
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    return failed("it is a folder");
  }
  // Cleared only once the file is open, so a failure to open leaves `out` as it was.
  out.clear();
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    // A read interrupted by a signal is retried rather than reported.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      std::string reason = std::strerror(errno);
      ::close(fd);
      return failed(reason);
    }
    if (n == 0) break;
    out.append(buf, size_t(n));
  }
  ::close(fd);
  return true;
}

bool can_write_host_file(const std::string& path, std::string& why) {
  struct stat st;
  if (::stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) {
      why = "it is a folder";
      return false;
    }
    if (::access(path.c_str(), W_OK) != 0) {
      why = std::strerror(errno);
      return false;
    }
    return true;
  }
  const size_t slash = path.rfind('/');
  // The folder a new file would go in: "notes.txt" checks ".", "/x" checks "/", "a/b/c" checks
  // "a/b".
  const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    why = "there is no folder " + dir;
    return false;
  }
  if (::access(dir.c_str(), W_OK) != 0) {
    why = dir + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

bool write_host_file(const std::string& path, const std::string& data) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  if (!f) return false;
  f.write(data.data(), static_cast<std::streamsize>(data.size()));
  f.close();
  // Checked after close, so a failed flush of buffered data also gives false.
  return !f.fail();
}

}  // namespace host
