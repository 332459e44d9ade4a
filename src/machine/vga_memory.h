// Display memory as the VGA core keeps it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>
#include <vector>

namespace mach {

// Video memory is taken zeroed from the system and its elements are not
// written when it is made: large blocks are fresh anonymous pages (mmap), so
// a run faults in only the pages it draws on, and clearing the memory at a
// mode set is taking a fresh block.
void* zeroed_block(size_t bytes);        // null when there is no memory
void free_zeroed_block(void* p, size_t bytes);

template <class T>
struct ZeroedAllocator {
  using value_type = T;
  ZeroedAllocator() = default;
  template <class U>
  ZeroedAllocator(const ZeroedAllocator<U>&) {}
  T* allocate(size_t n) {
    void* p = zeroed_block(n * sizeof(T));
    if (!p) throw std::bad_alloc();
    return static_cast<T*>(p);
  }
  void deallocate(T* p, size_t n) { free_zeroed_block(p, n * sizeof(T)); }
  template <class U>
  void construct(U*) noexcept {}  // left as the system gave it: zero
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
  friend bool operator==(const ZeroedAllocator&, const ZeroedAllocator&) { return true; }
};
using VideoMemory = std::vector<uint8_t, ZeroedAllocator<uint8_t>>;

// Clears video memory, as a mode set does: a fresh block where blocks are
// fresh pages; where they come from the heap (WebAssembly) the block in
// place, whose pages are already there, rather than another block to touch.
void clear_video_memory(VideoMemory& mem);

}  // namespace mach
