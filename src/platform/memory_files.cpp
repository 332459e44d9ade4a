// The program's heap, DOS memory blocks, files and the working buffers.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <cstring>

#include "state/state.h"
#include "machine/dos.h"
#include "machine/machine.h"
#include "platform/platform.h"
#include "platform/drives.h"

WorkBuffers work_buffers;

static_assert(kHeapBudget == 49152 + kScratchSize, "the heap leaves 48 KB beside the row buffer");

namespace {
// Each heap block carries its size in front, so the budget can be kept.
struct HeapHeader {
  uint32_t size;
  uint32_t pad[3];
};
uint32_t heap_used = 0;

// The budget, and what the machine's configuration adds to it: its extra
// memory, and the row buffer's growth.
uint32_t heap_budget() {
  return kHeapBudget + mach::machine_config().extra_heap_kb * 1024 + (row_buffer_bytes() - kScratchSize);
}
}  // namespace

uint32_t row_buffer_bytes() { return mach::machine_config().extra_heap_kb > 0 ? kWidestRowBytes : kScratchSize; }

void* allocate(uint32_t bytes) {
  if (bytes > heap_budget() - heap_used) return nullptr;
  auto* h = static_cast<HeapHeader*>(std::malloc(sizeof(HeapHeader) + bytes));
  if (!h) return nullptr;
  h->size = bytes;
  heap_used += bytes;
  return h + 1;
}

void release(void* pointer) {
  if (!pointer) return;
  auto* h = static_cast<HeapHeader*>(pointer) - 1;
  heap_used -= h->size;
  std::free(h);
}

uint32_t heap_free() { return heap_budget() - heap_used; }

uint16_t dos_alloc(uint16_t paragraphs) {
  const int32_t seg = mach::dos_mem_alloc(paragraphs);
  return seg < 0 ? 0 : uint16_t(seg);
}

uint16_t dos_largest_free() { return mach::dos_mem_largest(); }

int16_t dos_free(uint16_t segment) { return mach::dos_mem_free(segment) == 0 ? 0 : -1; }

int16_t open_file(const char* name, int mode) {
  const int h = mode == 1 ? mach::dos_create(name, 0) : mach::dos_open(name, 0);
  return h < 0 ? 0 : int16_t(h);
}

void close_file(int16_t handle) {
  if (handle > 0) mach::dos_close(handle);
}

int32_t read_file(int16_t handle, void* buffer, uint16_t bytes) {
  return mach::dos_read(handle, buffer, bytes);
}

int32_t write_file(int16_t handle, const void* buffer, uint16_t bytes) {
  return mach::dos_write(handle, buffer, bytes);
}

int32_t seek_file(int16_t handle, int32_t offset, int whence) {
  const int32_t pos = mach::dos_seek(handle, offset, whence);
  return pos < 0 ? -1 : pos;
}

namespace {
int16_t g_file_error = 0;  // the DOS error of the last delete, copy or rename that failed

int16_t note_file_error(int r) {
  if (r >= 0) return 0;
  g_file_error = int16_t(-r);
  return -1;
}
}  // namespace

int16_t last_file_error() { return g_file_error; }

int16_t delete_file(const char* name) { return note_file_error(mach::dos_delete(name)); }

void note_resume_record(const char* record, const char* named_file) {
  mach::machine_note_resume_record(record, named_file);
}

int16_t resume_record_holds(const char* record, const char* named_file) {
  return mach::machine_resume_record_holds(record, named_file) ? 1 : 0;
}

int16_t find_first(const char* pattern, uint8_t attributes, FindData& found) {
  return mach::dos_find_first(pattern, attributes, found) == 0 ? 0 : -1;
}

int16_t find_next(FindData& found) { return mach::dos_find_next(found) == 0 ? 0 : -1; }

int16_t current_drive() { return int16_t(mach::dos_get_drive()); }

int16_t current_directory(int drive, char* out, int size) {
  std::string dir;
  out[0] = 0;
  if (mach::dos_get_cwd(drive, dir) != 0) return -1;
  std::snprintf(out, size_t(size), "%s", dir.c_str());
  return 0;
}

// A direct copy by the system's service; success is judged by the caller,
// which looks for the copy.
int16_t copy_file(const char* source, const char* destination) {
  return note_file_error(mach::dos_copy_file(source, destination));
}

int16_t rename_file(const char* old_name, const char* new_name) {
  return note_file_error(mach::dos_rename(old_name, new_name));
}

int16_t set_current_drive(int drive) {
  if (drive < 0 || drive >= 26) return -1;
  mach::dos_set_drive(drive);
  return mach::dos_get_drive() == drive ? 0 : -1;
}

uint32_t volume_serial(int drive) { return mach::dos_volume_serial(drive); }

int16_t change_directory(const char* path) { return mach::dos_chdir(path) < 0 ? -1 : 0; }

void release_resources(uint8_t mask) {
  WorkBuffers& w = work_buffers;
  if (mask & kReleaseDecode) {
    release(w.decode);
    w.decode = nullptr;
  }
  if (mask & kReleaseLzw) {
    release(w.lzw);
    w.lzw = nullptr;
  }
  if (mask & kReleaseAux) {
    release(w.aux);
    w.aux = nullptr;
  }
  if ((mask & kReleaseFileList) && w.file_list_seg) {
    dos_free(w.file_list_seg);
    w.file_list_seg = 0;
  }
  if ((mask & kReleaseFile) && w.picture_file) {
    close_file(w.picture_file);
    w.picture_file = 0;
  }
  if (mask & kReleasePreload) {
    if (state.video_segment && state.video_segment < kVideoWindow) dos_free(state.video_segment);
    state.video_segment = 0;
    if (w.saved_rect_seg) dos_free(w.saved_rect_seg);
    w.saved_rect_seg = 0;
  }
}
