// The drives that exist, and the directory tree of a drive with its cache
// file "$$DRIVE" + letter in the program's directory.
#pragma once
#include <cstdint>

constexpr int kTreeRecordSize = 14;
constexpr int kTreeBufferBytes = 20000;
constexpr int kTreeRecordLimit = kTreeBufferBytes / kTreeRecordSize;  // 1428
constexpr int kTreeLineSize = 19;
constexpr int kRootNameLimit = 300, kSubNameLimit = 50;

#pragma pack(push, 1)
struct TreeRecord {
  char name[13];  // the drive ("C:") for the first record, else the directory's name
  uint8_t depth;
};
#pragma pack(pop)
static_assert(sizeof(TreeRecord) == kTreeRecordSize, "TreeRecord is a 14-byte file record");

// One byte per drive letter: 0 absent, 1 present, 2 present and scanned in this run.
extern uint8_t drive_table[26];

void scan_drives();
int16_t directory_tree();
// Scans `name` at `depth` and its subdirectories into `out` (of `room`
// records) below the directory `parent` (empty for the drive itself).
// Returns the number of records written.
int16_t scan_directory(const char* parent, const char* name, TreeRecord* out, int room, int depth);
// state.spec_dir := the full path of record `index`, ending in a backslash.
void path_of_record(const TreeRecord* records, int16_t index);
// Whether `count` records read from a cache file describe a tree of `drive`
// that can be shown and walked: the drive first, names that are plain
// directory names, depths that follow on, paths that fit.
bool tree_records_sound(const TreeRecord* records, int count, char drive);
// The tree's text of line `index` (for the shared list drawing).
void tree_line(int16_t index, char* out);
void draw_tree_screen();
