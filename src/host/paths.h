// The host's per-user directories and file helpers.
#pragma once
#include <string>

namespace host {

// $HOME, or the password database's home directory; "" when neither is known.
std::string home_dir();
// ($XDG_DATA_HOME or ~/.local/share)/dornel: the program's own directory, Z:.
std::string data_dir();
// ($XDG_STATE_HOME or ~/.local/state)/dornel/screen: the kept screen.
std::string default_state_file();

// Whole file into `out`; false, with `why` (when given) set, when it cannot be
// read or is a folder.
bool read_host_file(const std::string& path, std::string& out, std::string* why = nullptr);
// Whether `path` can be written: an existing file we may write, or a new one
// in an existing folder we may write in. False with `why` set.
bool can_write_host_file(const std::string& path, std::string& why);
// Writes `data` to `path`, creating nothing but the file; false on failure.
bool write_host_file(const std::string& path, const std::string& data);

}  // namespace host
