// put_row throughput for 1024-pixel rows: the banked byte path (1024 x 768
// 256 colours, TS4000 banks) and the planar path (1024 x 768 16 colours),
// beside a plain memcpy of the same 1024 bytes.
#include <benchmark/benchmark.h>

#include <cstring>

#include "state/state.h"
#include "display/banks.h"
#include "display/display.h"
#include "display/row_output.h"
#include "machine/machine.h"
#include "platform/platform.h"

namespace {

uint8_t scratch[kScratchSize];

void setup(uint16_t bios_mode, bool colours_256) {
  mach::MachineConfig cfg;
  cfg.chip = "TS4000";
  cfg.vesa = mach::Vesa::none;
  mach::machine_init(cfg);
  reset_program_state();
  reset_display_state();
  state.scratch_buffer = scratch;
  BiosRegs r{};
  r.ax = bios_mode;
  video_bios(r);
  state.chipset_id = 17;
  state.use_256 = colours_256;
  state.screen_width = 1024;
  state.screen_height = 768;
  state.bytes_per_line = colours_256 ? 1024 : 128;
  state.virtual_rows = 768;
  state.memory_units = 16;
  state.bank_count = colours_256 ? 13 : 2;
  state.bank_step = 1;
  display.tall_256_modes = 1;
  display.selected_bank = kNoBank;
  for (int i = 0; i < 1024; ++i) scratch[i] = uint8_t(i * 7);
}

void BM_memcpy_1024(benchmark::State& s) {
  static uint8_t src[1024], dst[1024];
  for (int i = 0; i < 1024; ++i) src[i] = uint8_t(i);
  for (auto _ : s) {
    std::memcpy(dst, src, sizeof dst);
    benchmark::DoNotOptimize(dst);
    benchmark::ClobberMemory();
  }
  s.SetBytesProcessed(int64_t(s.iterations()) * 1024);
}

void BM_put_row_byte_1024(benchmark::State& s) {
  setup(0x38, true);
  int y = 0;
  for (auto _ : s) {
    benchmark::DoNotOptimize(put_row(kVideoWindow, 0, int16_t(y), 0, 1024, 0));
    y = (y + 1) % 768;
  }
  s.SetBytesProcessed(int64_t(s.iterations()) * 1024);
}

void BM_put_row_planar_1024(benchmark::State& s) {
  setup(0x37, false);
  int y = 0;
  for (auto _ : s) {
    benchmark::DoNotOptimize(put_row(kVideoWindow, 0, int16_t(y), 0, 1024, 0));
    y = (y + 1) % 768;
  }
  s.SetBytesProcessed(int64_t(s.iterations()) * 1024);
}

BENCHMARK(BM_memcpy_1024);
BENCHMARK(BM_put_row_byte_1024);
BENCHMARK(BM_put_row_planar_1024);

}  // namespace
