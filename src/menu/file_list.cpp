// The menu's list of picture files.
#include "menu/file_list.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "state/state.h"
#include "platform/platform.h"

const char* const kDefaultPatterns[kDefaultPatternCount] = {
    "GIF", "MAC", "PCX", "SCR", "SCP", "SCG", "SCU", "SCI", "SCW", "SCL", "SCF",
    "SCN", "SCO", "PIC", "CUT", "LBM", "TGA", "IFF", "FRA", "BIF", "BMP", "TIF",
};

FileList file_list;

namespace {
[[noreturn]] void out_of_memory() {
  print_line("Not enough memory");
  exit_program(0);
}
}  // namespace

void format_entry(char* out, const char* name, uint32_t size) {
  std::memset(out, ' ', kEntrySize - 1);
  out[kEntrySize - 1] = 0;
  const size_t n = std::min<size_t>(std::strlen(name), 12);
  std::memcpy(out, name, n);
  // The last digit stands at offset 16; a fifth digit takes the name's last
  // filling space. A size of 100000K or more does not fit in five digits: it
  // is shown in units of a million bytes (at most 4295M for 32 bits).
  uint32_t units = uint32_t((uint64_t(size) + 500) / 1000);
  char unit = 'K';
  if (units > 99999) {
    units = uint32_t((uint64_t(size) + 500000) / 1000000);
    unit = 'M';
  }
  char digits[12];
  const int len = std::snprintf(digits, sizeof digits, "%u", unsigned(units));
  std::memcpy(out + 17 - len, digits, size_t(len));
  out[17] = unit;
}

int16_t list_files(const char* pattern, char* out, int room, int32_t* found) {
  FindData f;
  const uint8_t attrs = state.opt_hidden ? uint8_t(kAttrHidden | kAttrSystem) : 0;
  int16_t count = 0;
  for (int16_t r = find_first(pattern, attrs, f); r == 0 && (found || count < room); r = find_next(f)) {
    if (f.attr & (kAttrDirectory | mach::kAttrVolume)) continue;
    if (found) ++*found;
    if (count >= room) continue;  // counted only, so the user can be told
    format_entry(out + count * kEntrySize, f.name, f.size);
    ++count;
  }
  return count;
}

void build_file_list(const char* spec) {
  // The comment text of the last picture stays for the menu's question.
  release_resources(uint8_t(0xFF & ~kReleaseAux));
  release(state.scratch_buffer);
  state.scratch_buffer = nullptr;
  file_list.file_count = 0;
  file_list.found_count = 0;
  char* work = static_cast<char*>(allocate(uint32_t(kListLimit) * kEntrySize));
  if (!work) out_of_memory();
  const size_t len = std::strlen(spec);
  int count = 0;
  if (len >= 2 && spec[len - 2] == '.' && spec[len - 1] == '*') {
    char pattern[kPathBuf + 4];
    for (const char* ext : kDefaultPatterns) {
      std::snprintf(pattern, sizeof pattern, "%.*s%s", int(len - 1), spec, ext);
      count += list_files(pattern, work + count * kEntrySize, kListLimit - count, &file_list.found_count);
    }
  } else {
    count = list_files(spec, work, kListLimit, &file_list.found_count);
  }
  file_list.file_count = int16_t(count);
  file_list.last_index = int16_t(count > 0 ? count - 1 : 0);
  if (count > 0) {
    // Ascending byte order of the whole entry text.
    struct Row { char text[kEntrySize]; };
    Row* rows = reinterpret_cast<Row*>(work);
    std::sort(rows, rows + count,
              [](const Row& a, const Row& b) { return std::memcmp(a.text, b.text, kEntrySize) < 0; });
    const uint32_t bytes = uint32_t(count) * kEntrySize;
    const uint16_t seg = dos_alloc(uint16_t((bytes + 15) / 16));
    if (!seg) {
      release(work);
      out_of_memory();
    }
    far_copy_in(seg, 0, work, bytes);
    work_buffers.file_list_seg = seg;
  }
  release(work);
  state.row_capacity = row_buffer_bytes();
  state.scratch_buffer = static_cast<uint8_t*>(allocate(state.row_capacity));
  if (!state.scratch_buffer) out_of_memory();
}

void read_entry(int16_t index, char* out) {
  out[0] = 0;
  if (!work_buffers.file_list_seg || index < 0 || index >= file_list.file_count) return;
  far_copy_out(work_buffers.file_list_seg, uint16_t(index * kEntrySize), out, kEntrySize);
  out[kEntrySize - 1] = 0;
}

void entry_file_name(int16_t index, char* out) {
  char e[kEntrySize];
  read_entry(index, e);
  int n = 0;
  while (n < 12 && e[n] && e[n] != ' ') {
    out[n] = e[n];
    ++n;
  }
  out[n] = 0;
}

void entry_name(int16_t index) {
  char name[13];
  entry_file_name(index, name);
  join(state.spec_name, kPathBuf, state.spec_dir, name);
}
