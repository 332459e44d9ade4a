// Display memory taken zeroed from the system: fresh anonymous pages for
// large blocks, so a run faults in only the pages it draws on.
#include "machine/vga_memory.h"

#include <sys/mman.h>

#include <cstdlib>
#include <cstring>

namespace mach {

namespace {
constexpr size_t kPagedBlock = 64 * 1024;  // from here on, fresh pages of their own
// WebAssembly has one linear memory and no pages to map apart: its blocks
// all come from the heap.
#ifdef __EMSCRIPTEN__
constexpr bool kOwnPages = false;
#else
constexpr bool kOwnPages = true;
#endif

// Blocks of 1 MB and more (video memory) are made of huge pages where the
// system gives them: a screen drawn from top to bottom then takes one page
// fault, not one per 4 KB. The block is rounded up to whole huge pages and
// placed on a huge-page boundary; nothing is touched until it is drawn on.
constexpr size_t kHugePage = 2u << 20;

size_t mapped_size(size_t bytes) {
  return bytes >= (1u << 20) ? (bytes + kHugePage - 1) / kHugePage * kHugePage : bytes;
}

}  // namespace

void* zeroed_block(size_t bytes) {
  if (!kOwnPages) {
    // calloc clears with the library's loop; memset here is the memory's
    // own fill instruction (the web build has bulk memory).
    void* p = std::malloc(bytes ? bytes : 1);
    if (p) std::memset(p, 0, bytes);
    return p;
  }
  if (bytes < kPagedBlock) return std::calloc(bytes ? bytes : 1, 1);
  const size_t size = mapped_size(bytes);
  const size_t slack = size == bytes ? 0 : kHugePage;
  void* p = ::mmap(nullptr, size + slack, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) return nullptr;
  if (!slack) return p;
  // Keep the aligned part, give the rest back.
  const uintptr_t start = reinterpret_cast<uintptr_t>(p);
  const uintptr_t aligned = (start + kHugePage - 1) & ~uintptr_t(kHugePage - 1);
  if (aligned > start) ::munmap(p, aligned - start);
  if (start + slack > aligned) ::munmap(reinterpret_cast<void*>(aligned + size), start + slack - aligned);
  ::madvise(reinterpret_cast<void*>(aligned), size, MADV_HUGEPAGE);
  return reinterpret_cast<void*>(aligned);
}

void free_zeroed_block(void* p, size_t bytes) {
  if (!p) return;
  if (bytes < kPagedBlock || !kOwnPages) std::free(p);
  else ::munmap(p, mapped_size(bytes));
}

void clear_video_memory(VideoMemory& mem) {
  if (!kOwnPages) {
    std::memset(mem.data(), 0, mem.size());
    return;
  }
  VideoMemory fresh;
  fresh.resize(mem.size());  // zero pages, untouched until drawn on
  mem.swap(fresh);
}

}  // namespace mach
