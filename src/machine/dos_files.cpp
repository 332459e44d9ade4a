// DOS file handles, directory search and the file-copy service over host files.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "machine/bus.h"
#include "machine/dos.h"
#include "machine/dos_internal.h"

namespace fs = std::filesystem;

namespace mach {
using namespace dosfs;
namespace {

constexpr int kAccessRead = 0, kAccessWrite = 1, kAccessReadWrite = 2;
constexpr int kAccessMask = 0x07;  // the sharing-mode bits above are ignored
constexpr int kDosEpochYear = 1980;

int errno_to_dos(int e) {
  switch (e) {
    case ENOENT:
      return -kErrFileNotFound;
    case ENOTDIR:
      return -kErrPathNotFound;
    case EMFILE:
    case ENFILE:
      return -kErrTooManyOpen;
    default:
      return -kErrAccessDenied;
  }
}

OpenFile* file_of(int handle) {
  int slot = handle - kFirstHandle;
  if (slot < 0 || slot >= kMaxOpenFiles) return nullptr;
  OpenFile& f = state().files[slot];
  return f.fd >= 0 ? &f : nullptr;
}

int free_slot() {
  for (int i = 0; i < kMaxOpenFiles; ++i)
    if (state().files[i].fd < 0) return i;
  return -1;
}

int take_slot(int fd, int access) {
  int slot = free_slot();
  if (slot < 0) {
    ::close(fd);
    return -kErrTooManyOpen;
  }
  state().files[slot] = OpenFile{fd, access};
  return kFirstHandle + slot;
}

// The folder that holds host path `host`, opened and checked against the
// drive's folder at this moment, and the last part's name in it.
struct CheckedDir {
  int fd = -1;
  std::string leaf;
  CheckedDir() = default;
  CheckedDir(const CheckedDir&) = delete;
  CheckedDir& operator=(const CheckedDir&) = delete;
  ~CheckedDir() {
    if (fd >= 0) ::close(fd);
  }
};

// 0, or -kErrPathNotFound when the folder is gone or now leads out of the drive.
int open_checked_dir(const std::string& host, int drive, CheckedDir& dir) {
  const fs::path p(host);
  dir.leaf = p.filename().string();
  dir.fd = open_dir_in_drive(p.parent_path().string(), drive);
  return dir.fd >= 0 && !dir.leaf.empty() ? 0 : -kErrPathNotFound;
}

// Opens an existing host file: regular files only (a FIFO, a device or a
// folder named like a picture cannot be opened; opening does not wait on a
// FIFO), and never through a symbolic link (`host` is already its target).
int open_existing(const std::string& host, int drive, int flags, int access) {
  if (free_slot() < 0) return -kErrTooManyOpen;
  CheckedDir dir;
  if (int err = open_checked_dir(host, drive, dir)) return err;
  int fd = ::openat(dir.fd, dir.leaf.c_str(), flags | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return errno_to_dos(errno);
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return -kErrAccessDenied;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return take_slot(fd, access);
}

// Creates a new host file: never an existing entry, so never a link's target.
int create_new(const std::string& host, int drive, mode_t mode) {
  if (free_slot() < 0) return -kErrTooManyOpen;
  CheckedDir dir;
  if (int err = open_checked_dir(host, drive, dir)) return err;
  int fd = ::openat(dir.fd, dir.leaf.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
  if (fd < 0) return errno == EEXIST ? -kErrAccessDenied : errno_to_dos(errno);
  return take_slot(fd, kAccessReadWrite);
}

int open_flags(int access) {
  if (access == kAccessWrite) return O_WRONLY;
  return access == kAccessReadWrite ? O_RDWR : O_RDONLY;
}

// A new file's host name is its DOS name: only valid 8.3 names can be made.
int check_new_name(const Resolved& r) {
  if (r.parts.empty() || !dosname::valid_83(r.parts.back())) return -kErrPathNotFound;
  return 0;
}

bool host_read_only(const std::string& host) {
  struct stat st;
  return ::stat(host.c_str(), &st) == 0 && !(st.st_mode & S_IWUSR);
}

// ---- Directory search ------------------------------------------------------

const std::vector<dosname::NameEntry>& listing_of(const std::string& dir) {
  ListingCache& c = state().listing;
  const int64_t changed = dir_change_time(dir);
  if (c.dir != dir || dir.empty() || c.changed != changed || changed < 0) {
    c.dir = dir;
    c.changed = changed;
    c.names.clear();
    // As on a DOS disk, a subdirectory starts with its "." and ".." entries.
    if (!is_drive_root(dir)) c.names = {{".", "."}, {"..", ".."}};
    for (auto& e : names_of(dir)) c.names.push_back(std::move(e));
  }
  return c.names;
}

void dos_date_time(time_t t, uint16_t& date, uint16_t& time) {
  struct tm tm {};
  localtime_r(&t, &tm);
  if (tm.tm_year + 1900 < kDosEpochYear) {
    date = (1 << 5) | 1;  // 1980-01-01 00:00
    time = 0;
    return;
  }
  date = uint16_t(((tm.tm_year + 1900 - kDosEpochYear) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
  time = uint16_t((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
}

uint8_t attr_of(const dosname::NameEntry& e, const struct stat& st) {
  if (S_ISDIR(st.st_mode))
    return e.host[0] == '.' && e.host != "." && e.host != ".." ? kAttrDirectory | kAttrHidden
                                                               : kAttrDirectory;
  uint8_t a = kAttrArchive;
  if (e.host[0] == '.') a |= kAttrHidden;  // host dot-files are hidden files
  if (!(st.st_mode & S_IWUSR)) a |= kAttrReadOnly;
  return a;
}

// Fills the result fields for one entry; false when the entry cannot be read.
bool describe(const std::string& dir, const dosname::NameEntry& e, DosFind& f) {
  struct stat st;
  if (::stat((fs::path(dir) / e.host).c_str(), &st) != 0) return false;
  f.attr = attr_of(e, st);
  f.size = S_ISDIR(st.st_mode) ? 0 : uint32_t(std::min<off_t>(st.st_size, UINT32_MAX));
  dos_date_time(st.st_mtime, f.date, f.time);
  std::snprintf(f.name, sizeof f.name, "%s", e.dos.c_str());
  return true;
}

// Normal files always match; hidden, system and directory entries only when
// the search attribute asks for them.
bool attr_selected(uint8_t attr, uint8_t search) {
  constexpr uint8_t kSpecial = kAttrHidden | kAttrSystem | kAttrDirectory;
  return (attr & kSpecial & ~search) == 0;
}

// Splits "DIR\PATTERN" after the last separator (or after "X:").
void split_pattern(const std::string& path, std::string& dir, std::string& pattern) {
  size_t cut = path.find_last_of("\\/");
  if (cut == std::string::npos) cut = path.size() >= 2 && path[1] == ':' ? 1 : std::string::npos;
  dir = cut == std::string::npos ? "" : path.substr(0, cut + 1);
  pattern = cut == std::string::npos ? path : path.substr(cut + 1);
}

// "DIR" + "NAME" -> "DIR\\NAME" ("X:" and "X:\\" taken as they are).
std::string path_in_dir(std::string dir, const std::string& name) {
  if (!dir.empty() && dir.back() != '\\' && dir.back() != '/' && dir.back() != ':') dir += '\\';
  return dir + name;
}

}  // namespace

// ---- Files ---------------------------------------------------------------

int dos_open(const std::string& name, int access) {
  access &= kAccessMask;
  if (access > kAccessReadWrite) return -kErrInvalidAccess;
  Resolved r = resolve(name);
  if (r.err) return r.err;
  if (!r.exists) return -kErrFileNotFound;
  // The read-only attribute holds whatever the host user may do.
  if (r.is_dir || (access != kAccessRead && host_read_only(r.target))) return -kErrAccessDenied;
  return open_existing(r.target, r.drive, open_flags(access), access);
}

int dos_create(const std::string& name, uint8_t attr) {
  if (attr & (kAttrDirectory | kAttrVolume)) return -kErrAccessDenied;
  Resolved r = resolve(name);
  if (r.err) return r.err;
  if (r.is_dir || (r.exists && host_read_only(r.target))) return -kErrAccessDenied;
  if (int err = r.exists ? 0 : check_new_name(r)) return err;
  forget_listing();
  int h = r.exists ? open_existing(r.target, r.drive, O_RDWR, kAccessReadWrite)
                   : create_new(r.host, r.drive, 0666);
  if (h < 0) return h;
  if (r.exists && ::ftruncate(file_of(h)->fd, 0) != 0) {
    dos_close(h);
    return -kErrAccessDenied;
  }
  if (attr & kAttrReadOnly) ::fchmod(file_of(h)->fd, 0444);
  return h;
}

int dos_close(int handle) {
  OpenFile* f = file_of(handle);
  if (!f) return -kErrBadHandle;
  ::close(f->fd);
  *f = OpenFile{};
  return 0;
}

int32_t dos_read(int handle, void* buf, uint16_t n) {
  OpenFile* f = file_of(handle);
  if (!f) return -kErrBadHandle;
  if (f->access == kAccessWrite) return -kErrAccessDenied;
  int32_t done = 0;
  while (done < n) {
    ssize_t got = ::read(f->fd, static_cast<char*>(buf) + done, n - done);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += int32_t(got);
  }
  // Data read is progress, as a draw is: a decoder reading rows that fall
  // below the screen is busy, not waiting for a key.
  if (done > 0) machine_note_draw();
  return done;
}

namespace {
int g_write_failure = 0;  // errno of the last short write, 0 while none failed
}  // namespace

// A write of 0 bytes sets the file's length to the current position. On a full
// disk the count written so far comes back, as DOS reports a short write.
int32_t dos_write(int handle, const void* buf, uint16_t n) {
  OpenFile* f = file_of(handle);
  if (!f) return -kErrBadHandle;
  if (f->access == kAccessRead) return -kErrAccessDenied;
  if (n == 0) {
    off_t pos = ::lseek(f->fd, 0, SEEK_CUR);
    return pos >= 0 && ::ftruncate(f->fd, pos) == 0 ? 0 : -kErrAccessDenied;
  }
  int32_t done = 0;
  while (done < n) {
    ssize_t put = ::write(f->fd, static_cast<const char*>(buf) + done, n - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      g_write_failure = put < 0 ? errno : ENOSPC;
      break;
    }
    done += int32_t(put);
  }
  return done;
}

int dos_write_failure() { return g_write_failure; }

// Positions before the start of the file are refused.
int32_t dos_seek(int handle, int32_t offset, int whence) {
  OpenFile* f = file_of(handle);
  if (!f) return -kErrBadHandle;
  if (whence < 0 || whence > 2) return -kErrFunction;
  static constexpr int kWhence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
  off_t pos = ::lseek(f->fd, offset, kWhence[whence]);
  if (pos < 0 || pos > INT32_MAX) return -kErrFunction;
  return int32_t(pos);
}

int32_t dos_file_length(int handle) {
  OpenFile* f = file_of(handle);
  if (!f) return -kErrBadHandle;
  struct stat st;
  if (::fstat(f->fd, &st) != 0) return -kErrAccessDenied;
  return int32_t(std::min<off_t>(st.st_size, INT32_MAX));
}

int dos_delete(const std::string& name) {
  Resolved r = resolve(name);
  if (r.err) return r.err;
  if (!r.exists) return -kErrFileNotFound;
  if (r.is_dir || host_read_only(r.host)) return -kErrAccessDenied;
  CheckedDir dir;
  if (open_checked_dir(r.host, r.drive, dir) != 0) return -kErrFileNotFound;
  forget_listing();
  return ::unlinkat(dir.fd, dir.leaf.c_str(), 0) == 0 ? 0 : errno_to_dos(errno);
}

int dos_rename(const std::string& from, const std::string& to) {
  Resolved a = resolve(from);
  if (a.err) return a.err;
  if (!a.exists) return -kErrFileNotFound;
  Resolved b = resolve(to);
  if (b.err) return b.err;
  if (b.drive != a.drive) return -kErrNotSameDevice;
  if (b.exists) return -kErrAccessDenied;
  if (int err = check_new_name(b)) return err;
  CheckedDir from_dir, to_dir;
  if (open_checked_dir(a.host, a.drive, from_dir) != 0) return -kErrFileNotFound;
  if (open_checked_dir(b.host, b.drive, to_dir) != 0) return -kErrPathNotFound;
  struct stat st;
  if (::fstatat(to_dir.fd, to_dir.leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
    return -kErrAccessDenied;  // a hidden link, or a name that differs only by case
  forget_listing();
  return ::renameat(from_dir.fd, from_dir.leaf.c_str(), to_dir.fd, to_dir.leaf.c_str()) == 0
             ? 0
             : -kErrAccessDenied;
}

// ---- Directory search ------------------------------------------------------

int dos_find_first(const std::string& path, uint8_t attr, DosFind& f) {
  std::string dir, pattern;
  split_pattern(path, dir, pattern);
  Resolved r = resolve(dir);
  if (r.err) return r.err;
  if (!r.exists || !r.is_dir || pattern.empty()) return -kErrPathNotFound;
  f.dir_host = r.host;
  f.pattern = dosname::fcb_pattern(pattern);
  f.search_attr = attr;
  f.next_index = 0;
  return dos_find_next(f);
}

int dos_find_next(DosFind& f) {
  if (f.dir_host.empty()) return -kErrNoMoreFiles;
  const auto& names = listing_of(f.dir_host);
  while (f.next_index < names.size()) {
    const dosname::NameEntry& e = names[f.next_index++];
    if (!dosname::fcb_match(f.pattern, dosname::fcb_form(e.dos))) continue;
    DosFind found = f;
    if (!describe(f.dir_host, e, found) || !attr_selected(found.attr, f.search_attr)) continue;
    f = found;
    return 0;
  }
  return -kErrNoMoreFiles;
}

// ---- The file-copy service -------------------------------------------------

int dos_copy_file(const std::string& source, const std::string& dest_dir) {
  Resolved src = resolve(source);
  if (src.err) return src.err;
  if (!src.exists) return -kErrFileNotFound;
  if (src.is_dir) return -kErrAccessDenied;
  Resolved dir = resolve(dest_dir);
  if (dir.err) return dir.err;
  if (!dir.exists || !dir.is_dir) return -kErrPathNotFound;
  Resolved dst = resolve(path_in_dir(dest_dir, src.parts.back()));
  if (dst.err) return dst.err;
  if (dst.is_dir) return -kErrFileExists;
  std::error_code ec;
  // Also the same file under a second drive letter or through a link.
  if (dst.exists && fs::equivalent(src.target, dst.target, ec)) return -kErrSameFile;
  if (dst.exists && host_read_only(dst.target)) return -kErrAccessDenied;
  if (int err = dst.exists ? 0 : check_new_name(dst)) return err;
  // A new file keeps the source's host name, so that a long name shown
  // under its alias arrives as itself; the alias it is shown under there is
  // made from that same name.
  const fs::path final_path =
      dst.exists ? fs::path(dst.target) : fs::path(dst.host).parent_path() / fs::path(src.host).filename();
  CheckedDir out_dir;
  if (open_checked_dir(final_path.string(), dst.drive, out_dir) != 0) return -kErrPathNotFound;
  struct stat st;
  // A name that DOS does not show there: a link out of the drive, or a host
  // name that differs from another only by case.
  // The DOS name's own host form is checked too.
  const std::string dos_leaf = fs::path(dst.host).filename().string();
  if (!dst.exists && (::fstatat(out_dir.fd, out_dir.leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 ||
                      ::fstatat(out_dir.fd, dos_leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0))
    return -kErrFileExists;
  int in = open_existing(src.target, src.drive, O_RDONLY, kAccessRead);
  if (in < 0) return in;
  // The copy is written under a passing name beside its place and renamed
  // over it only when it is whole: a full disk leaves neither a partial copy
  // nor a damaged older file of that name.
  const std::string part = ".dornel-copy-" + std::to_string(::getpid());
  ::unlinkat(out_dir.fd, part.c_str(), 0);  // a passing name of ours left by a run that died
  int out = create_new((final_path.parent_path() / part).string(), dst.drive, 0666);
  if (out < 0) {
    dos_close(in);
    return out;
  }
  forget_listing();
  int in_fd = file_of(in)->fd, out_fd = file_of(out)->fd;
  bool ok = true;
  int err = -kErrAccessDenied;
  char buf[65536];
  while (ok) {
    ssize_t n = ::read(in_fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    for (ssize_t done = 0; ok && done < n;) {
      ssize_t put = ::write(out_fd, buf + done, size_t(n - done));
      if (put < 0 && errno == EINTR) continue;
      ok = put > 0;
      if (put < 0 && (errno == ENOSPC || errno == EFBIG || errno == EDQUOT)) err = -kErrDiskFull;
      done += put > 0 ? put : 0;
    }
  }
  dos_close(in);
  dos_close(out);
  if (ok) ok = ::renameat(out_dir.fd, part.c_str(), out_dir.fd, out_dir.leaf.c_str()) == 0;
  if (!ok) ::unlinkat(out_dir.fd, part.c_str(), 0);
  return ok ? 0 : err;
}

}  // namespace mach
