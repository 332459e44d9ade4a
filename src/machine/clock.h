// The BIOS time-of-day tick count, about 18.2 ticks a second, wrapping at
// midnight. Real: follows the host's clock. Virtual: advances only when the
// program waits, so timed behaviour runs at once and exactly.
#pragma once
#include <cstdint>

namespace mach {

constexpr uint32_t kTicksPerDay = 0x1800B0;

void clock_reset(bool virtual_clock);
bool clock_is_virtual();
// The time of day in ticks. Under the virtual clock each read lets one tick
// pass (a program polling the clock is waiting for time).
uint32_t clock_read_ticks();
// Host side: let milliseconds of machine time pass (virtual clock only).
void clock_advance_ms(uint64_t ms);
uint64_t clock_now_ms();  // machine time since the machine started

}  // namespace mach
