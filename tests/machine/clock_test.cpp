// The BIOS tick count under the virtual and the real clock.
#include "machine/bios_clock.h"
#include "machine/clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>

#include "machine/machine.h"

namespace mach {
namespace {

// Ticks at a time of day: the PC timer's 1193180 Hz divided by 65536.
uint32_t ticks_at_ms(uint64_t ms_of_day) { return uint32_t(ms_of_day * 1193180 / 65536000 % kTicksPerDay); }

// The virtual clock starts at noon, which is 43,200,000 ms into the day; the expected tick values
// below are measured from this point.
constexpr uint64_t kNoonMs = 12ull * 3600 * 1000;

// Reads the 32-bit little-endian tick count at offset 0x46C of machine RAM, so the tests can check
// that bios_ticks also stores its result there.
uint32_t bda_ticks() {
  const uint8_t* p = ram() + 0x46C;
  return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24;
}

class ClockTest : public ::testing::Test {
 protected:
  // Hooks are cleared before init so that no hook left by an earlier test runs during init; the
  // virtual clock then moves only through reads and advances.
  void SetUp() override {
    host_hooks() = HostHooks{};
    MachineConfig cfg;
    cfg.virtual_clock = true;
    machine_init(cfg);
  }
  void TearDown() override { host_hooks() = HostHooks{}; }
};

TEST_F(ClockTest, VirtualClockStartsAtNoon) {
  EXPECT_TRUE(clock_is_virtual());
  EXPECT_EQ(clock_now_ms(), 0u);
  EXPECT_EQ(bios_ticks(), ticks_at_ms(kNoonMs));
}

TEST_F(ClockTest, EachReadLetsOneTickPass) {
  for (int n : {1, 2, 18, 1000}) {
    // Each round resets the clock, so the count of reads always starts from a fresh tick.
    clock_reset(true);
    const uint32_t first = bios_ticks();
    for (int i = 1; i < n; ++i) ASSERT_EQ(bios_ticks(), first + uint32_t(i)) << "read " << i << " of " << n;
    EXPECT_EQ(bios_ticks(), first + uint32_t(n)) << n;
    EXPECT_EQ(bda_ticks(), first + uint32_t(n)) << "BIOS data area after " << n;
  }
}

TEST_F(ClockTest, AdvanceMovesMachineTime) {
  struct Case {
    uint64_t ms;
  };
  for (Case c : {Case{1}, Case{55}, Case{1234}, Case{10000}, Case{3600000}}) {
    clock_reset(true);
    clock_advance_ms(c.ms);
    EXPECT_EQ(clock_now_ms(), c.ms);
    EXPECT_EQ(bios_ticks(), ticks_at_ms(kNoonMs + c.ms)) << c.ms;
  }
}

TEST_F(ClockTest, SmallAdvancesAddUpWithoutDrift) {
  for (int i = 0; i < 1000; ++i) clock_advance_ms(1);
  EXPECT_EQ(clock_now_ms(), 1000u);
  EXPECT_EQ(bios_ticks(), ticks_at_ms(kNoonMs + 1000));
}

TEST_F(ClockTest, TicksWrapAtMidnight) {
  clock_advance_ms(kNoonMs - 100);  // 100 ms before midnight: under two ticks left
  EXPECT_EQ(bios_ticks(), kTicksPerDay - 2);
  EXPECT_EQ(bios_ticks(), kTicksPerDay - 1);
  EXPECT_EQ(bios_ticks(), 0u);
  EXPECT_EQ(bios_ticks(), 1u);
}

// This starts as key_peek, so reading tick_read later proves that the hook ran.
InputCheck g_last_check = InputCheck::key_peek;
int g_check_count = 0;
void record(InputCheck kind) {
  g_last_check = kind;
  ++g_check_count;
}

TEST_F(ClockTest, ReadingTheTicksIsAnInputCheck) {
  g_check_count = 0;
  host_hooks().input_check = record;
  bios_ticks();
  EXPECT_EQ(g_check_count, 1);
  EXPECT_EQ(g_last_check, InputCheck::tick_read);
}

TEST_F(ClockTest, RealClockFollowsTheHostTimeOfDay) {
  clock_reset(false);
  EXPECT_FALSE(clock_is_virtual());
  const auto now = std::chrono::system_clock::now();
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&t, &local);
  // The whole seconds of local time, in ms; the sub-second part is dropped, which costs at most
  // about 18 ticks.
  const uint64_t ms = (uint64_t(local.tm_hour) * 3600 + local.tm_min * 60 + local.tm_sec) * 1000;
  const uint32_t want = ticks_at_ms(ms), got = bios_ticks();
  // The distance is taken modulo a day, so a read just past midnight still gives a small diff. 40
  // ticks is about 2.2 s.
  const uint32_t diff = (got + kTicksPerDay - want) % kTicksPerDay;
  EXPECT_LE(diff, 40u) << "got " << got << ", host time gives " << want;
  EXPECT_EQ(bda_ticks(), got);
  const uint32_t again = bios_ticks();  // reading does not move the real clock
  // Up to 2 ticks are allowed for the real time that passes between the two reads.
  EXPECT_LE((again + kTicksPerDay - got) % kTicksPerDay, 2u);
  clock_advance_ms(3600000);  // no effect on the real clock
  EXPECT_LE((bios_ticks() + kTicksPerDay - got) % kTicksPerDay, 2u);
}

}  // namespace
}  // namespace mach
