// The program's entry, called by the host once the machine is built.
#pragma once

// argv[0] is the program's own DOS path; the rest is the DOS command line.
// Ends the run through exit_program; the return value is the exit code when
// it returns at all.
int dornel_main(int argc, char** argv);
