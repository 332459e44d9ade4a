// The kept screen: the display's state in a host file between runs.
// Layout: "DORNSCR1", payload length (u32 LE), CRC-32 of everything after the
// header (u32 LE), the payload of video_save_state, then optionally the noted
// resume record: "RESUMEID", the record's host path and the named DOS file
// (each a u16 LE length and the bytes), the named file's device, inode, size
// and change time in nanoseconds (u64 LE each). A file without it (as older
// runs wrote) reads as one with nothing noted.
//
// Only a regular file is ever read or replaced: a device, a folder or a
// symbolic link at the path is refused. A save goes to a temporary file made
// fresh and exclusively beside the target (a unique name, never an existing
// entry, so a planted link is not followed) and is then renamed into place,
// so runs sharing one file each read a whole screen and a run that dies
// mid-write leaves the old one.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <string>
#include <vector>

#include "machine/dos.h"
#include "machine/machine.h"
#include "machine/video.h"

namespace mach {
namespace {

constexpr char kMagic[8] = {'D', 'O', 'R', 'N', 'S', 'C', 'R', '1'};
constexpr size_t kHeaderSize = sizeof kMagic + 8;
constexpr uint32_t kMaxPayload = 64u << 20;  // far above any video memory we emulate
constexpr char kResumeMagic[8] = {'R', 'E', 'S', 'U', 'M', 'E', 'I', 'D'};

// The noted resume record (empty record path: nothing noted).
struct ResumeNote {
  std::string record_host;
  std::string named_file;
  FileIdentity file;
};
ResumeNote g_resume;

uint32_t crc32(const uint8_t* p, size_t n) {
  static const auto table = [] {
    std::vector<uint32_t> t(256);
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int bit = 0; bit < 8; ++bit) c = (c >> 1) ^ (0xEDB88320 & (0u - (c & 1)));
      t[i] = c;
    }
    return t;
  }();
  uint32_t crc = 0xFFFFFFFF;
  for (size_t i = 0; i < n; ++i) crc = (crc >> 8) ^ table[(crc ^ p[i]) & 0xFF];
  return ~crc;
}

void put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

uint32_t get32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }

void put64(std::vector<uint8_t>& out, uint64_t v) {
  for (int i = 0; i < 8; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

void put_text(std::vector<uint8_t>& out, const std::string& text) {
  const size_t n = std::min<size_t>(text.size(), 0xFFFF);
  out.push_back(uint8_t(n));
  out.push_back(uint8_t(n >> 8));
  out.insert(out.end(), text.begin(), text.begin() + long(n));
}

// Reads the noted record from [p, end): false when it is malformed.
bool read_resume_note(const uint8_t* p, const uint8_t* end, ResumeNote& note) {
  auto text = [&](std::string& out) {
    if (end - p < 2) return false;
    const size_t n = size_t(p[0] | p[1] << 8);
    p += 2;
    if (size_t(end - p) < n) return false;
    out.assign(reinterpret_cast<const char*>(p), n);
    p += n;
    return true;
  };
  auto u64 = [&](uint64_t& v) {
    if (end - p < 8) return false;
    v = uint64_t(get32(p)) | uint64_t(get32(p + 4)) << 32;
    p += 8;
    return true;
  };
  if (end - p < 8 || !std::equal(kResumeMagic, kResumeMagic + 8, p)) return false;
  p += 8;
  uint64_t mtime = 0;
  if (!text(note.record_host) || !text(note.named_file) || !u64(note.file.device) || !u64(note.file.inode) ||
      !u64(note.file.size) || !u64(mtime))
    return false;
  note.file.mtime_ns = int64_t(mtime);
  return p == end && !note.record_host.empty();
}

bool fail(std::string* why, const std::string& text) {
  if (why) *why = text;
  return false;
}

std::string errno_text() { return std::strerror(errno); }

// What stands at `path` when it is not a regular file; "" when it is one or
// when nothing is there.
std::string not_regular(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return "";
  if (S_ISREG(st.st_mode)) return "";
  if (S_ISLNK(st.st_mode)) return "a symbolic link";
  if (S_ISDIR(st.st_mode)) return "a folder";
  return "not a regular file";
}

bool write_all(int fd, const std::vector<uint8_t>& data) {
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += size_t(n);
  }
  return true;
}

}  // namespace

bool machine_state_file_usable(const std::string& host_file, std::string* why) {
  std::string what = not_regular(host_file);
  return what.empty() ? true : fail(why, "it is " + what);
}

bool machine_save_screen(const std::string& host_file, std::string* why) {
  std::vector<uint8_t> payload;
  video_save_state(payload);
  if (payload.size() > kMaxPayload) return fail(why, "the screen is too large");
  const uint32_t length = uint32_t(payload.size());
  if (!g_resume.record_host.empty()) {
    payload.insert(payload.end(), kResumeMagic, kResumeMagic + sizeof kResumeMagic);
    put_text(payload, g_resume.record_host);
    put_text(payload, g_resume.named_file);
    put64(payload, g_resume.file.device);
    put64(payload, g_resume.file.inode);
    put64(payload, g_resume.file.size);
    put64(payload, uint64_t(g_resume.file.mtime_ns));
  }
  std::vector<uint8_t> file(kMagic, kMagic + sizeof kMagic);
  put32(file, length);
  put32(file, crc32(payload.data(), payload.size()));
  file.insert(file.end(), payload.begin(), payload.end());

  if (!machine_state_file_usable(host_file, why)) return false;
  const size_t slash = host_file.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : host_file.substr(0, slash);
  const std::string base = slash == std::string::npos ? host_file : host_file.substr(slash + 1);
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  std::string temp = dir + "/." + base + ".XXXXXX";
  int fd = ::mkstemp(temp.data());  // O_CREAT | O_EXCL: a new file, never a link's target
  if (fd < 0) return fail(why, "cannot make a temporary file in " + dir + ": " + errno_text());
  const bool written = write_all(fd, file);
  const int saved_errno = errno;
  const bool closed = ::close(fd) == 0;
  if (!written || !closed) {
    errno = written ? errno : saved_errno;
    std::string reason = errno_text();
    ::unlink(temp.c_str());
    return fail(why, "cannot write " + temp + ": " + reason);
  }
  ::chmod(temp.c_str(), 0644);
  // Checked again just before: something else may have been put there meanwhile.
  if (!machine_state_file_usable(host_file, why) || ::rename(temp.c_str(), host_file.c_str()) != 0) {
    std::string reason = errno_text();
    ::unlink(temp.c_str());
    return why && !why->empty() ? false : fail(why, "cannot rename " + temp + ": " + reason);
  }
  return true;
}

bool machine_load_screen(const std::string& host_file, std::string* why) {
  int fd = ::open(host_file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return fail(why, errno == ELOOP ? "it is a symbolic link" : errno_text());
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > off_t(kHeaderSize + kMaxPayload)) {
    ::close(fd);
    return fail(why, S_ISDIR(st.st_mode) ? "it is a folder" : "it is not a screen file");
  }
  std::vector<uint8_t> file(size_t(st.st_size));
  size_t done = 0;
  while (done < file.size()) {
    ssize_t n = ::read(fd, file.data() + done, file.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += size_t(n);
  }
  ::close(fd);
  if (done != file.size() || file.size() < kHeaderSize) return fail(why, "it is short");
  if (!std::equal(kMagic, kMagic + sizeof kMagic, file.begin())) return fail(why, "it is not a screen file");
  const uint32_t length = get32(file.data() + 8), crc = get32(file.data() + 12);
  if (length > file.size() - kHeaderSize) return fail(why, "its length is wrong");
  if (crc32(file.data() + kHeaderSize, file.size() - kHeaderSize) != crc) return fail(why, "its check sum is wrong");
  ResumeNote note;
  const uint8_t* rest = file.data() + kHeaderSize + length;
  if (rest != file.data() + file.size() && !read_resume_note(rest, file.data() + file.size(), note))
    return fail(why, "its resume note is not valid");
  const std::vector<uint8_t> payload(file.begin() + kHeaderSize, file.begin() + long(kHeaderSize + length));
  if (!video_load_state(payload)) return fail(why, "its display state is not valid");
  g_resume = note;
  return true;
}

void machine_note_resume_record(const std::string& record_name, const std::string& named_file) {
  g_resume = ResumeNote{};
  ResumeNote note;
  note.record_host = dos_host_path(record_name);
  note.named_file = named_file;
  if (!note.record_host.empty() && dos_file_identity(named_file, note.file)) g_resume = note;
}

bool machine_resume_record_holds(const std::string& record_name, const std::string& named_file) {
  if (g_resume.record_host.empty() || g_resume.named_file != named_file ||
      g_resume.record_host != dos_host_path(record_name))
    return true;  // nothing noted for this record
  FileIdentity now;
  return dos_file_identity(named_file, now) && now == g_resume.file;
}

void machine_forget_resume_record() { g_resume = ResumeNote{}; }

}  // namespace mach
