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
  virtual void close() {}
};

std::unique_ptr<FrontEnd> make_headless_front();
// The terminal; null, with `error` set, when standard input or output is not one.
std::unique_ptr<FrontEnd> make_tty_front(std::string& error);

// The SDL2 window; null, with `error` set, when no window can be opened (no
// display, or SDL would only draw off screen). scale 0: 2, or the largest
// whole number that fits the display. It lives in the module dornex_sdl.so
// beside the executable, loaded here on first use.
std::unique_ptr<FrontEnd> make_sdl_front(int scale, std::string& error);

// The module's entry point, by this name: a new window front end, or null
// with `*error` set.
using SdlFrontOpen = FrontEnd*(int scale, std::string* error);
constexpr const char* kSdlModule = "dornex_sdl.so";
constexpr const char* kSdlFrontOpen = "dornel_sdl_front_open";

}  // namespace host
