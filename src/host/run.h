// The host's run: command line, machine, drives, kept screen, hooks, front
// end, the program's entry and the end of the run.
#pragma once
#include <cstdint>
#include <string>

namespace host {

// The whole of `main`: returns only for --help and bad options; every run of
// the program ends in std::exit with the program's exit code (3 when a
// headless script ran out while the program waited).
int host_main(int argc, char** argv);

// The same with another program entry in place of DORNEL's (for tests).
using ProgramEntry = int (*)(int argc, char** argv);
int host_main_with(int argc, char** argv, ProgramEntry entry);

// More key-script events for the run going on, played after those it has
// (a page's scripted keys). False, with `error` saying where, for a script
// that does not parse.
bool add_key_script(const std::string& script, std::string& error);

// DOS character output to the host's standard output: the CR of a CR LF pair
// is dropped, code page 437 above 7Fh becomes UTF-8. Feeds `out`.
class CharOut {
 public:
  void put(uint8_t ch, std::string& out);
  void flush(std::string& out);  // a lone CR still held back

 private:
  bool pending_cr_ = false;
};

}  // namespace host
