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

// Whole file into `out`; false when it cannot be read.
bool read_host_file(const std::string& path, std::string& out);
// Writes `data` to `path`, creating nothing but the file; false on failure.
bool write_host_file(const std::string& path, const std::string& data);

}  // namespace host
