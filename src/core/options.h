// The command line: options, the file spec and the run mode.
#pragma once
#include <cstdint>

enum RunMode : int16_t { kRunMenu = 0, kRunSingle = 1, kRunSlideshow = 2, kRunResume = 3 };

constexpr const char* kVersion = "6.1";
constexpr const char* kFilespecTooLong = "Filespec too long";

// Splits `path` into `dir_out` (up to and including the last backslash, or
// else the last colon; a bare drive gains a backslash) and state.spec_name
// ("*.*" when empty); state.filespec := dir_out + spec_name. Returns dir_out.
char* split_spec(const char* path, char* dir_out);
int16_t parse_options(int argc, char** argv);
// The usage screen; ends the program when `exit_after` is set.
void show_help_screen(const char* const* lines, int count, bool exit_after);

extern const char* const kUsageLines[22];
