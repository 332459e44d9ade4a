// The BIOS time-of-day service over the machine's clock.
#pragma once
#include <cstdint>

namespace mach {

// INT 1Ah AH=00h; an input check: under the virtual clock each read lets one
// tick pass (a program polling the clock is waiting for time).
// `is_wait` false: the program notes the time (the start of something it
// will time) rather than waiting on the clock, so this read is no input check.
// The count is also kept in the BIOS data area, as the timer interrupt keeps it.
uint32_t bios_ticks(bool is_wait = true);

}  // namespace mach
