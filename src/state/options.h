// The run modes the command line chooses, and the file spec split into its
// folder and pattern.
#pragma once
#include <cstdint>

enum RunMode : int16_t { kRunMenu = 0, kRunSingle = 1, kRunSlideshow = 2, kRunResume = 3 };

constexpr const char* kVersion = "6.1";
constexpr const char* kFilespecTooLong = "Filespec too long";

// Splits `path` into `dir_out` (up to and including the last backslash, or
// else the last colon; a bare drive gains a backslash) and state.spec_name
// ("*.*" when empty); state.filespec := dir_out + spec_name. Returns dir_out.
char* split_spec(const char* path, char* dir_out);
