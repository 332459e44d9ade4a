// The menu's list of picture files: one 19-byte text line per file, sorted
// by name, kept in one DOS memory block.
#pragma once
#include <cstdint>

constexpr int kEntrySize = 19;   // 13 name, 4 size, "K", NUL
constexpr int kListLimit = 2000;
constexpr int kDefaultPatternCount = 22;
extern const char* const kDefaultPatterns[kDefaultPatternCount];

struct FileList {
  int16_t file_count;
  int16_t last_index;  // file_count - 1, at least 0
  int32_t found_count;  // the files that matched, also those past the list limit
};
extern FileList file_list;

// Formats one entry: the name filled up with spaces to 13 characters, the
// size in units of 1000 bytes ((size + 500) / 1000) right-aligned to end at
// offset 16, "K" and a NUL.
void format_entry(char* out, const char* name, uint32_t size);
// One directory search for `pattern`; writes up to `room` entries from `out`
// on and returns how many. `found`, when given, is increased by the number
// of files that match, also those that found no room.
int16_t list_files(const char* pattern, char* out, int room, int32_t* found = nullptr);
// Builds the list for the menu's file pattern. Ends the program with "Not
// enough memory" when no work array can be had.
void build_file_list(const char* spec);
// Copies entry `index` (19 bytes) out of the list block.
void read_entry(int16_t index, char* out);
// The entry's name: its characters before the first space.
void entry_file_name(int16_t index, char* out);
// state.spec_name := state.spec_dir + the entry's name.
void entry_name(int16_t index);
