// The LZW expander alone: a 1024 x 768 256-colour GIF code stream built here,
// expanded from the buffered reader into rows that go nowhere. Bytes
// processed are the pixels produced.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "../tests/decode/lzw_codes.h"
#include "state/state.h"
#include "decode/decoder.h"
#include "decode/lzw.h"
#include "machine/dos.h"
#include "machine/machine.h"
#include "platform/platform.h"

namespace {

constexpr uint16_t kWidth = 1024, kHeight = 768;

// A picture with the texture of a photograph's palette indices: smooth runs
// broken by noise, so strings have the lengths real pictures give.
std::vector<uint8_t> test_picture() {
  std::mt19937 rng(1);
  std::vector<uint8_t> p(size_t(kWidth) * kHeight);
  for (size_t y = 0; y < kHeight; ++y)
    for (size_t x = 0; x < kWidth; ++x)
      p[y * kWidth + x] = uint8_t((x / 7 + y / 5) + (rng() % 16 == 0 ? rng() % 8 : 0));
  return p;
}

int16_t discard_row(void*, int16_t, int16_t, uint32_t) { return 0; }

void BM_ExpandLzw(benchmark::State& bench) {
  const auto dir = std::filesystem::temp_directory_path() / "dornel_lzw_bench";
  std::filesystem::create_directories(dir);
  const auto stream = lzwtest::sub_blocks(lzwtest::encode(test_picture(), 8));
  std::ofstream(dir / "PIC.LZW", std::ios::binary)
      .write(reinterpret_cast<const char*>(stream.data()), long(stream.size()));
  mach::machine_init(mach::MachineConfig{});
  mach::dos_mount('C', dir.string());
  mach::dos_set_drive(2);
  reset_program_state();
  std::vector<uint8_t> scratch(kScratchSize), tables(kLzwBlockSize), buffer(32767);
  state.scratch_buffer = scratch.data();
  work_buffers.lzw = tables.data();
  work_buffers.picture_file = open_file("PIC.LZW", 0);
  reader.read_buffer = buffer.data();
  reader.read_buffer_size = uint16_t(buffer.size());
  const LzwImage image{kWidth, kHeight, 0, 0, 8, false, false};
  for (auto _ : bench) {
    file_seek(work_buffers.picture_file, 0, 0);
    refill_read_buffer();
    if (lzw_expand(image, discard_row, nullptr) != 0) bench.SkipWithError("the stream did not expand");
  }
  bench.SetBytesProcessed(int64_t(bench.iterations()) * kWidth * kHeight);
  bench.counters["stream_bytes"] = double(stream.size());
  close_file(work_buffers.picture_file);
  work_buffers = WorkBuffers{};
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_ExpandLzw)->Unit(benchmark::kMillisecond);

}  // namespace
