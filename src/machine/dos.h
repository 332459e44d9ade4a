// DOS over the host's files: drives mapped to host directories, 8.3 names
// with stable aliases, handles, directory search, the memory arena of
// conventional memory and the file-copy service.
#pragma once
#include <cstdint>
#include <string>

namespace mach {

// DOS error codes returned (negated) by the calls below.
enum DosError : int {
  kErrFunction = 1, kErrFileNotFound = 2, kErrPathNotFound = 3, kErrTooManyOpen = 4,
  kErrAccessDenied = 5, kErrBadHandle = 6, kErrMcbDestroyed = 7, kErrNoMemory = 8,
  kErrBadBlock = 9, kErrInvalidAccess = 12, kErrInvalidDrive = 15, kErrNotSameDevice = 17,
  kErrNoMoreFiles = 18, kErrNotReady = 21, kErrDiskFull = 39, kErrFileExists = 80,
  // Not a DOS code: the copy service's refusal to copy a file onto itself.
  kErrSameFile = 0x100,
};

// File attributes.
constexpr uint8_t kAttrReadOnly = 0x01, kAttrHidden = 0x02, kAttrSystem = 0x04,
                  kAttrVolume = 0x08, kAttrDirectory = 0x10, kAttrArchive = 0x20;

// ---- Drives ---------------------------------------------------------------
void dos_reset();  // no drives, no open files, arena rebuilt
// Maps drive letter ('C'..'Z') to a host directory. False if it is no directory.
bool dos_mount(char letter, const std::string& host_dir);
std::string dos_mount_dir(char letter);  // empty when not mounted
// The host changed files in the drives' folders itself (the web page puts
// dropped files on C:): the names and listings kept are read again. Other
// changes show in the folders' modification times, which a file system
// that counts them in whole seconds may leave unchanged.
void dos_host_files_changed();
// The drive's volume serial number (0 = A): made from its host folder, so
// that one letter over another folder has another number; 0 when unmounted.
uint32_t dos_volume_serial(int drive);
char dos_next_free_letter();             // 0 when none
// Host path of an existing host file or directory -> its DOS path (drive,
// aliases), or empty when it lies outside every mounted drive.
std::string dos_path_of_host(const std::string& host_path);
// DOS path -> host path ("" when the drive is not mounted or a part is
// missing; the last part may be missing, for creating).
std::string dos_host_path(const std::string& dos_path);

int dos_get_drive();            // 0 = A
int dos_set_drive(int drive);   // returns number of drives (lastdrive)
// Current directory of a drive (1 = A, 0 = current), without drive and
// leading backslash, e.g. "PICS\\OLD". 0 or -error; A: and B: raise a
// critical error (not ready) first.
int dos_get_cwd(int drive, std::string& out);
int dos_chdir(const std::string& path);

// ---- Files ----------------------------------------------------------------
int dos_open(const std::string& name, int access);  // handle (>= 5) or -error
int dos_create(const std::string& name, uint8_t attr);
int dos_close(int handle);
int32_t dos_read(int handle, void* buf, uint16_t n);         // bytes or -error
int32_t dos_write(int handle, const void* buf, uint16_t n);  // bytes or -error
// The host's errno of the last write that came back short (ENOSPC for a
// full disk, EFBIG past the file-size limit), 0 while none has.
int dos_write_failure();
int32_t dos_seek(int handle, int32_t offset, int whence);    // new position or -error
int dos_delete(const std::string& name);
int dos_rename(const std::string& from, const std::string& to);
int32_t dos_file_length(int handle);

// Directory search: the DTA of find first/next.
struct DosFind {
  uint8_t attr = 0;
  uint16_t time = 0, date = 0;
  uint32_t size = 0;
  char name[13] = {};  // 8.3, upper case
  // search state
  std::string dir_host, pattern;
  uint8_t search_attr = 0;
  uint32_t next_index = 0;
};
int dos_find_first(const std::string& pattern, uint8_t attr, DosFind& f);  // 0 or -error
int dos_find_next(DosFind& f);

// Which host file a DOS name leads to now, as the host knows it: its device
// and inode, size and change time. False when the name does not lead to a
// regular file (missing, a folder, a link out of the drive, a bad path).
struct FileIdentity {
  uint64_t device = 0, inode = 0, size = 0;
  int64_t mtime_ns = 0;
  bool operator==(const FileIdentity&) const = default;
};
bool dos_file_identity(const std::string& dos_path, FileIdentity& id);

// The file-copy service: copies `source` into directory `dest_dir` under the
// same name (a new file takes the source's host name). A direct copy, never a
// command line. 0 or -error: kErrSameFile for the file itself (under any
// drive letter), kErrFileExists when the name is taken there by something
// DOS does not show, kErrDiskFull when the disk fills.
int dos_copy_file(const std::string& source, const std::string& dest_dir);

// ---- Conventional memory arena (16-byte paragraphs) ------------------------
void dos_mem_reset(uint32_t free_kb);
int32_t dos_mem_alloc(uint16_t paragraphs);  // segment or -error
int dos_mem_free(uint16_t segment);          // 0 or -error
uint16_t dos_mem_largest();                  // paragraphs

}  // namespace mach
