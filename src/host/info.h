// --info: what each picture file is, as the viewer reads it.
#pragma once
#include <string>
#include <vector>

namespace host {

// Shows each of `files` in a headless run of this program (`self`) of its
// own and prints one line per file on standard output: the file, its type,
// the information line the viewer shows, width x height, colours or bits a
// pixel, and any trouble (damaged, ends early); with `json` one JSON object
// a line. 0 when every file could be read, 1 otherwise.
int run_info(const std::vector<std::string>& files, bool json, const std::string& self);

}  // namespace host
