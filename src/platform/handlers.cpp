// Ctrl+Break and critical-error handlers, the program's end and the drive probe.
#include "state/state.h"
#include "machine/dos.h"
#include "machine/machine.h"
#include "platform/platform.h"

namespace {
mach::BreakHandler saved_break = nullptr;
mach::CriticalHandler saved_critical = nullptr;
bool handlers_saved = false;
int critical_seen = 0;

void text_mode_3() {
  BiosRegs r{};
  r.ax = 0x0003;
  video_bios(r);
}

// The exit code after Ctrl+Break: 1, so a caller can tell an interrupted run.
constexpr int kBreakExitCode = 1;

void on_break() {
  text_mode_3();
  exit_program(kBreakExitCode);
}

int on_critical(int, int) {
  text_mode_3();
  print_line("File read/write error-drive may be open or disk unformatted");
  exit_program(2);
}

// Used while probing a drive: remember the error and tell DOS to fail the call.
int record_critical(int, int) {
  critical_seen = 1;
  return 3;
}
}  // namespace

void install_break_handlers() {
  saved_break = mach::break_handler_get();
  saved_critical = mach::critical_handler_get();
  handlers_saved = true;
  mach::break_handler_set(&on_break);
  mach::critical_handler_set(&on_critical);
}

void exit_program(int code) {
  if (handlers_saved) {
    mach::break_handler_set(saved_break);
    mach::critical_handler_set(saved_critical);
  }
  set_cursor_visible(true);
  mach::machine_terminate(code);
}

int16_t probe_drive(int drive) {
  const mach::CriticalHandler kept = mach::critical_handler_get();
  critical_seen = 0;
  mach::critical_handler_set(&record_critical);
  std::string cwd;
  const int r = mach::dos_get_cwd(drive, cwd);
  mach::critical_handler_set(kept);
  if (critical_seen) return 1;
  if (r == 0) return 0;
  if (r == -mach::kErrInvalidDrive) return 2;
  return 3;
}
