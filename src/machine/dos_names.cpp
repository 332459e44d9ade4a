// DOS 8.3 names and the aliases of host names that are not.
#include "machine/dos_names.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <map>
#include <set>

namespace mach::dosname {
namespace {

constexpr size_t kBaseLen = 8, kExtLen = 3, kAliasPrefixLen = 2, kAliasHashLen = 4;

bool all_legal(const std::string& s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return legal_char(c); });
}

// Up to `n` legal characters of `s`, upper case; others (spaces, dots) skipped.
std::string legal_prefix(const std::string& s, size_t n) {
  std::string out;
  for (char c : s) {
    if (out.size() == n) break;
    if (legal_char(c)) out += c;
  }
  return upper(out);
}

// FNV-1a over the exact host name.
uint32_t name_hash(const std::string& s) {
  uint32_t h = 2166136261u;
  for (unsigned char c : s) h = (h ^ c) * 16777619u;
  return h;
}

// The alias base of a host name: two characters of the name, then four of
// its hash in base 36. It depends on that one name only, so adding or
// removing other files never renames it; the number after '~' is 1 unless
// two names of one folder meet on the same base (about one pair in 1.7
// million).
void alias_parts(const std::string& host, std::string& base, std::string& ext) {
  std::string s = host.substr(std::min(host.find_first_not_of('.'), host.size()));
  size_t dot = s.rfind('.');
  base = legal_prefix(dot == std::string::npos ? s : s.substr(0, dot), kAliasPrefixLen);
  ext = dot == std::string::npos ? "" : legal_prefix(s.substr(dot + 1), kExtLen);
  if (base.empty()) base.assign(1, '_');
  static constexpr char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  uint32_t h = name_hash(host);
  for (size_t i = 0; i < kAliasHashLen; ++i, h /= 36) base += kDigits[h % 36];
}

std::string make_alias(const std::string& base, const std::string& ext, int n) {
  std::string tail = std::to_string(n);
  tail.insert(tail.begin(), '~');
  std::string name = base.substr(0, kBaseLen - std::min(kBaseLen - 1, tail.size())) + tail;
  return ext.empty() ? name : name + "." + ext;
}

std::string pad_field(const std::string& s, size_t len) {
  std::string out;
  for (char c : s) {
    if (out.size() == len) break;
    if (c == '*') {
      out.append(len - out.size(), '?');
      break;
    }
    out += c;
  }
  out.append(len - out.size(), ' ');
  return out;
}

}  // namespace

bool legal_char(unsigned char c) {
  if (std::isalnum(c) && c < 0x80) return true;
  return c != 0 && std::strchr("!#$%&'()-@^_`{}~", c) != nullptr;
}

std::string upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return s;
}

bool valid_83(const std::string& name) {
  size_t dot = name.find('.');
  std::string base = name.substr(0, dot);
  if (base.empty() || base.size() > kBaseLen || !all_legal(base)) return false;
  if (dot == std::string::npos) return true;
  std::string ext = name.substr(dot + 1);
  return !ext.empty() && ext.size() <= kExtLen && all_legal(ext);
}

std::vector<NameEntry> alias_table(std::vector<std::string> host_names) {
  std::sort(host_names.begin(), host_names.end());
  std::map<std::string, int> by_upper;
  for (const auto& h : host_names) ++by_upper[upper(h)];
  std::vector<NameEntry> out(host_names.size());
  std::set<std::string> taken;
  for (size_t i = 0; i < host_names.size(); ++i) {
    out[i].host = host_names[i];
    std::string up = upper(host_names[i]);
    if (valid_83(up) && by_upper[up] == 1) {
      out[i].dos = up;
      taken.insert(up);
    }
  }
  // Each the first free number for its base; names that meet on one base are
  // numbered in host-name order.
  for (auto& e : out) {
    if (!e.dos.empty()) continue;
    std::string base, ext;
    alias_parts(e.host, base, ext);
    int n = 1;
    while (taken.count(make_alias(base, ext, n))) ++n;
    e.dos = make_alias(base, ext, n);
    taken.insert(e.dos);
  }
  return out;
}

std::string fcb_form(const std::string& name) {
  if (name == "." || name == "..") return pad_field(name, kBaseLen) + "   ";
  size_t dot = name.find('.');
  std::string ext = dot == std::string::npos ? "" : name.substr(dot + 1);
  return pad_field(upper(name.substr(0, dot)), kBaseLen) + pad_field(upper(ext), kExtLen);
}

std::string fcb_pattern(const std::string& pattern) {
  return fcb_form(pattern);
}

bool fcb_match(const std::string& pattern11, const std::string& name11) {
  if (pattern11.size() != name11.size()) return false;
  for (size_t i = 0; i < pattern11.size(); ++i)
    if (pattern11[i] != '?' && pattern11[i] != name11[i]) return false;
  return true;
}

}  // namespace mach::dosname
