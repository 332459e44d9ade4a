// The drives that exist and the directory tree of a drive, cached in
// "$$DRIVE" + letter in the program's directory.
#include "menu/tree.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "state/results.h"
#include "state/state.h"
#include "display/poll.h"
#include "menu/file_list.h"
#include "menu/menu_cursor.h"
#include "menu/menu_screen.h"
#include "platform/drives.h"
#include "platform/platform.h"

uint8_t drive_table[26];

namespace {

// The cursor walks the tree's lines and draws the tree's page.
const MenuList kTreeList = {tree_line, draw_tree_screen, false};
// The longest directory path a tree line may stand for: DOS's 64 characters
// with the drive and the final backslash, which also keeps every path inside
// spec_dir.
constexpr size_t kPathLimit = 66;

struct Tree {
  char drive;            // the drive shown
  TreeRecord* records;   // kTreeBufferBytes
  char* lines;           // kTreeLineSize per record
  int16_t count;
  int16_t saved_cursor, saved_highlight, saved_first;  // the line last chosen
};
Tree tree;

void release_tree() {
  release(tree.records);
  release(tree.lines);
  tree.records = nullptr;
  tree.lines = nullptr;
}

constexpr int kCacheNameSize = kPathBuf + 16;

// The cache of a drive is named by the drive's volume serial number and its
// letter ("1A2B3C4D.$$C"): a letter stands for another folder in another
// run, and the tree of one folder must never be offered for another.
void cache_name(char* out) {
  std::snprintf(out, kCacheNameSize, "%s%08X.$$%c", state.program_dir,
                unsigned(volume_serial(tree.drive - 'A')), tree.drive);
}

bool plain_directory_name(const char* name) {
  if (!name[0] || name[0] == '.') return false;
  for (const char* p = name; *p; ++p) {
    const uint8_t c = uint8_t(*p);
    if (c < '!' || std::strchr("\\/:*?\"<>|+=;,[]", c)) return false;
  }
  return true;
}

// The records of the cache file, or -1 when there is none or it cannot be
// shown as it is (it is then scanned again).
int16_t read_cache() {
  char name[kCacheNameSize];
  cache_name(name);
  const int16_t h = open_file(name, 0);
  if (!h) return -1;
  int count = 0;
  // One record more than the buffer holds tells a file that is too long.
  TreeRecord extra;
  for (;;) {
    void* into = count < kTreeRecordLimit ? static_cast<void*>(&tree.records[count]) : &extra;
    const int32_t got = read_file(h, into, kTreeRecordSize);
    if (got != kTreeRecordSize) {
      // A cut-off record: the file is not one this program wrote whole.
      if (got != 0) count = -1;
      break;
    }
    if (++count > kTreeRecordLimit) break;
  }
  close_file(h);
  if (count < 0) return -1;
  if (!tree_records_sound(tree.records, count, tree.drive)) return -1;
  return int16_t(count);
}

int16_t scan_and_write() {
  char status[24];
  std::snprintf(status, sizeof status, "Scanning Drive %c:", tree.drive);
  menu_status(status);
  std::memset(tree.records, 0, kTreeBufferBytes);
  char drive_name[3] = {tree.drive, ':', 0};
  const int16_t count = scan_directory("", drive_name, tree.records, kTreeRecordLimit, 0);
  char name[kCacheNameSize];
  cache_name(name);
  const int16_t h = open_file(name, 1);
  if (h) {
    const int32_t bytes = int32_t(count) * kTreeRecordSize;
    const bool whole = write_file(h, tree.records, uint16_t(bytes)) == bytes;
    close_file(h);
    if (whole) {
      drive_table[tree.drive - 'A'] = 2;
    } else {
      delete_file(name);  // a cut-off cache would only be scanned again
    }
  }
  return count;
}

void build_lines() {
  for (int16_t i = 0; i < tree.count; ++i) {
    const TreeRecord& r = tree.records[i];
    char line[64];
    int n = 0;
    if (r.depth > 0) {
      for (int d = 1; d < r.depth && n < 40; ++d) {
        line[n++] = char(0xB3);
        line[n++] = ' ';
      }
      line[n++] = char(0xC3);
      line[n++] = ' ';
    }
    std::snprintf(line + n, sizeof line - size_t(n), "%s", r.name);
    line[kTreeLineSize - 1] = 0;  // a deep line is cut off
    std::memcpy(tree.lines + i * kTreeLineSize, line, kTreeLineSize);
  }
}

bool start_tree(bool rescan, bool restore_position) {
  tree.records = static_cast<TreeRecord*>(allocate(kTreeBufferBytes));
  if (!tree.records) return false;
  std::memset(tree.records, 0, kTreeBufferBytes);
  int16_t count = rescan ? -1 : read_cache();
  if (count < 0) {
    count = scan_and_write();
    restore_position = false;
  }
  tree.count = count;
  tree.lines = static_cast<char*>(allocate(uint32_t(count) * kTreeLineSize));
  if (!tree.lines) return false;
  std::memset(tree.lines, 0, size_t(count) * kTreeLineSize);
  build_lines();
  menu.last_index = int16_t(count - 1);
  if (restore_position && tree.saved_cursor <= menu.last_index) {
    menu.cursor_index = tree.saved_cursor;
    menu.highlight_index = tree.saved_highlight;
    menu.page_first = tree.saved_first;
  } else {
    menu.cursor_index = menu.highlight_index = menu.page_first = 0;
  }
  if (menu.highlight_index > menu.last_index) menu.highlight_index = menu.cursor_index;
  if (menu.page_first > menu.cursor_index || menu.page_first < 0) menu.page_first = int16_t(menu.cursor_index / 20 * 20);
  menu.page_last = int16_t(std::min<int>(menu.page_first + 79, menu.last_index));
  draw_tree_screen();
  toggle_highlight(menu.highlight_index, menu.page_first, kTreeList);
  return true;
}

struct DirName {
  char s[13];
};

// Directory names in `path` (ending in a backslash), sorted; at most `limit`.
int collect_names(const char* path, DirName* names, int limit) {
  char pattern[kPathBuf + 4];
  std::snprintf(pattern, sizeof pattern, "%s*.*", path);
  FindData f;
  int n = 0;
  for (int16_t r = find_first(pattern, kAttrDirectory, f); r == 0 && n < limit; r = find_next(f)) {
    if (!(f.attr & kAttrDirectory) || f.name[0] == '.') continue;
    std::memcpy(names[n].s, f.name, sizeof names[n].s);
    names[n++].s[12] = 0;
  }
  std::sort(names, names + n, [](const DirName& a, const DirName& b) { return std::strcmp(a.s, b.s) < 0; });
  return n;
}
}  // namespace

// Every drive that answers is offered, also one after a letter with no
// drive (a mounted S: or the program's Z:).
void scan_drives() {
  std::memset(drive_table, 0, sizeof drive_table);
  drive_table[0] = drive_table[1] = 1;
  for (int d = 2; d < 26; ++d) {
    const int16_t r = probe_drive(d + 1);
    if (r == 0 || r == 1) drive_table[d] = 1;
  }
}

int16_t scan_directory(const char* parent, const char* name, TreeRecord* out, int room, int depth) {
  if (room <= 0) return 0;
  std::memset(&out[0], 0, sizeof out[0]);
  std::snprintf(out[0].name, sizeof out[0].name, "%s", name);
  out[0].depth = uint8_t(depth);
  int16_t written = 1;
  char path[kPathBuf + 16];
  std::snprintf(path, sizeof path, "%s%s\\", parent, name);
  const int limit = depth == 0 ? kRootNameLimit : kSubNameLimit;
  // Below the deepest path that DOS can name, nothing is scanned.
  if (std::strlen(path) + 13 > kPathLimit) return written;
  auto* names = static_cast<DirName*>(allocate(uint32_t(limit) * sizeof(DirName)));
  if (!names) return written;
  const int n = collect_names(path, names, limit);
  for (int i = 0; i < n && written < room; ++i) {
    written = int16_t(written + scan_directory(path, names[i].s, out + written, room - written, depth + 1));
  }
  release(names);
  return written;
}

bool tree_records_sound(const TreeRecord* records, int count, char drive) {
  if (count < 1 || count > kTreeRecordLimit) return false;
  const char root[3] = {drive, ':', 0};
  if (records[0].depth != 0 || std::memcmp(records[0].name, root, 3) != 0) return false;
  size_t length[256];
  length[0] = 3;  // "C:\"
  for (int i = 1; i < count; ++i) {
    const TreeRecord& r = records[i];
    if (!std::memchr(r.name, 0, sizeof r.name) || !plain_directory_name(r.name)) return false;
    if (r.depth < 1 || r.depth > records[i - 1].depth + 1) return false;
    length[r.depth] = length[r.depth - 1] + std::strlen(r.name) + 1;
    if (length[r.depth] > kPathLimit) return false;
  }
  return true;
}

void path_of_record(const TreeRecord* records, int16_t index) {
  // The chain of parents, from the record up to the drive.
  int16_t chain[256];
  int n = 0;
  int16_t i = index;
  chain[n++] = i;
  while (records[i].depth > 0 && n < 256) {
    int16_t p = int16_t(i - 1);
    while (p > 0 && records[p].depth >= records[i].depth) --p;
    chain[n++] = p;
    i = p;
    if (p == 0) break;
  }
  state.spec_dir[0] = 0;
  for (int k = n - 1; k >= 0; --k) {
    const size_t len = std::strlen(state.spec_dir);
    std::snprintf(state.spec_dir + len, kPathBuf - len, "%s\\", records[chain[k]].name);
  }
}

void tree_line(int16_t index, char* out) {
  out[0] = 0;
  if (!tree.lines || index < 0 || index >= tree.count) return;
  std::snprintf(out, kTreeLineSize, "%s", tree.lines + index * kTreeLineSize);
}

void draw_tree_screen() {
  const uint8_t attr = menu.menu_attr, bg = menu.menu_bg;
  clear_text_screen(attr);
  put_text_cells(0, 33, uint8_t(bg + 12), "Directory Tree");
  for (int d = 0; d < 26; ++d) {
    if (!drive_table[d]) continue;
    const char text[3] = {char('A' + d), ':', 0};
    put_text_cells(1, 3 * d, uint8_t(bg + ('A' + d == tree.drive ? 14 : 9)), text);
  }
  poll_state.page_first = menu.page_first;
  for (int16_t i = menu.page_first; i <= menu.page_last && i < tree.count; ++i) {
    int row, column;
    cell_position(i, menu.page_first, row, column);
    char line[kTreeLineSize];
    tree_line(i, line);
    put_text_cells(row, column, attr, line);
  }
  put_text_cells(23, 0, attr, "ENTER to Select");
  put_text_cells(23, 74, attr, "<-  ->");
  put_text_cells(24, 0, attr, "Alt_S Scan Drive");
  put_text_cells(24, 71, attr, "PgUp/PgDn");
}

int16_t directory_tree() {
  release_resources(0xFF);
  char kept_dir[kPathBuf];
  std::snprintf(kept_dir, sizeof kept_dir, "%s", state.spec_dir);
  tree.drive = (state.spec_dir[0] >= 'A' && state.spec_dir[0] <= 'Z' && state.spec_dir[1] == ':')
                   ? state.spec_dir[0]
                   : char('A' + current_drive());
  if (!start_tree(false, true)) {
    release_tree();
    return kNoMemory;
  }
  for (;;) {
    const int16_t k = poll_key(kPollDrives);
    int key = k;
    if (k == 0) key = 0x100 + (key_read() >> 8);
    if (key >= kPollFileCell) {
      const int16_t index = int16_t(key - kPollFileCell);
      const int mouse_row = (mouse_info.packed >> 8) & 0x7F;
      if (mouse_row > 21 || index > menu.page_last) continue;
      move_cursor(int16_t(index - menu.highlight_index), kTreeList);
      key = 13;
    }
    switch (key) {
      case 0x100 + 0x48: move_cursor(-1, kTreeList); continue;
      case 0x100 + 0x50: move_cursor(1, kTreeList); continue;
      case 0x100 + 0x4B: move_cursor(-20, kTreeList); continue;
      case 0x100 + 0x4D: move_cursor(20, kTreeList); continue;
      case 0x100 + 0x49: move_cursor(-80, kTreeList); continue;
      case 0x100 + 0x51: move_cursor(80, kTreeList); continue;
      case 0x100 + 0x1F:
        release_tree();
        if (!start_tree(true, false)) {
          release_tree();
          std::snprintf(state.spec_dir, kPathBuf, "%s", kept_dir);
          return kNoMemory;
        }
        continue;
      case 13:
        path_of_record(tree.records, menu.cursor_index);
        tree.saved_cursor = menu.cursor_index;
        tree.saved_highlight = menu.highlight_index;
        tree.saved_first = menu.page_first;
        release_tree();
        return 0;
      case 27:
        std::snprintf(state.spec_dir, kPathBuf, "%s", kept_dir);
        release_tree();
        return 0;
      default: break;
    }
    if (key >= 'a' && key <= 'z') key -= 32;
    // A drive that exists and answers (a floppy drive without a disk is left
    // alone rather than ending the program with a disk error); the drive
    // shown is read again, with the cursor back at the top.
    if (key >= 'A' && key <= 'Z' && drive_table[key - 'A'] &&
        probe_drive(key - 'A' + 1) == 0) {
      release_tree();
      tree.drive = char(key);
      if (!start_tree(false, false)) {
        release_tree();
        std::snprintf(state.spec_dir, kPathBuf, "%s", kept_dir);
        return kNoMemory;
      }
    }
  }
}
