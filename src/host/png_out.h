// Screenshots: the visible screen as an 8-bit RGB PNG.
#pragma once
#include <string>

#include "machine/video.h"

namespace host {

// Writes `frame` (row-major RGB) to `path`; false, with `error` set, when the
// frame is empty or the file cannot be written.
bool write_png(const std::string& path, const mach::Frame& frame, std::string& error);

}  // namespace host
