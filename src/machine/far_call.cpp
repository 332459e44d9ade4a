// Native routines that stand at far addresses of the emulated PC (BIOS entry
// points a program calls directly rather than through an interrupt).
#include <map>

#include "machine/board.h"

namespace mach {
namespace {

std::map<uint32_t, FarRoutine>& routines() {
  static std::map<uint32_t, FarRoutine> r;
  return r;
}

}  // namespace

void machine_far_clear() { routines().clear(); }

void machine_far_register(uint32_t segoff, FarRoutine fn) {
  if (fn) routines()[segoff] = fn;
  else routines().erase(segoff);
}

bool machine_call_far(uint32_t segoff, Regs& r) {
  const auto it = routines().find(segoff);
  if (it == routines().end()) return false;
  it->second(r);
  return true;
}

}  // namespace mach
