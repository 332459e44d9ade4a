#include "host/args.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "host/paths.h"
#include "machine/dos.h"

namespace host {
namespace fs = std::filesystem;
namespace {

bool path_exists(const fs::path& p) {
  std::error_code ec;
  return fs::exists(p, ec);
}

bool is_dir(const fs::path& p) {
  std::error_code ec;
  return fs::is_directory(p, ec);
}

int component_count(const std::string& s) {
  int n = 0;
  for (size_t i = 0; i < s.size(); ++i)
    if (s[i] != '/' && (i == 0 || s[i - 1] == '/')) ++n;
  return n;
}

std::string without_trailing_slashes(std::string s) {
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

std::string expand_home(const std::string& arg) {
  if (arg == "~" || arg.rfind("~/", 0) == 0) return home_dir() + arg.substr(1);
  return arg;
}

// The program refuses file names with their paths longer than this.
constexpr size_t kDosSpecMax = 48;

// DOS path of an existing host directory, mounting the next free letter on it
// when no drive holds it, or when its path on the drive that does is too long
// for the program. "" when no letter is left.
std::string dos_dir_path(const fs::path& dir, size_t room) {
  std::string dos = mach::dos_path_of_host(dir.string());
  if (!dos.empty() && dos.size() + room <= kDosSpecMax) return dos;
  char letter = mach::dos_next_free_letter();
  if (letter == 0 || !mach::dos_mount(letter, dir.string())) return dos;
  return mach::dos_path_of_host(dir.string());
}

std::string in_dir(std::string dir, const std::string& name) {
  if (dir.back() != '\\') dir += '\\';
  return dir + name;
}

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// A host file (or a name to create) in an existing host directory. A
// symbolic link is named in its own folder, never its target's: a link that
// leads out of that folder's drive then reads as missing there.
std::string dos_file_path(const fs::path& dir, const std::string& name) {
  std::error_code ec;
  fs::path canon_dir = fs::canonical(dir, ec);
  if (ec) return "";
  // The folder first (mounted when need be), then the name in it: the alias
  // when DOS shows it, else the name itself, upper case.
  std::string dos_dir = dos_dir_path(canon_dir, std::min<size_t>(name.size(), 12) + 1);
  if (dos_dir.empty()) return "";
  std::string dos_name = upper(name);
  std::string found = mach::dos_path_of_host((canon_dir / name).string());
  if (!found.empty()) dos_name = found.substr(found.rfind('\\') + 1);
  return in_dir(dos_dir, dos_name);
}

std::string translate_host_path(const std::string& arg) {
  std::string expanded = without_trailing_slashes(expand_home(arg));
  std::error_code ec;
  fs::path p = fs::absolute(expanded, ec).lexically_normal();
  if (ec) return arg;
  if (p.filename().empty() || p == p.root_path() || is_dir(p)) {
    // A directory named itself (a link to one included) is mounted as it is.
    fs::path canon = fs::canonical(p, ec);
    std::string dos = ec ? "" : dos_dir_path(canon, 0);
    return dos.empty() ? arg : dos;
  }
  // A file, or a name to be created: its directory must exist.
  if (!is_dir(p.parent_path())) return arg;
  std::string dos = dos_file_path(p.parent_path(), p.filename().string());
  return dos.empty() ? arg : dos;
}

// A bare name ("holiday-2024.gif", "a long name.gif") that names an entry of
// the current host directory under another DOS name than its own.
bool names_aliased_entry(const std::string& arg) {
  if (arg.empty() || arg.find('/') != std::string::npos || arg[0] == '/' || arg == "." || arg == "..") return false;
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(arg, ec))) return false;
  std::string dos = translate_host_path(arg);
  return dos.substr(dos.rfind('\\') + 1) != upper(arg);
}

}  // namespace

bool is_host_path_arg(const std::string& arg) {
  if (arg.empty()) return false;
  if (names_aliased_entry(arg)) return true;
  if (arg == "~" || arg.rfind("~/", 0) == 0) return true;
  if (arg[0] != '/') return arg.find('/') != std::string::npos;
  std::string path = without_trailing_slashes(arg);
  if (component_count(path) < 2) return false;
  return path_exists(path) || is_dir(fs::path(path).parent_path());
}

std::string translate_dos_arg(const std::string& arg) {
  if (arg.rfind("/@", 0) == 0 && is_host_path_arg(arg.substr(2)))
    return "/@" + translate_host_path(arg.substr(2));
  return is_host_path_arg(arg) ? translate_host_path(arg) : arg;
}

std::vector<std::string> translate_dos_args(const std::vector<std::string>& args) {
  std::vector<std::string> out;
  out.reserve(args.size());
  for (const std::string& a : args) out.push_back(translate_dos_arg(a));
  return out;
}

}  // namespace host
