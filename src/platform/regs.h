// The program's register image and the machine's, for the calls that pass
// registers through the platform.
#pragma once
#include "machine/machine.h"
#include "platform/platform.h"

inline mach::Regs to_machine(const BiosRegs& r) {
  mach::Regs m;
  m.ax = r.ax;
  m.bx = r.bx;
  m.cx = r.cx;
  m.dx = r.dx;
  m.si = r.si;
  m.di = r.di;
  m.es = r.es;
  m.buf = r.buffer;
  return m;
}

inline void from_machine(const mach::Regs& m, BiosRegs& r) {
  r.ax = m.ax;
  r.bx = m.bx;
  r.cx = m.cx;
  r.dx = m.dx;
  r.si = m.si;
  r.di = m.di;
  r.es = m.es;
  r.carry = m.carry;
}
