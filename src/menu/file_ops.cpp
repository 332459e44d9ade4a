// Copying and moving the menu's files to another directory or drive.
#include "menu/file_ops.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "state/results.h"
#include "state/state.h"
#include "display/poll.h"
#include "menu/file_list.h"
#include "menu/menu_screen.h"
#include "platform/platform.h"
#include "platform/drives.h"

namespace {
constexpr int16_t kSourceKept = -2;  // a move's copy was made but its source could not be deleted

void join_path(char* out, size_t size, const char* dir, const char* name) {
  const size_t n = std::strlen(dir);
  const bool slash = n > 0 && dir[n - 1] == '\\';
  std::snprintf(out, size, "%s%s%s", dir, slash ? "" : "\\", name);
}

bool file_size(const char* path, uint32_t& size) {
  FindData f;
  if (find_first(path, kAttrHidden | kAttrSystem, f) != 0) return false;
  if (f.attr & kAttrDirectory) return false;
  size = f.size;
  return true;
}

void status(const char* text) {
  clear_status();
  menu_status(text);
  menu.status_dirty = 1;
}

// Why a file was not copied or moved, as the status line tells it.
const char* reason_text(int16_t error) {
  switch (error) {
    case mach::kErrDiskFull: return "disk full";
    case mach::kErrSameFile: return "same file as the source";
    case mach::kErrFileExists: return "name in use there";
    case mach::kErrAccessDenied: return "access denied";
    case mach::kErrFileNotFound: return "file not found";
    case kSourceKept: return "copied, source is read-only";
    default: return "file error";
  }
}

// Copies list entry `index` to `dest`: 0 only when the copy service says it
// copied and a file of the source's size is now at the destination, so that
// a move never deletes a source whose copy is not whole; otherwise the DOS
// error that says why.
int16_t copy_one(const char* dest, int16_t index) {
  entry_name(index);
  uint32_t source_size = 0;
  if (!file_size(state.spec_name, source_size)) return mach::kErrFileNotFound;
  char line[2 * kPathBuf + 8];
  std::snprintf(line, sizeof line, "COPY %s %s", state.spec_name, dest);
  status(line);
  if (copy_file(state.spec_name, dest) != 0) return last_file_error();
  uint32_t copied_size = 0;
  return exists_at_destination(dest, index, &copied_size) && copied_size == source_size ? 0 : -1;
}

// Copies (and for a move deletes) one entry: 0, or why it was not done.
int16_t copy_or_move_one(const char* dest, int16_t index, int16_t move) {
  if (int16_t err = copy_one(dest, index)) return err;
  if (!move) return 0;
  entry_name(index);
  return delete_file(state.spec_name) == 0 ? 0 : kSourceKept;
}

// The overwrite question; false when the answer is N.
bool may_overwrite(const char* dest, int16_t index) {
  if (!exists_at_destination(dest, index)) return true;
  char name[13];
  entry_file_name(index, name);
  char question[2 * kPathBuf];
  char path[kPathBuf + 16];
  join_path(path, sizeof path, dest, name);
  std::snprintf(question, sizeof question, "%s exists. Overwrite? ", path);
  status(question);
  int16_t k = poll_key(0);
  if (k == 0) key_read();  // an extended key: any other key goes on
  return std::toupper(k) != 'N';
}
}  // namespace

bool exists_at_destination(const char* dest, int16_t index, uint32_t* size) {
  char name[13];
  entry_file_name(index, name);
  char path[kPathBuf + 16];
  join_path(path, sizeof path, dest, name);
  uint32_t s = 0;
  if (!file_size(path, s)) return false;
  if (size) *size = s;
  return true;
}

int16_t check_destination(char* dest) {
  const int16_t kept_drive = current_drive();
  char kept_dir[kPathBuf + 2] = "\\";
  current_directory(0, kept_dir + 1, kPathBuf);
  size_t n = std::strlen(dest);
  if (n > 1 && dest[n - 1] == '\\' && dest[n - 2] != ':') dest[--n] = 0;
  for (char* p = dest; *p; ++p) *p = char(std::toupper(uint8_t(*p)));
  // An empty destination names no directory to copy into.
  if (!dest[0]) {
    status("Path not found.");
    return -1;
  }
  const char* dir = dest;
  int drive = -1;
  char dest_kept_dir[kPathBuf + 2] = "\\";
  if (std::isalpha(uint8_t(dest[0])) && dest[1] == ':') {
    drive = dest[0] - 'A';
    switch (probe_drive(drive + 1)) {
      case 0:
        current_directory(drive + 1, dest_kept_dir + 1, kPathBuf);
        set_current_drive(drive);
        dir = dest + 2;
        break;
      case 1: status("Floppy drive open."); return -1;
      case 2: status("Invalid drive spec."); return -1;
      default: drive = -1; break;
    }
  }
  int16_t result = 0;
  if (*dir && change_directory(dir) != 0) {
    status("Path not found.");
    result = -1;
  }
  // The destination drive's own directory is put back too, so that the test
  // leaves no trace.
  if (drive >= 0) change_directory(dest_kept_dir);
  set_current_drive(kept_drive);
  change_directory(kept_dir);
  return result;
}

int16_t copy_or_move_files(char* dest, int16_t move) {
  if (check_destination(dest) < 0) return -1;
  int count = 0, failed = 0;
  int16_t reason = 0;  // why the first file that failed was not done
  auto one = [&](int16_t index) {
    const int16_t err = copy_or_move_one(dest, index, move);
    if (err == 0) {
      ++count;
      return true;
    }
    ++failed;
    if (!reason) reason = err;
    return err != mach::kErrDiskFull;  // a full disk ends the series
  };
  if (menu.tag_count) {
    for (int16_t t = int16_t(menu.tag_count - 1); t >= 0; --t) {
      const int16_t index = menu.tagged[t];
      if (!may_overwrite(dest, index)) continue;
      if (!one(index)) {
        failed += t;  // the files not tried after the disk filled
        break;
      }
    }
    if (move) menu.tag_count = 0;
  } else if (may_overwrite(dest, menu.cursor_index)) {
    one(menu.cursor_index);
  }
  clear_status();
  char line[96];
  const char* done = move ? "moved" : "copied";
  if (failed == 0 && count > 0) {
    std::snprintf(line, sizeof line, "%d files %s successfully.", count, done);
    status(line);
  } else if (failed > 0 && count > 0) {
    std::snprintf(line, sizeof line, "%d files %s successfully; %d not: %s.", count, done, failed,
                  reason_text(reason));
    status(line);
  } else if (failed > 0) {
    std::snprintf(line, sizeof line, "%d files not %s: %s.", failed, done, reason_text(reason));
    status(line);
  }
  return 0;
}
