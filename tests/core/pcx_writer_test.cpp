// The PCX writer's run-length packer.
#include "encode/pcx_writer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
Bytes repeat(uint8_t v, int n) { return Bytes(size_t(n), v); }

TEST(PcxPacker, RunsEscapesAndPlaneEnds) {
  struct Case {
    const char* name;
    Bytes in;
    uint16_t planes;
    Bytes want;
  };
  // The packer writes a run as 0xC0 plus its count and then the byte, so a run stops at 63: 0xFF
  // is 0xC0 + 63 and 0xC7 is 0xC0 + 7, making 70. A lone byte of C0h or above gets a run of one
  // (C1h) before it. BFh and below go out bare.
  const Case cases[] = {
      {"70 equal bytes: 63 then 7", repeat(0x12, 70), 1, {0xFF, 0x12, 0xC7, 0x12}},
      {"a single C5h is escaped", {0x05, 0xC5, 0x06}, 1, {0x05, 0xC1, 0xC5, 0x06}},
      {"a single C0h is escaped, BFh is not", {0xC0, 0xBF}, 1, {0xC1, 0xC0, 0xBF}},
      {"a run of 2 of a high byte", {0xFE, 0xFE}, 1, {0xC2, 0xFE}},
      {"64 equal: a run of 63 and a single", repeat(0x20, 64), 1, {0xFF, 0x20, 0x20}},
      {"64 of C8h: the single one is escaped", repeat(0xC8, 64), 1, {0xFF, 0xC8, 0xC1, 0xC8}},
      {"runs stop at a plane end", repeat(0x07, 8), 4, {0xC2, 7, 0xC2, 7, 0xC2, 7, 0xC2, 7}},
  };
  for (const Case& c : cases) {
    Bytes out(c.in.size() * 2 + 4, 0xEE);
    const uint16_t n = encode_pcx_planes(c.in.data(), out.data(),
                                         uint16_t(c.in.size() / c.planes), c.planes);
    out.resize(n);
    EXPECT_EQ(out, c.want) << c.name;
  }
}

}  // namespace
