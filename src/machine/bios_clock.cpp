// INT 1Ah AH=00h: the clock's ticks, an input check, kept in the BIOS data
// area at 0040:006Ch.
#include "machine/bios_clock.h"

#include "machine/bus.h"
#include "machine/clock.h"

namespace mach {
namespace {

constexpr uint32_t kBdaTickCount = 0x46C;

void store_bda_ticks(uint32_t ticks) {
  uint8_t* bda = ram() + kBdaTickCount;
  for (int i = 0; i < 4; ++i) bda[i] = uint8_t(ticks >> (8 * i));
}

}  // namespace

uint32_t bios_ticks(bool is_wait) {
  if (is_wait) machine_input_check(InputCheck::tick_read);
  const uint32_t ticks = clock_read_ticks();
  store_bda_ticks(ticks);
  return ticks;
}

}  // namespace mach
