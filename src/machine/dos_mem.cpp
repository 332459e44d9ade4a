// The DOS memory arena: the top of conventional memory below A000h, a chain of
// paragraph blocks each led by a one-paragraph memory control block (MCB).
// The chain is kept here; the MCBs are also written into RAM as DOS lays them
// out ('M' or 'Z' for the last, owner word, size word).
#include <algorithm>
#include <vector>

#include "machine/bus.h"
#include "machine/dos.h"

namespace mach {
namespace {

constexpr uint32_t kArenaEnd = 0xA000;     // first paragraph above conventional memory
constexpr uint32_t kArenaLowest = 0x0100;  // vectors, BIOS data and DOS itself stay below
constexpr uint32_t kParasPerKb = 64;
constexpr uint16_t kOwnerProgram = 0x0070;  // any non-zero owner marks a block as in use

struct Block {
  uint16_t mcb;   // segment of the control block; the data follows it
  uint16_t size;  // paragraphs of data
  bool used;
};

struct Arena {
  std::vector<Block> blocks;  // in address order, each directly after the one before
};

Arena g_arena;

void write_mcbs() {
  uint8_t* mem = ram();
  for (size_t i = 0; i < g_arena.blocks.size(); ++i) {
    const Block& b = g_arena.blocks[i];
    uint8_t* m = mem + uint32_t(b.mcb) * 16;
    m[0] = i + 1 == g_arena.blocks.size() ? 'Z' : 'M';
    uint16_t owner = b.used ? kOwnerProgram : 0;
    m[1] = owner & 0xFF;
    m[2] = owner >> 8;
    m[3] = b.size & 0xFF;
    m[4] = b.size >> 8;
  }
}

// Joins each free block with the free block after it.
void coalesce() {
  auto& bl = g_arena.blocks;
  for (size_t i = 0; i + 1 < bl.size();) {
    if (!bl[i].used && !bl[i + 1].used) {
      bl[i].size = uint16_t(bl[i].size + 1 + bl[i + 1].size);
      bl.erase(bl.begin() + long(i) + 1);
    } else {
      ++i;
    }
  }
}

}  // namespace

void dos_mem_reset(uint32_t free_kb) {
  uint64_t wanted = uint64_t(free_kb) * kParasPerKb;
  uint32_t paras = uint32_t(std::min<uint64_t>(wanted, kArenaEnd - kArenaLowest));
  g_arena.blocks.clear();
  if (paras > 0)
    g_arena.blocks.push_back(Block{uint16_t(kArenaEnd - paras), uint16_t(paras - 1), false});
  write_mcbs();
}

// First fit; the rest of the free block stays free behind its own MCB.
int32_t dos_mem_alloc(uint16_t paragraphs) {
  auto& bl = g_arena.blocks;
  for (size_t i = 0; i < bl.size(); ++i) {
    Block& b = bl[i];
    if (b.used || b.size < paragraphs) continue;
    if (b.size > paragraphs) {
      Block rest{uint16_t(b.mcb + 1 + paragraphs), uint16_t(b.size - paragraphs - 1), false};
      b.size = paragraphs;
      bl.insert(bl.begin() + long(i) + 1, rest);
    }
    bl[i].used = true;
    write_mcbs();
    return bl[i].mcb + 1;
  }
  return -kErrNoMemory;
}

int dos_mem_free(uint16_t segment) {
  for (Block& b : g_arena.blocks) {
    if (b.mcb + 1 != segment || !b.used) continue;
    b.used = false;
    coalesce();
    write_mcbs();
    return 0;
  }
  return -kErrBadBlock;
}

uint16_t dos_mem_largest() {
  uint16_t best = 0;
  for (const Block& b : g_arena.blocks)
    if (!b.used && b.size > best) best = b.size;
  return best;
}

}  // namespace mach
