// Shared between the parts of the DOS layer: its state record and the
// resolution of DOS paths to host paths.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "machine/dos_names.h"

namespace mach::dosfs {

constexpr int kDriveCount = 26, kDriveC = 2;
constexpr int kFirstHandle = 5, kMaxOpenFiles = 20;

struct Drive {
  std::string root;              // canonical host directory; empty when not mounted
  std::vector<std::string> cwd;  // DOS names from the root
};

struct OpenFile {
  int fd = -1;
  int access = 0;  // 0 read, 1 write, 2 read/write
};

// The names of the directory last searched, kept between find first and the
// find next calls that follow; any change made through DOS drops it.
struct ListingCache {
  std::string dir;
  int64_t changed = -1;  // the directory's change time when it was read
  std::vector<dosname::NameEntry> names;
};

// The DOS names of the last few host directories walked or searched. An
// entry holds while its directory's change time stays the same, so a
// search of a big folder does not read and alias it again for each pattern
// or for each path that runs through it.
struct NamesCacheEntry {
  std::string dir;
  int64_t changed = -1;
  uint64_t used = 0;
  std::vector<dosname::NameEntry> names;
};
constexpr int kNamesCacheSize = 8;

struct DosState {
  std::array<Drive, kDriveCount> drives;
  int current = kDriveC;
  std::array<OpenFile, kMaxOpenFiles> files;
  ListingCache listing;
  std::array<NamesCacheEntry, kNamesCacheSize> names_cache;
  uint64_t names_clock = 0;
};

DosState& state();
void forget_listing();

// A DOS path resolved against the drives. All parts but the last must exist;
// when the last is missing, `host` ends in that part as given, upper-cased.
struct Resolved {
  int err = 0;  // 0 or -DosError
  int drive = 0;
  std::vector<std::string> parts;  // DOS names from the drive's root
  std::string host;    // the host path of the last part's own name
  std::string target;  // where it leads: `host`, or a link's target inside the drive
  bool exists = false;
  bool is_dir = false;
};
// `quiet` skips the critical-error handler for the floppy drives (host queries).
Resolved resolve(const std::string& path, bool quiet = false);
std::vector<dosname::NameEntry> names_of(const std::string& host_dir);
// The host directory's last change time in nanoseconds, -1 when it cannot be read.
int64_t dir_change_time(const std::string& host_dir);
bool is_drive_root(const std::string& host_dir);
// The host folder `dir` opened (O_PATH) as it is at this moment, when it lies
// in the folder of drive `drive`; -1 when it does not or cannot be opened.
// Files are then made, opened, renamed and deleted relative to it, so a link
// swapped in on the way after the check leads nowhere.
int open_dir_in_drive(const std::string& dir, int drive);
bool fd_in_drive(int fd, int drive);

}  // namespace mach::dosfs
