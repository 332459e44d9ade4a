// The program's entry, called by the host once the machine is built.
#pragma once
#include <cstdint>

// argv[0] is the program's own DOS path; the rest is the DOS command line.
// Ends the run through exit_program; the return value is the exit code when
// it returns at all.
int dornel_main(int argc, char** argv);

// The options of the command line into state; returns the run mode, or a
// negative result code when a resume file named by an option is unusable.
int16_t parse_options(int argc, char** argv);

extern const char* const kUsageLines[22];
