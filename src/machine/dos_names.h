// DOS 8.3 names over host names: which host names are shown as themselves,
// the stable aliases of the others, and the 11-character form that DOS
// wildcards are matched in.
#pragma once
#include <string>
#include <vector>

namespace mach::dosname {

bool legal_char(unsigned char c);  // a character DOS allows in a file name
std::string upper(std::string s);  // ASCII upper case
// A valid 8.3 name: base 1-8 legal characters, at most one dot, then an
// extension of 1-3 legal characters. Case is not considered.
bool valid_83(const std::string& name);

struct NameEntry {
  std::string host;  // the name in the host directory
  std::string dos;   // the name DOS shows for it (itself upper-cased, or an alias)
};
// The DOS names of one directory's host names, sorted by host name. An alias
// is made from its own host name (a prefix and a hash of it), so it stays the
// same when other names come or go.
std::vector<NameEntry> alias_table(std::vector<std::string> host_names);

// The 11-character name+extension form (blank padded); "." and ".." kept.
std::string fcb_form(const std::string& name);
// A search pattern in that form: '*' fills the rest of its field with '?'.
std::string fcb_pattern(const std::string& pattern);
// '?' matches any character, a trailing blank included (so PIC?.GIF matches PIC.GIF).
bool fcb_match(const std::string& pattern11, const std::string& name11);

}  // namespace mach::dosname
