// The host command line: `dornex [HOST OPTIONS] [DOS ARGUMENTS]`. Host options
// begin with "--" and come first; the first argument that does not begin the
// DOS command line. A lone "--" ends the host options.
#pragma once
#include <string>
#include <vector>

#include "host/batch.h"
#include "machine/chips.h"
#include "machine/machine.h"

namespace host {

enum class FrontKind { automatic, sdl, tty, headless };
enum class ClockChoice { automatic, real, virtual_time };

struct KeySource {
  bool from_file = false;
  std::string text;  // the script itself, or the file holding it
};

struct MountOption {
  char letter = 0;  // upper case
  std::string dir;
};

struct HostOptions {
  FrontKind host = FrontKind::automatic;
  std::vector<KeySource> keys;  // in the order given; their events are joined
  std::string shot_file, text_file;
  ClockChoice clock = ClockChoice::automatic;
  mach::MachineConfig machine;  // virtual_clock is settled by resolve_clock
  std::vector<MountOption> mounts;
  bool state_given = false;     // --state was given
  std::string state_file;       // "" with state_given: --state=none
  int scale = 0;                // 0: the front end chooses
  bool four_three = true;       // --aspect=on: the window shows every mode at 4:3
  bool help = false;
  BatchOptions batch;  // --convert, --out, --force, --jobs
  std::string batch_report;  // --batch-report: where a run of --convert tells what became of its file
  std::string info;          // --info: "text" or "json"; "" when not given
  std::string picture_png;   // --picture-png: the picture shown, whole and at its own size, as a PNG
  bool stop_when_larger = false;  // --stop-when-larger: a picture no 256-colour mode holds ends the run
  std::vector<std::string> dos_args;
};

enum class ParseStatus { ok, help, error };

// True for the names (before any "=") of the host options.
bool is_host_option(const std::string& name);

// Parses the arguments after the program's name. A host option placed after
// the first DOS argument is refused (unless a "--" came first). On error, `error` holds a
// one-line message naming the option.
ParseStatus parse_host_options(const std::vector<std::string>& args, HostOptions& out, std::string& error);

// The 29 chipset keys are the machine's (machine/chips.h: mach::kChipKeys).
using mach::kChipKeys;

// The clock a front end runs with: virtual for headless, real otherwise,
// unless --clock said.
bool resolve_virtual_clock(ClockChoice choice, FrontKind front);

// The host options as `dornex --help` prints them, followed by the
// key-script language.
std::string host_help_text();

}  // namespace host
