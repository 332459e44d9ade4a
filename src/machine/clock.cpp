// The BIOS time-of-day clock. The tick is the PC timer's: 65536 periods of
// its 1193180 Hz input, so a day of 86400 s is exactly 0x1800B0 ticks.
// Virtual machine time is counted in those timer periods, which lets a tick
// pass exactly when a program polls, with no rounding drift.
#include "machine/clock.h"

#include <chrono>
#include <ctime>


namespace mach {
namespace {

constexpr uint64_t kTimerHz = 1193180;
constexpr uint64_t kTimerPerTick = 65536;
constexpr uint64_t kVirtualStartSeconds = 12 * 3600;  // the virtual day starts at noon

struct ClockState {
  bool is_virtual = true;
  uint64_t timer_periods = 0;  // virtual machine time since the start
  uint64_t ms_remainder = 0;   // thousandths of a period not yet counted
  std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
};

ClockState& clk() {
  static ClockState c;
  return c;
}

uint32_t real_ticks() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&t, &local);
  const uint64_t ms_of_second =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  const uint64_t ms = (uint64_t(local.tm_hour) * 3600 + local.tm_min * 60 + local.tm_sec) * 1000 +
                      ms_of_second;
  return uint32_t(ms * kTimerHz / (1000 * kTimerPerTick) % kTicksPerDay);
}

uint32_t virtual_ticks() {
  const uint64_t periods = kVirtualStartSeconds * kTimerHz + clk().timer_periods;
  return uint32_t(periods / kTimerPerTick % kTicksPerDay);
}

}  // namespace

void clock_reset(bool virtual_clock) {
  clk() = ClockState{};
  clk().is_virtual = virtual_clock;
}

bool clock_is_virtual() { return clk().is_virtual; }

uint32_t clock_read_ticks() {
  const uint32_t ticks = clk().is_virtual ? virtual_ticks() : real_ticks();
  // A program reading the clock is waiting for it: let the next tick come.
  if (clk().is_virtual) clk().timer_periods += kTimerPerTick;
  return ticks;
}

void clock_advance_ms(uint64_t ms) {
  ClockState& c = clk();
  if (!c.is_virtual) return;
  // periods = ms * 1193.18, kept exact across calls through the remainder.
  const uint64_t thousandths = ms * kTimerHz + c.ms_remainder;
  c.timer_periods += thousandths / 1000;
  c.ms_remainder = thousandths % 1000;
}

uint64_t clock_now_ms() {
  const ClockState& c = clk();
  if (c.is_virtual) return (c.timer_periods * 1000 + c.ms_remainder) / kTimerHz;
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                               c.started)
      .count();
}

}  // namespace mach
