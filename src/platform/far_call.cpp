// Far calls into routines of the machine's BIOS.
#include "machine/machine.h"
#include "platform/platform.h"

void call_far(uint32_t segoff, BiosRegs& r) {
  mach::Regs m;
  m.ax = r.ax;
  m.bx = r.bx;
  m.cx = r.cx;
  m.dx = r.dx;
  m.si = r.si;
  m.di = r.di;
  m.es = r.es;
  m.buf = r.buffer;
  if (!mach::machine_call_far(segoff, m)) {
    r.carry = true;
    return;
  }
  r.ax = m.ax;
  r.bx = m.bx;
  r.cx = m.cx;
  r.dx = m.dx;
  r.si = m.si;
  r.di = m.di;
  r.es = m.es;
  r.carry = m.carry;
}
