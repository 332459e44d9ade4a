// Far calls into routines of the machine's BIOS.
#include "platform/regs.h"

void call_far(uint32_t segoff, BiosRegs& r) {
  mach::Regs m = to_machine(r);
  if (!mach::machine_call_far(segoff, m)) {
    r.carry = true;
    return;
  }
  from_machine(m, r);
}
