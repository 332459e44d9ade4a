// Front ends: what shows the machine's screen and feeds it the user's input.
// The host calls them at every input check of the program.
#pragma once
#include <memory>
#include <string>

#include "machine/machine.h"

namespace host {

class FrontEnd {
 public:
  virtual ~FrontEnd() = default;
  // Headless runs end when their script is over and the program waits; a
  // window waits for its user instead.
  virtual bool ends_when_script_runs_out() const = 0;
  // The program's standard output waits until the front end has closed (a
  // terminal front end would otherwise draw it over the screen it shows).
  virtual bool holds_output() const { return false; }
  // Once the machine is built (and the kept screen loaded): show it.
  virtual void show_start() {}
  // Before the script player looks: take the user's input.
  virtual void pump(mach::InputCheck) {}
  // After the check's work: present the screen; when the program blocks for a
  // key and none came, wait a little for events instead of spinning.
  virtual void after_check(mach::InputCheck kind, bool waiting, bool delivered) = 0;
  // At a check where the key script is over and the program waits for input
  // (before after_check): the point where a headless run would end.
  virtual void script_ran_out() {}
  virtual void close() {}
  // The program began to show the picture in host file `name` (its own name
  // when the host cannot tell); a window names it in its title.
  virtual void picture_shown(const std::string& name) { (void)name; }
};

std::unique_ptr<FrontEnd> make_headless_front();
// The terminal; null, with `error` set, when standard input or output is not one.
std::unique_ptr<FrontEnd> make_tty_front(std::string& error);

// How the window shows the screen: `scale` whole times (0: as large as fits,
// up to 1280 x 960), at 4:3 (`four_three`) or with square pixels.
struct WindowOptions {
  int scale = 0;
  bool four_three = true;
};

// The SDL2 window; null, with `error` set, when no window can be opened (no
// display, or SDL would only draw off screen). Only dornex-window opens one;
// in dornex the error says why the run was not handed over to it.
std::unique_ptr<FrontEnd> make_sdl_front(const WindowOptions& options, std::string& error);

// A run that would open a window is handed to dornex-window (the same
// program linked with SDL2) by exec, with the same arguments; this returns
// only in dornex-window itself, or when the hand-over failed (the window then
// counts as one that cannot open, with the reason).
void hand_window_run_over(char** argv);
// In dornex-window, before anything else: takes the configuration block of
// the dornex that handed the run over (so that one configuration governs
// both programs). Without a hand-over the window program keeps its own.
void take_handed_configuration();
constexpr const char* kWindowProgram = "dornex-window";

// Opens the window in this process: a new window front end, or null with
// `*error` set. Set by dornex-window's main; null in dornex.
using SdlFrontOpen = FrontEnd*(const WindowOptions& options, std::string* error);
extern SdlFrontOpen* g_sdl_front_open;

// A host that brings its own front end (the web page) sets this before
// host_main: every run then shows in the front end it opens, whatever --host
// says, under the real clock unless --clock says otherwise.
using OwnFrontOpen = std::unique_ptr<FrontEnd>();
extern OwnFrontOpen* g_own_front_open;

}  // namespace host
