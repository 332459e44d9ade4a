#include "host/args.h"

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

// DOS path of an existing host file or directory, mounting the next free
// letter on its directory when no drive holds it. "" when no letter is left.
std::string dos_path_of_existing(const fs::path& p) {
  std::error_code ec;
  fs::path canon = fs::canonical(p, ec);
  if (ec) return "";
  std::string dos = mach::dos_path_of_host(canon.string());
  if (!dos.empty()) return dos;
  char letter = mach::dos_next_free_letter();
  fs::path dir = is_dir(canon) ? canon : canon.parent_path();
  if (letter == 0 || !mach::dos_mount(letter, dir.string())) return "";
  return mach::dos_path_of_host(canon.string());
}

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string translate_host_path(const std::string& arg) {
  std::string expanded = without_trailing_slashes(expand_home(arg));
  std::error_code ec;
  fs::path p = fs::absolute(expanded, ec).lexically_normal();
  if (ec) return arg;
  if (path_exists(p)) {
    std::string dos = dos_path_of_existing(p);
    return dos.empty() ? arg : dos;
  }
  // A name to be created: its directory must exist.
  fs::path parent = p.parent_path();
  if (!is_dir(parent) || p.filename().empty()) return arg;
  std::string dir = dos_path_of_existing(parent);
  if (dir.empty()) return arg;
  if (dir.back() != '\\' && dir.back() != ':') dir += '\\';
  return dir + upper(p.filename().string());
}

}  // namespace

bool is_host_path_arg(const std::string& arg) {
  if (arg.empty()) return false;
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
