// The headless front end: no window. Under the real clock a program waiting
// for input is given a little sleep per check, so that it does not spin a core.
#include <time.h>

#include "host/front.h"
#include "machine/clock.h"

namespace host {
namespace {

class HeadlessFront : public FrontEnd {
 public:
  bool ends_when_script_runs_out() const override { return true; }
  void after_check(mach::InputCheck, bool waiting, bool delivered) override {
    if (!waiting || delivered || mach::clock_is_virtual()) return;
    timespec ts{0, 1000000};  // 1 ms
    nanosleep(&ts, nullptr);
  }
};

}  // namespace

std::unique_ptr<FrontEnd> make_headless_front() { return std::make_unique<HeadlessFront>(); }

}  // namespace host
