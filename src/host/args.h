// Translation of the DOS arguments: host paths on the command line become DOS
// paths before the program sees them; everything else passes unchanged.
#pragma once
#include <string>
#include <vector>

namespace host {

// True when `arg` is to be read as a host path: relative with '/', absolute,
// or starting with "~/" (or "~" alone), or a bare name of an entry of the
// current directory that DOS shows under another name (not 8.3, or clashing
// by case: "holiday-2024.gif"). An argument that starts with '/' is a
// DOS option ("/R", "/M12") unless it names a host path of more than one
// component that exists, or whose parent directory exists (a file to create).
bool is_host_path_arg(const std::string& arg);

// One argument: a host path becomes its DOS path, mounting the next free drive
// letter on its directory when it lies outside every mounted drive, or when
// its DOS path would be too long for the program (a deep folder). A symbolic
// link to a file is named in its own folder, not its target's. A path
// that does not exist becomes its existing parent's DOS path plus the last
// part upper-cased. "/@FILE" (the slide-file option) has FILE translated.
// Needs the machine's drives to be mounted.
std::string translate_dos_arg(const std::string& arg);
std::vector<std::string> translate_dos_args(const std::vector<std::string>& args);

}  // namespace host
