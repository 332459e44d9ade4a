// DOS drives over host directories: mounting, current drive and directory,
// and the translation between DOS paths and host paths.
#include "machine/dos.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "machine/bus.h"
#include "machine/dos_internal.h"

namespace fs = std::filesystem;

namespace mach {
namespace dosfs {
namespace {

constexpr int kFloppyCount = 2;    // A: and B: exist, with no disk in them
constexpr int kCriticalTries = 3;  // a handler that keeps answering retry gives up here
constexpr int kCriticalRetry = 1;
constexpr int kErrorNotReady = 2;  // critical-error code: drive not ready
constexpr int kMinLastDrive = 5;   // DOS's default LASTDRIVE=E

DosState g_state;

// The floppy drives: the program's critical-error handler is asked, then the
// call fails whatever it answered.
int floppy_not_ready(int drive, bool quiet) {
  CriticalHandler h = quiet ? nullptr : critical_handler_get();
  for (int tries = 1; h; ++tries)
    if (h(drive, kErrorNotReady) != kCriticalRetry || tries >= kCriticalTries) break;
  return -kErrNotReady;
}

int check_drive(int drive, bool quiet) {
  if (drive >= 0 && drive < kFloppyCount) return floppy_not_ready(drive, quiet);
  if (drive < 0 || drive >= kDriveCount || g_state.drives[drive].root.empty())
    return -kErrInvalidDrive;
  return 0;
}

bool is_sep(char c) {
  return c == '\\' || c == '/';
}

// Splits off a leading "X:"; the drive is the current one otherwise.
std::string split_drive(const std::string& path, int& drive) {
  if (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]))) {
    drive = std::toupper(static_cast<unsigned char>(path[0])) - 'A';
    return path.substr(2);
  }
  drive = g_state.current;
  return path;
}

// The DOS components of `rest` from the drive's root: "." dropped, ".." going
// up but never above the root.
std::vector<std::string> normalise(const std::string& rest, const Drive& d) {
  std::vector<std::string> parts;
  if (rest.empty() || !is_sep(rest[0])) parts = d.cwd;
  std::string cur;
  auto flush = [&] {
    if (cur == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!cur.empty() && cur != ".") {
      if (cur.back() == '.') cur.pop_back();  // "NAME." is NAME
      parts.push_back(dosname::upper(cur));
    }
    cur.clear();
  };
  for (char c : rest) {
    if (is_sep(c))
      flush();
    else
      cur += c;
  }
  flush();
  return parts;
}

bool within_root(const fs::path& p, const std::string& root) {
  fs::path rel = p.lexically_relative(root);
  return !rel.empty() && *rel.begin() != "..";
}

const dosname::NameEntry* find_name(const std::vector<dosname::NameEntry>& names,
                                    const std::string& dos) {
  for (const auto& e : names)
    if (e.dos == dos) return &e;
  return nullptr;
}

// Walks the parts down from the root, matching each against its directory's
// DOS names. A symbolic link inside the drive is followed to its target for
// the parts that lead on and for `target`; `host` keeps the last part's own name.
void walk(Resolved& r) {
  fs::path host = g_state.drives[r.drive].root;
  r.exists = r.is_dir = true;
  r.target.clear();
  for (size_t i = 0; i < r.parts.size(); ++i) {
    bool last = i + 1 == r.parts.size();
    auto names = names_of(host.string());
    const dosname::NameEntry* e = find_name(names, r.parts[i]);
    std::error_code ec;
    if (!e) {
      if (!last) r.err = -kErrPathNotFound;
      r.exists = r.is_dir = false;
      host /= r.parts[i];
      break;
    }
    host /= e->host;
    fs::path real = host;
    if (fs::is_symlink(host, ec)) {
      // The listing that let the link in may be older than the link's
      // target: a link that leads out of the drive now is not there.
      real = fs::canonical(host, ec);
      if (ec || !within_root(real, g_state.drives[r.drive].root)) {
        if (!last) r.err = -kErrPathNotFound;
        r.exists = r.is_dir = false;
        break;
      }
    }
    r.is_dir = fs::is_directory(real, ec);
    if (last) {
      r.target = real.string();
    } else {
      host = real;
      if (!r.is_dir) {
        r.err = -kErrPathNotFound;
        break;
      }
    }
  }
  r.host = host.string();
  if (r.target.empty()) r.target = r.host;
}

// The longest mounted root that `canon` lies in, or -1.
int drive_holding(const fs::path& canon, fs::path& rel) {
  int best = -1;
  size_t best_len = 0;
  for (int d = 0; d < kDriveCount; ++d) {
    const std::string& root = g_state.drives[d].root;
    if (root.empty()) continue;
    fs::path r = canon.lexically_relative(root);
    if (r.empty() || *r.begin() == "..") continue;
    if (best < 0 || root.size() > best_len) {
      best = d;
      best_len = root.size();
      rel = r;
    }
  }
  return best;
}

}  // namespace

DosState& state() {
  return g_state;
}
void forget_listing() {
  g_state.listing = ListingCache{};
  for (auto& e : g_state.names_cache) e = NamesCacheEntry{};
}

int64_t dir_change_time(const std::string& host_dir) {
  struct stat st;
  if (::stat(host_dir.c_str(), &st) != 0) return -1;
  return int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

// Whether `p` lies in `root` (or is it).
bool within(const fs::path& p, const std::string& root) {
  fs::path rel = p.lexically_relative(root);
  return !rel.empty() && *rel.begin() != "..";
}

// The names a drive shows in one of its directories: a symbolic link whose
// target lies outside the drive (or is missing) is not there at all, so it
// can be neither read, written nor deleted through DOS.
std::vector<dosname::NameEntry> names_of(const std::string& host_dir) {
  const int64_t changed = dir_change_time(host_dir);
  NamesCacheEntry* oldest = &g_state.names_cache[0];
  for (auto& e : g_state.names_cache) {
    if (changed >= 0 && e.changed == changed && e.dir == host_dir) {
      e.used = ++g_state.names_clock;
      return e.names;
    }
    if (e.used < oldest->used) oldest = &e;
  }
  std::string root = host_dir;
  fs::path rel;
  if (int d = drive_holding(host_dir, rel); d >= 0) root = g_state.drives[d].root;
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(host_dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code lec;
    if (it->is_symlink(lec)) {
      fs::path target = fs::canonical(it->path(), lec);
      if (lec || !within(target, root)) continue;
    }
    names.push_back(it->path().filename().string());
  }
  auto table = dosname::alias_table(std::move(names));
  if (changed >= 0 && !ec) *oldest = NamesCacheEntry{host_dir, changed, ++g_state.names_clock, table};
  return table;
}

// Whether the folder open as `fd` lies in the drive's folder now: its
// parents are walked up by ".." from the open folder itself, so no name on
// the way can be swapped for a link between the check and the use of `fd`.
bool fd_in_drive(int fd, int drive) {
  struct stat root, cur;
  if (drive < 0 || drive >= kDriveCount || g_state.drives[drive].root.empty() ||
      ::stat(g_state.drives[drive].root.c_str(), &root) != 0)
    return false;
  int at = ::dup(fd);
  constexpr int kDepthLimit = 4096;
  bool inside = false;
  for (int depth = 0; at >= 0 && depth < kDepthLimit; ++depth) {
    if (::fstat(at, &cur) != 0) break;
    if (cur.st_dev == root.st_dev && cur.st_ino == root.st_ino) {
      inside = true;
      break;
    }
    int up = ::openat(at, "..", O_PATH | O_DIRECTORY | O_CLOEXEC);
    struct stat parent;
    const bool top = up < 0 || (::fstat(up, &parent) == 0 && parent.st_dev == cur.st_dev &&
                                parent.st_ino == cur.st_ino);
    ::close(at);
    at = up;
    if (top) break;
  }
  if (at >= 0) ::close(at);
  return inside;
}

int open_dir_in_drive(const std::string& dir, int drive) {
  int fd = ::open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return -1;
  if (!fd_in_drive(fd, drive)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

bool is_drive_root(const std::string& host_dir) {
  for (const auto& d : g_state.drives)
    if (!d.root.empty() && d.root == host_dir) return true;
  return false;
}

Resolved resolve(const std::string& path, bool quiet) {
  Resolved r;
  std::string rest = split_drive(path, r.drive);
  r.err = check_drive(r.drive, quiet);
  if (r.err) return r;
  r.parts = normalise(rest, g_state.drives[r.drive]);
  walk(r);
  return r;
}

}  // namespace dosfs

using namespace dosfs;

void dos_host_files_changed() { forget_listing(); }

void dos_reset() {
  for (auto& f : g_state.files)
    if (f.fd >= 0) ::close(f.fd);
  g_state = DosState{};
  dos_mem_reset(machine_config().dos_free_kb);
}

bool dos_mount(char letter, const std::string& host_dir) {
  int d = std::toupper(static_cast<unsigned char>(letter)) - 'A';
  std::error_code ec;
  if (d < kDriveC || d >= kDriveCount || !fs::is_directory(host_dir, ec)) return false;
  fs::path canon = fs::weakly_canonical(fs::absolute(host_dir, ec), ec);
  if (ec) return false;
  g_state.drives[d] = Drive{canon.string(), {}};
  forget_listing();
  return true;
}

std::string dos_mount_dir(char letter) {
  int d = std::toupper(static_cast<unsigned char>(letter)) - 'A';
  return d >= 0 && d < kDriveCount ? g_state.drives[d].root : std::string();
}

uint32_t dos_volume_serial(int drive) {
  if (drive < 0 || drive >= kDriveCount || g_state.drives[drive].root.empty()) return 0;
  uint32_t h = 2166136261u;  // FNV-1a over the folder's canonical path
  for (unsigned char c : g_state.drives[drive].root) h = (h ^ c) * 16777619u;
  return h ? h : 1;
}

char dos_next_free_letter() {
  for (int d = kDriveC; d < kDriveCount; ++d)
    if (g_state.drives[d].root.empty()) return char('A' + d);
  return 0;
}

std::string dos_path_of_host(const std::string& host_path) {
  if (host_path.empty()) return "";
  std::error_code ec;
  // The directories on the way are resolved; the last part is taken as it is
  // named (a link there is the link, inside the drive it stands in).
  fs::path abs = fs::absolute(host_path, ec).lexically_normal();
  if (ec) return "";
  if (abs.filename().empty()) abs = abs.parent_path();
  fs::path canon = abs.has_parent_path() && abs != abs.root_path()
                       ? fs::weakly_canonical(abs.parent_path(), ec) / abs.filename()
                       : abs;
  if (ec || !fs::exists(fs::symlink_status(canon, ec))) return "";
  if (fs::is_directory(canon, ec) && !fs::is_symlink(canon, ec)) canon = fs::canonical(canon, ec);
  fs::path rel;
  int d = drive_holding(canon, rel);
  if (d < 0) return "";
  std::string out = std::string(1, char('A' + d)) + ":\\";
  fs::path dir = g_state.drives[d].root;
  for (const auto& part : rel) {
    if (part == ".") continue;
    auto names = names_of(dir.string());
    auto it = std::find_if(names.begin(), names.end(),
                           [&](const dosname::NameEntry& e) { return e.host == part.string(); });
    if (it == names.end()) return "";
    if (out.back() != '\\') out += '\\';
    out += it->dos;
    dir /= part;
  }
  return out;
}

std::string dos_host_path(const std::string& dos_path) {
  Resolved r = resolve(dos_path, true);
  return r.err ? std::string() : r.host;
}

bool dos_file_identity(const std::string& dos_path, FileIdentity& id) {
  Resolved r = resolve(dos_path, true);
  struct stat st;
  if (r.err || !r.exists || r.is_dir || ::stat(r.target.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  id.device = uint64_t(st.st_dev);
  id.inode = uint64_t(st.st_ino);
  id.size = uint64_t(st.st_size);
  id.mtime_ns = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  return true;
}

int dos_get_drive() {
  return g_state.current;
}

// Floppy drives may be selected (DOS only touches them on the next access);
// a letter with nothing behind it leaves the current drive as it was.
int dos_set_drive(int drive) {
  if (drive >= 0 && drive < kDriveCount && (drive < kDriveC || !g_state.drives[drive].root.empty()))
    g_state.current = drive;
  int last = kMinLastDrive;
  for (int d = kDriveC; d < kDriveCount; ++d)
    if (!g_state.drives[d].root.empty()) last = std::max(last, d + 1);
  return last;
}

int dos_get_cwd(int drive, std::string& out) {
  int d = drive == 0 ? g_state.current : drive - 1;
  int err = check_drive(d, false);
  if (err) return err;
  out.clear();
  for (const auto& part : g_state.drives[d].cwd) {
    if (!out.empty()) out += '\\';
    out += part;
  }
  return 0;
}

int dos_chdir(const std::string& path) {
  if (path.empty()) return -kErrPathNotFound;
  Resolved r = resolve(path);
  if (r.err) return r.err;
  if (!r.exists || !r.is_dir) return -kErrPathNotFound;
  g_state.drives[r.drive].cwd = r.parts;
  return 0;
}

}  // namespace mach
