// DOS over host directories: drives, names, search, files, path translation,
// the copy service and the conventional-memory arena.
#include "machine/dos.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <vector>

#include "machine/dos_internal.h"
#include "machine/machine.h"

namespace fs = std::filesystem;
using namespace mach;

namespace {

// Makes any missing parent folders first, so a test can place a file deep in a fresh tree with one
// call.
void write_host(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

std::string read_host(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Reads a whole DOS file, or "<error N>".
std::string read_dos(const std::string& name) {
  int h = dos_open(name, 0);
  // A negative result is a negated DOS error code, so -2 becomes "<error 2>".
  if (h < 0) return "<error " + std::to_string(-h) + ">";
  std::string out;
  char buf[64];
  // Reads in 64-byte pieces until dos_read returns 0 at end of file or a negative error.
  for (int32_t n; (n = dos_read(h, buf, sizeof buf)) > 0;) out.append(buf, size_t(n));
  dos_close(h);
  return out;
}

// All names a search returns, in order.
std::vector<std::string> find_all(const std::string& pattern, uint8_t attr) {
  std::vector<std::string> names;
  DosFind f;
  // dos_find_next continues from the state kept in f, so the same DosFind must be passed back each
  // time; any nonzero result ends the listing.
  for (int r = dos_find_first(pattern, attr, f); r == 0; r = dos_find_next(f))
    names.push_back(f.name);
  return names;
}

// A fresh host directory mounted as C: (and the machine reset around it).
class DosDrive : public ::testing::Test {
 protected:
  void SetUp() override {
    machine_init(MachineConfig{});
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The folder name carries the process id and test name, so no two tests share a folder.
    root_ = fs::temp_directory_path() /
            ("dornel_dos_" + std::to_string(::getpid()) + "_" + info->name());
    // Clears leftovers from an earlier run that stopped before TearDown.
    fs::remove_all(root_);
    fs::create_directories(root_ / "c");
    ASSERT_TRUE(dos_mount('C', (root_ / "c").string()));
  }
  void TearDown() override {
    // dos_reset runs before the host tree is removed, so open handles are closed first; the tests
    // mount again after it.
    dos_reset();
    fs::remove_all(root_);
  }
  fs::path c(const std::string& rel = "") const { return root_ / "c" / rel; }
  fs::path root_;
};

TEST_F(DosDrive, AliasesOpenTheirHostFiles) {
  write_host(c("longername.gif"), "long");
  write_host(c("a.gif"), "lower");
  write_host(c("A.GIF"), "upper");
  write_host(c("pic.tar.gz"), "dots");
  write_host(c("plain.txt"), "plain");
  std::set<std::string> names;
  for (const auto& n : find_all("*.*", 0)) names.insert(n);
  // A lower-case 8.3 name such as plain.txt shows as itself upper-cased, while a long name, a name
  // with two dots, and each of two names that clash case-blind get an alias. The aliases are
  // pinned exactly.
  EXPECT_EQ(names, (std::set<std::string>{"LOJ5RV~1.GIF", "AOCZL~1.GIF", "AO4TM~1.GIF", "PIPTMI~1.GZ",
                                          "PLAIN.TXT"}));
  EXPECT_EQ(read_dos("LOJ5RV~1.GIF"), "long");
  EXPECT_EQ(read_dos("C:\\AOCZL~1.GIF"), "upper");
  EXPECT_EQ(read_dos("ao4tm~1.gif"), "lower");
  EXPECT_EQ(read_dos("PIPTMI~1.GZ"), "dots");
  // Error 2 is file-not-found: once a.gif and A.GIF both take aliases, the plain name reaches
  // neither.
  EXPECT_EQ(read_dos("A.GIF"), "<error 2>");  // neither clashing name is shown as itself
  // The same directory contents give the same aliases after a reset.
  dos_reset();
  // After the reset the aliases must come out the same, so they follow the folder's contents.
  ASSERT_TRUE(dos_mount('C', c().string()));
  EXPECT_EQ(read_dos("C:\\LOJ5RV~1.GIF"), "long");
  EXPECT_EQ(read_dos("C:\\AOCZL~1.GIF"), "upper");
}

TEST_F(DosDrive, LookupIsCaseBlind) {
  write_host(c("Pics/Photo.gif"), "photo");
  // Any case and either slash reach the same host file Pics/Photo.gif.
  EXPECT_EQ(read_dos("c:\\pics\\photo.GIF"), "photo");
  EXPECT_EQ(read_dos("C:/PICS/PHOTO.GIF"), "photo");
  EXPECT_EQ(read_dos("pIcS\\pHoTo.gif"), "photo");
  EXPECT_EQ(find_all("C:\\PICS\\*.*", 0), std::vector<std::string>{"PHOTO.GIF"});
}

TEST_F(DosDrive, SearchAttributeFiltersHiddenAndDirectories) {
  write_host(c("normal.txt"), "n");
  write_host(c(".secret"), "s");
  fs::create_directories(c("sub"));
  // Plain files appear under every attribute; the dot-file, listed under an alias, and the folder
  // appear only when their bit is asked for.
  struct Case {
    uint8_t attr;
    std::set<std::string> names;
  } cases[] = {
      {0x00, {"NORMAL.TXT"}},
      {kAttrReadOnly | kAttrArchive, {"NORMAL.TXT"}},
      {kAttrHidden, {"NORMAL.TXT", "SEH188~1"}},
      {kAttrDirectory, {"NORMAL.TXT", "SUB"}},
      {kAttrHidden | kAttrDirectory | kAttrSystem, {"NORMAL.TXT", "SEH188~1", "SUB"}},
  };
  for (const auto& cs : cases) {
    auto found = find_all("*.*", cs.attr);
    EXPECT_EQ(std::set<std::string>(found.begin(), found.end()), cs.names) << int(cs.attr);
  }
  DosFind f;
  ASSERT_EQ(dos_find_first("SEH188~1", kAttrHidden, f), 0);
  EXPECT_EQ(f.attr & kAttrHidden, kAttrHidden);
  // The host dot-file holds the single byte "s".
  EXPECT_EQ(f.size, 1u);
  ASSERT_EQ(dos_find_first("SUB", kAttrDirectory, f), 0);
  EXPECT_EQ(f.attr & kAttrDirectory, kAttrDirectory);
  // A subdirectory lists "." and ".." first, as directories.
  EXPECT_EQ(find_all("SUB\\*.*", kAttrDirectory), (std::vector<std::string>{".", ".."}));
  // Without the directory bit "." and ".." are left out, so the empty folder lists nothing.
  EXPECT_TRUE(find_all("SUB\\*.*", 0).empty());
}

TEST_F(DosDrive, WildcardSearch) {
  for (const char* n : {"pic1.gif", "pic2.gif", "pic.gif", "pic12.gif", "a.gi", "readme", "b.png"})
    write_host(c(n), "x");
  // "*" alone takes only names with no extension; "?" also matches no character, so PIC?.GIF takes
  // PIC.GIF but not PIC12.GIF.
  struct Case {
    const char* pattern;
    std::set<std::string> names;
  } cases[] = {
      {"*.*", {"PIC1.GIF", "PIC2.GIF", "PIC.GIF", "PIC12.GIF", "A.GI", "README", "B.PNG"}},
      {"*", {"README"}},
      {"PIC?.GIF", {"PIC1.GIF", "PIC2.GIF", "PIC.GIF"}},
      {"*.GI?", {"PIC1.GIF", "PIC2.GIF", "PIC.GIF", "PIC12.GIF", "A.GI"}},
      {"C:\\b.*", {"B.PNG"}},
      {"pic12.gif", {"PIC12.GIF"}},
      {"*.BMP", {}},
  };
  for (const auto& cs : cases) {
    auto found = find_all(cs.pattern, 0);
    EXPECT_EQ(std::set<std::string>(found.begin(), found.end()), cs.names) << cs.pattern;
  }
}

TEST_F(DosDrive, SearchResults) {
  write_host(c("one.txt"), "12345");
  DosFind f;
  EXPECT_EQ(dos_find_first("*.BMP", 0, f), -kErrNoMoreFiles);
  // A missing folder in the pattern gives path-not-found, not no-more-files.
  EXPECT_EQ(dos_find_first("NODIR\\*.*", 0, f), -kErrPathNotFound);
  ASSERT_EQ(dos_find_first("*.TXT", 0, f), 0);
  EXPECT_STREQ(f.name, "ONE.TXT");
  EXPECT_EQ(f.size, 5u);
  EXPECT_EQ(f.attr & kAttrDirectory, 0);
  // A DOS date keeps the year less 1980 in its top seven bits, so shifting right by nine gives it.
  EXPECT_GE(f.date >> 9, 2020 - 1980);  // written just now
  EXPECT_EQ(dos_find_next(f), -kErrNoMoreFiles);
  EXPECT_EQ(dos_find_next(f), -kErrNoMoreFiles);
}

TEST_F(DosDrive, DotDotNeverLeavesTheDrive) {
  write_host(root_ / "outside.txt", "out");
  write_host(c("in.txt"), "in");
  fs::create_directories(c("sub/deeper"));
  // ".." at the root stays at the root.
  EXPECT_EQ(read_dos("C:\\..\\..\\IN.TXT"), "in");
  EXPECT_EQ(read_dos("..\\OUTSIDE.TXT"), "<error 2>");
  EXPECT_EQ(dos_chdir(".."), 0);
  std::string cwd = "x";
  // Drive 0 means the current drive; the root reads back as an empty string.
  EXPECT_EQ(dos_get_cwd(0, cwd), 0);
  EXPECT_EQ(cwd, "");
  EXPECT_EQ(dos_chdir("sub\\deeper"), 0);
  // For dos_get_cwd 3 is C:; the path comes back upper case with no drive or leading backslash.
  EXPECT_EQ(dos_get_cwd(3, cwd), 0);
  EXPECT_EQ(cwd, "SUB\\DEEPER");
  EXPECT_EQ(read_dos("..\\..\\IN.TXT"), "in");
  // More ".." than there are levels ends at the root rather than failing.
  EXPECT_EQ(dos_chdir("..\\..\\..\\.."), 0);
  EXPECT_EQ(dos_get_cwd(0, cwd), 0);
  EXPECT_EQ(cwd, "");
  EXPECT_EQ(dos_path_of_host((root_ / "outside.txt").string()), "");
}

TEST_F(DosDrive, EachDriveKeepsItsCurrentDirectory) {
  write_host(c("pics/a.gif"), "c-a");
  write_host(root_ / "d/sub/a.gif", "d-a");
  ASSERT_TRUE(dos_mount('D', (root_ / "d").string()));
  EXPECT_EQ(dos_chdir("D:\\SUB"), 0);
  // dos_get_drive counts from 0, so 2 is still C:.
  EXPECT_EQ(dos_get_drive(), 2);  // a drive letter in chdir does not change the drive
  EXPECT_EQ(dos_chdir("PICS"), 0);
  std::string cwd;
  // D:'s folder is SUB while C:'s is PICS: each drive keeps its own.
  EXPECT_EQ(dos_get_cwd(4, cwd), 0);
  EXPECT_EQ(cwd, "SUB");
  EXPECT_EQ(dos_get_cwd(0, cwd), 0);
  EXPECT_EQ(cwd, "PICS");
  EXPECT_EQ(read_dos("A.GIF"), "c-a");
  // "D:" with no backslash is relative to D:'s current folder.
  EXPECT_EQ(read_dos("D:A.GIF"), "d-a");
  // The result is a drive count: 5 here, 26 when every letter through Z: is mounted.
  EXPECT_EQ(dos_set_drive(3), 5);
  EXPECT_EQ(dos_get_drive(), 3);
  EXPECT_EQ(read_dos("A.GIF"), "d-a");
  EXPECT_EQ(dos_chdir("C:\\NOWHERE"), -kErrPathNotFound);
  EXPECT_EQ(dos_chdir("C:\\PICS\\A.GIF"), -kErrPathNotFound);
  dos_set_drive(16);  // nothing mounted at Q: leaves the drive as it was
  EXPECT_EQ(dos_get_drive(), 3);
}

TEST_F(DosDrive, FileRoundTrip) {
  int h = dos_create("C:\\NEW.DAT", 0);
  ASSERT_GE(h, 5);
  EXPECT_EQ(dos_write(h, "hello world", 11), 11);
  EXPECT_EQ(dos_file_length(h), 11);
  // Origins 0, 1 and 2 are start, current position and end; seeking -5 from the end of 11 bytes
  // gives 6.
  EXPECT_EQ(dos_seek(h, 6, 0), 6);
  char buf[16] = {};
  EXPECT_EQ(dos_read(h, buf, 5), 5);
  EXPECT_STREQ(buf, "world");
  EXPECT_EQ(dos_seek(h, -5, 2), 6);
  EXPECT_EQ(dos_seek(h, -1, 1), 5);
  // At position 5, "hello world" is cut to "hello".
  EXPECT_EQ(dos_write(h, "", 0), 0);  // a zero-byte write cuts the file here
  EXPECT_EQ(dos_file_length(h), 5);
  EXPECT_EQ(dos_seek(h, -1, 0), -kErrFunction);
  EXPECT_EQ(dos_seek(h, 0, 3), -kErrFunction);
  EXPECT_EQ(dos_close(h), 0);
  // The first close freed the handle, so a second close is bad-handle.
  EXPECT_EQ(dos_close(h), -kErrBadHandle);
  EXPECT_EQ(read_host(c("NEW.DAT")), "hello");
  EXPECT_EQ(dos_rename("NEW.DAT", "OLD.DAT"), 0);
  EXPECT_EQ(read_dos("old.dat"), "hello");
  EXPECT_EQ(dos_delete("OLD.DAT"), 0);
  EXPECT_FALSE(fs::exists(c("OLD.DAT")));
  EXPECT_EQ(dos_delete("OLD.DAT"), -kErrFileNotFound);
}

TEST_F(DosDrive, CreateTruncatesTheFileItFindsCaseBlind) {
  write_host(c("photo.gif"), "old contents");
  int h = dos_create("PHOTO.GIF", 0);
  ASSERT_GE(h, 5);
  EXPECT_EQ(dos_write(h, "new", 3), 3);
  dos_close(h);
  EXPECT_EQ(read_host(c("photo.gif")), "new");
  // Create reused photo.gif rather than making PHOTO.GIF beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(c()), fs::directory_iterator()), 1);
}

TEST_F(DosDrive, FileErrors) {
  write_host(c("a.txt"), "a");
  write_host(c("b.txt"), "b");
  fs::create_directories(c("dir"));
  ASSERT_TRUE(dos_mount('D', c("dir").string()));
  // Every call runs while the array is built, in the order listed, so later calls see earlier
  // effects.
  struct Case {
    const char* what;
    int result, expected;
  } cases[] = {
      {"open missing", dos_open("NONE.TXT", 0), -kErrFileNotFound},
      {"open in missing dir", dos_open("NODIR\\A.TXT", 0), -kErrPathNotFound},
      {"open through a file", dos_open("A.TXT\\B.TXT", 0), -kErrPathNotFound},
      {"open a directory", dos_open("DIR", 0), -kErrAccessDenied},
      {"open bad access", dos_open("A.TXT", 3), -kErrInvalidAccess},
      {"create over a directory", dos_create("DIR", 0), -kErrAccessDenied},
      {"create a long name", dos_create("LONGFILENAME.TXT", 0), -kErrPathNotFound},
      {"create with a space", dos_create("A B.TXT", 0), -kErrPathNotFound},
      {"delete a directory", dos_delete("DIR"), -kErrAccessDenied},
      {"rename onto existing", dos_rename("A.TXT", "B.TXT"), -kErrAccessDenied},
      {"rename missing", dos_rename("X.TXT", "Y.TXT"), -kErrFileNotFound},
      {"rename across drives", dos_rename("A.TXT", "D:\\A.TXT"), -kErrNotSameDevice},
      {"read bad handle", dos_read(4, nullptr, 1), -kErrBadHandle},
      {"write bad handle", dos_write(25, "x", 1), -kErrBadHandle},
      {"length bad handle", dos_file_length(99), -kErrBadHandle},
  };
  for (const auto& cs : cases) EXPECT_EQ(cs.result, cs.expected) << cs.what;
  // The refused rename left b.txt as it was.
  EXPECT_EQ(read_host(c("b.txt")), "b");
  EXPECT_FALSE(fs::exists(c("dir/A.TXT")));
}

TEST_F(DosDrive, AccessModesAreEnforced) {
  write_host(c("a.txt"), "abc");
  char buf[4];
  int r = dos_open("A.TXT", 0);
  ASSERT_GE(r, 5);
  EXPECT_EQ(dos_write(r, "x", 1), -kErrAccessDenied);
  int w = dos_open("A.TXT", 1);
  ASSERT_GE(w, 5);
  EXPECT_EQ(dos_read(w, buf, 1), -kErrAccessDenied);
  EXPECT_EQ(dos_write(w, "X", 1), 1);  // opening for writing does not truncate
  dos_close(w);
  // The read handle, still at 0, sees the byte written through the other handle.
  EXPECT_EQ(dos_read(r, buf, 4), 3);
  EXPECT_EQ(std::string(buf, 3), "Xbc");
  dos_close(r);
}

TEST_F(DosDrive, ReadOnlyFiles) {
  int h = dos_create("RO.TXT", kAttrReadOnly);
  ASSERT_GE(h, 5);
  EXPECT_EQ(dos_write(h, "kept", 4), 4);  // the creating handle may still write
  dos_close(h);
  DosFind f;
  ASSERT_EQ(dos_find_first("RO.TXT", 0, f), 0);
  EXPECT_EQ(f.attr & kAttrReadOnly, kAttrReadOnly);
  // Write, read-write, create over and delete are all refused on a read-only file; reading works.
  EXPECT_EQ(dos_open("RO.TXT", 1), -kErrAccessDenied);
  EXPECT_EQ(dos_open("RO.TXT", 2), -kErrAccessDenied);
  EXPECT_EQ(dos_create("RO.TXT", 0), -kErrAccessDenied);
  EXPECT_EQ(dos_delete("RO.TXT"), -kErrAccessDenied);
  EXPECT_EQ(read_dos("RO.TXT"), "kept");
  // Gives the owner write permission back on the host file.
  fs::permissions(c("RO.TXT"), fs::perms::owner_write, fs::perm_options::add);
}

TEST_F(DosDrive, HandlesStartAtFiveAndTwentyMayBeOpen) {
  write_host(c("a.txt"), "a");
  std::vector<int> handles;
  for (int i = 0; i < 20; ++i) handles.push_back(dos_open("A.TXT", 0));
  EXPECT_EQ(handles.front(), 5);
  EXPECT_EQ(handles.back(), 24);
  // Twenty handles, 5 to 24, are the limit; the twenty-first open gives too-many-open.
  EXPECT_EQ(dos_open("A.TXT", 0), -kErrTooManyOpen);
  EXPECT_EQ(dos_close(12), 0);
  // The lowest free handle is given out next.
  EXPECT_EQ(dos_open("A.TXT", 0), 12);
  dos_reset();  // closes them all
  ASSERT_TRUE(dos_mount('C', c().string()));
  EXPECT_EQ(dos_open("A.TXT", 0), 5);
}

// The disk fills after two bytes (a file size limit stands in for it; a
// device such as /dev/full is no file DOS opens).
TEST_F(DosDrive, FullDiskGivesAShortWrite) {
  int h = dos_create("FULL.DAT", 0);
  ASSERT_GE(h, 5);
  struct rlimit kept;
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &kept), 0);
  struct rlimit small = kept;
  small.rlim_cur = 2;
  // SIGXFSZ is ignored so passing the limit shortens the write instead of ending the process.
  auto kept_signal = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const int32_t first = dos_write(h, "data", 4);
  const int32_t second = dos_write(h, "more", 4);
  ::setrlimit(RLIMIT_FSIZE, &kept);
  // Limit and signal are restored before any check, so later writes are not capped.
  std::signal(SIGXFSZ, kept_signal);
  EXPECT_EQ(first, 2);
  // The first write fits 2 of 4 bytes; the second writes none and reports 0, not an error code.
  EXPECT_EQ(second, 0);
  dos_close(h);
  EXPECT_EQ(read_dos("FULL.DAT"), "da");
}

struct CriticalLog {
  std::vector<std::pair<int, int>> calls;
  int answer = 3;
};
// Global because the handler is a plain function with nowhere to keep context.
CriticalLog g_critical;

int record_critical(int drive, int code) {
  g_critical.calls.push_back({drive, code});
  return g_critical.answer;
}

TEST_F(DosDrive, FloppyDrivesAreNotReady) {
  critical_handler_set(record_critical);
  DosFind f;
  std::string cwd;
  // The drive is counted from 0; get cwd passes 2, which for that call names B:.
  struct Case {
    const char* what;
    std::function<int()> call;
    int drive;
  } cases[] = {
      {"open", [] { return dos_open("A:\\X.GIF", 0); }, 0},
      {"create", [] { return dos_create("B:X.GIF", 0); }, 1},
      {"find first", [&] { return dos_find_first("A:*.*", 0, f); }, 0},
      {"get cwd", [&] { return dos_get_cwd(2, cwd); }, 1},
      {"chdir", [] { return dos_chdir("a:\\"); }, 0},
      {"delete", [] { return dos_delete("B:\\X.GIF"); }, 1},
      {"copy", [] { return dos_copy_file("A:\\X.GIF", "C:\\"); }, 0},
  };
  // Answers 0, 2 and 3 each give one handler call with code 2, then not-ready.
  for (int answer : {0, 2, 3}) {
    g_critical.answer = answer;
    for (const auto& cs : cases) {
      g_critical.calls.clear();
      EXPECT_EQ(cs.call(), -kErrNotReady) << cs.what;
      ASSERT_EQ(g_critical.calls.size(), 1u) << cs.what;
      EXPECT_EQ(g_critical.calls[0], std::make_pair(cs.drive, 2)) << cs.what;
    }
  }
  // Retry is retried a few times, then the call fails.
  g_critical.answer = 1;
  g_critical.calls.clear();
  // Answer 1 retries: more than one call, at most five, then failure.
  EXPECT_EQ(dos_open("A:\\X.GIF", 0), -kErrNotReady);
  EXPECT_GT(g_critical.calls.size(), 1u);
  EXPECT_LE(g_critical.calls.size(), 5u);
  // Selecting A: succeeds; the next access to it fails.
  dos_set_drive(0);
  EXPECT_EQ(dos_get_drive(), 0);
  g_critical.calls.clear();
  EXPECT_EQ(dos_open("X.GIF", 0), -kErrNotReady);
  // The answer is still 1, so this pins one failed access at three handler calls.
  EXPECT_EQ(g_critical.calls.size(), 3u);
  critical_handler_set(nullptr);
  // With no handler set the access still fails with not-ready.
  EXPECT_EQ(dos_get_cwd(0, cwd), -kErrNotReady);
}

TEST_F(DosDrive, UnmountedLettersAreInvalidDrives) {
  std::string cwd;
  DosFind f;
  // Unmounted letters give invalid-drive, where A: and B: gave not-ready.
  EXPECT_EQ(dos_open("Q:\\X.GIF", 0), -kErrInvalidDrive);
  EXPECT_EQ(dos_create("E:X.GIF", 0), -kErrInvalidDrive);
  EXPECT_EQ(dos_get_cwd(17, cwd), -kErrInvalidDrive);
  EXPECT_EQ(dos_chdir("Q:\\"), -kErrInvalidDrive);
  EXPECT_EQ(dos_find_first("Z:*.*", 0, f), -kErrInvalidDrive);
  EXPECT_EQ(dos_host_path("Q:\\X.GIF"), "");
}

TEST_F(DosDrive, MountsAndLetters) {
  // Letters are case-blind; the stored folder is the weakly canonical path.
  EXPECT_EQ(dos_mount_dir('c'), fs::weakly_canonical(c()).string());
  EXPECT_EQ(dos_mount_dir('D'), "");
  EXPECT_EQ(dos_next_free_letter(), 'D');
  EXPECT_FALSE(dos_mount('D', (root_ / "missing").string()));
  write_host(root_ / "file", "x");
  EXPECT_FALSE(dos_mount('D', (root_ / "file").string()));
  EXPECT_FALSE(dos_mount('A', c().string()));
  EXPECT_TRUE(dos_mount('D', root_.string()));
  EXPECT_EQ(dos_next_free_letter(), 'E');
  // One folder may be mounted under many letters; with all taken, no free letter gives 0.
  for (char l = 'E'; l <= 'Z'; ++l) ASSERT_TRUE(dos_mount(l, c().string()));
  EXPECT_EQ(dos_next_free_letter(), 0);
  EXPECT_EQ(dos_set_drive(2), 26);
}

TEST_F(DosDrive, HostPathsAndDosPaths) {
  write_host(c("pics/longername.gif"), "x");
  write_host(c("Pics2/a.gif"), "y");
  fs::create_directories(root_ / "z");
  // "." and ".." resolve, long names show as aliases, and a path outside every drive or not on
  // disk maps to "".
  struct Case {
    fs::path host;
    std::string dos;
  } cases[] = {
      {c("pics/longername.gif"), "C:\\PICS\\LOJ5RV~1.GIF"},
      {c("pics"), "C:\\PICS"},
      {c(), "C:\\"},
      {c("pics/../pics/./longername.gif"), "C:\\PICS\\LOJ5RV~1.GIF"},
      {root_ / "z", ""},
      {c("pics/missing.gif"), ""},
  };
  for (const auto& cs : cases) EXPECT_EQ(dos_path_of_host(cs.host.string()), cs.dos) << cs.host;
  // Relative to the process's directory too.
  fs::path rel = fs::relative(c("pics/longername.gif"));
  // A relative host path is resolved against the process's working folder.
  EXPECT_EQ(dos_path_of_host(rel.string()), "C:\\PICS\\LOJ5RV~1.GIF");
  // Through a symbolic link that leads into the drive.
  fs::create_directory_symlink(c("pics"), root_ / "link");
  EXPECT_EQ(dos_path_of_host((root_ / "link" / "longername.gif").string()),
            "C:\\PICS\\LOJ5RV~1.GIF");

  EXPECT_EQ(fs::path(dos_host_path("C:\\PICS\\LOJ5RV~1.GIF")), c("pics/longername.gif"));
  EXPECT_EQ(fs::path(dos_host_path("c:\\pics")), c("pics"));
  // A name not yet on disk maps to an upper-case host name in an existing folder.
  EXPECT_EQ(fs::path(dos_host_path("C:\\PICS\\new.gif")), c("pics/NEW.GIF"));
  EXPECT_EQ(dos_host_path("C:\\NODIR\\NEW.GIF"), "");
  EXPECT_EQ(dos_chdir("PICS"), 0);
  EXPECT_EQ(fs::path(dos_host_path("LOJ5RV~1.GIF")), c("pics/longername.gif"));
  EXPECT_EQ(dos_host_path("A:\\X"), "");
}

TEST_F(DosDrive, NestedMountsGiveTheShortestPath) {
  write_host(c("data/dornel/tree.dat"), "t");
  ASSERT_TRUE(dos_mount('Z', c("data/dornel").string()));
  // The shorter DOS path wins: Z: for the file, C: for the folder above Z:'s root.
  EXPECT_EQ(dos_path_of_host(c("data/dornel/tree.dat").string()), "Z:\\TREE.DAT");
  EXPECT_EQ(dos_path_of_host(c("data").string()), "C:\\DATA");
}

// A drive is its host folder: a link whose target lies outside (or is
// missing) is not there for DOS, so nothing reads, writes, replaces or
// deletes through it; a link inside the drive reads its target, and deleting
// it deletes the link.
TEST_F(DosDrive, LinksOutOfTheDriveAreNotThere) {
  write_host(root_ / "outside/victim.gif", "victim");
  write_host(c("inner.gif"), "inner");
  fs::create_directories(c("sub"));
  fs::create_symlink(root_ / "outside/victim.gif", c("OUT.GIF"));
  fs::create_symlink(root_ / "outside", c("outdir"));
  fs::create_symlink(c("nothing.gif"), c("dangling.gif"));
  fs::create_symlink("../inner.gif", c("sub/in.gif"));
  fs::create_symlink("/dev/zero", c("zero.gif"));

  std::set<std::string> names;
  for (const auto& n : find_all("*.*", kAttrDirectory | kAttrHidden)) names.insert(n);
  // Links that lead out, dangle or reach a device are not listed even with hidden and directory
  // bits.
  EXPECT_EQ(names, (std::set<std::string>{"INNER.GIF", "SUB"}));
  for (const char* name : {"OUT.GIF", "OUTDIR\\VICTIM.GIF", "DANGLING.GIF", "ZERO.GIF"}) {
    // A name inside OUTDIR fails on its folder, so path-not-found; the others file-not-found.
    const int missing = std::string(name).find('\\') != std::string::npos ? kErrPathNotFound : kErrFileNotFound;
    EXPECT_EQ(read_dos(name), "<error " + std::to_string(missing) + ">") << name;
    EXPECT_EQ(dos_delete(name), -missing) << name;
  }
  // Creating, renaming or copying onto the hidden name does not follow it.
  EXPECT_EQ(dos_create("OUT.GIF", 0), -kErrAccessDenied);
  EXPECT_EQ(dos_rename("INNER.GIF", "OUT.GIF"), -kErrAccessDenied);
  EXPECT_EQ(dos_copy_file("SUB\\IN.GIF", "C:\\"), 0);  // IN.GIF is new in C:
  write_host(c("sub/out.gif"), "other");
  // OUT.GIF is held by the hidden link, so the copy gives file-exists instead of writing outside.
  EXPECT_EQ(dos_copy_file("SUB\\OUT.GIF", "C:\\"), -kErrFileExists);
  EXPECT_EQ(dos_chdir("OUTDIR"), -kErrPathNotFound);
  EXPECT_EQ(read_host(root_ / "outside/victim.gif"), "victim");
  EXPECT_EQ(dos_path_of_host(c("OUT.GIF").string()), "");

  // Inside the drive: read through, delete the link only.
  EXPECT_EQ(read_dos("SUB\\IN.GIF"), "inner");
  // This is the copy made above, holding the link target's text.
  EXPECT_EQ(read_dos("IN.GIF"), "inner");
  EXPECT_EQ(dos_path_of_host(c("sub/in.gif").string()), "C:\\SUB\\IN.GIF");
  EXPECT_EQ(dos_delete("SUB\\IN.GIF"), 0);
  // symlink_status checks the link itself, not its target.
  EXPECT_FALSE(fs::exists(fs::symlink_status(c("sub/in.gif"))));
  EXPECT_EQ(read_host(c("inner.gif")), "inner");
}

// Only regular files open: a FIFO would block the run, a folder or a device
// named like a picture is no picture.
TEST_F(DosDrive, OnlyRegularFilesOpen) {
  // A FIFO named like a picture; opening it for reading on the host would wait for a writer.
  ASSERT_EQ(::mkfifo(c("pipe.gif").c_str(), 0600), 0);
  fs::create_directories(c("dir.gif"));
  EXPECT_EQ(dos_open("PIPE.GIF", 0), -kErrAccessDenied);
  EXPECT_EQ(dos_open("PIPE.GIF", 2), -kErrAccessDenied);
  EXPECT_EQ(dos_create("PIPE.GIF", 0), -kErrAccessDenied);
  EXPECT_EQ(dos_open("DIR.GIF", 0), -kErrAccessDenied);
  ASSERT_TRUE(dos_mount('D', "/dev"));
  EXPECT_EQ(dos_open("D:\\ZERO", 0), -kErrAccessDenied);
  EXPECT_EQ(dos_open("D:\\NULL", 1), -kErrAccessDenied);
  // No handle was used up by the refusals.
  for (int i = 0; i < 20; ++i) EXPECT_GE(dos_create("F" + std::to_string(i) + ".TMP", 0), 5) << i;
}

TEST_F(DosDrive, CopyFile) {
  write_host(c("src/longername.gif"), "picture");
  write_host(c("src/b.gif"), "bee");
  write_host(c("dst/B.GIF"), "old");
  // The existing B.GIF is matched case-blind and overwritten.
  EXPECT_EQ(dos_copy_file("C:\\SRC\\B.GIF", "C:\\DST"), 0);
  EXPECT_EQ(read_host(c("dst/B.GIF")), "bee");  // overwritten
  EXPECT_EQ(dos_copy_file("SRC\\LOJ5RV~1.GIF", "C:\\DST\\"), 0);
  EXPECT_EQ(read_dos("C:\\DST\\LOJ5RV~1.GIF"), "picture");
  EXPECT_EQ(read_host(c("dst/longername.gif")), "picture");  // the host name travels with it
  EXPECT_EQ(read_host(c("src/longername.gif")), "picture");
  EXPECT_EQ(dos_copy_file("C:\\SRC\\NONE.GIF", "C:\\DST"), -kErrFileNotFound);
  EXPECT_EQ(dos_copy_file("C:\\SRC\\B.GIF", "C:\\NODIR"), -kErrPathNotFound);
  // Copying into the source's own folder gives same-file.
  EXPECT_EQ(dos_copy_file("C:\\SRC\\B.GIF", "C:\\SRC"), -kErrSameFile);
  ASSERT_TRUE(dos_mount('D', c("src").string()));
  // D: is the same host folder as C:\SRC, still caught as the same file.
  EXPECT_EQ(dos_copy_file("C:\\SRC\\B.GIF", "D:\\"), -kErrSameFile);  // under another letter
  EXPECT_EQ(read_host(c("src/b.gif")), "bee");
  // A folder where a.gif and A.GIF both stand under aliases: B.GIF would take
  // a host name that is there already.
  write_host(c("case/b.gif"), "lower");
  write_host(c("case/B.GIF"), "upper");
  // The copy keeps host name b.gif, already there, so it is refused and both files stay.
  EXPECT_EQ(dos_copy_file("C:\\SRC\\B.GIF", "C:\\CASE"), -kErrFileExists);
  EXPECT_EQ(read_host(c("case/b.gif")), "lower");
  EXPECT_EQ(read_host(c("case/B.GIF")), "upper");
}

// A link that led inside the drive when its folder was listed is turned by
// another process into a way out: nothing is read, made, renamed or deleted
// outside, and the folder itself is refused once it lies outside.
TEST_F(DosDrive, LinkSwappedOutAfterListing) {
  write_host(c("sub/real/X.GIF"), "inside");
  write_host(root_ / "outside/X.GIF", "outside");
  fs::create_directory_symlink("sub/real", c("D"));
  EXPECT_EQ(find_all("D\\*.*", 0), std::vector<std::string>{"X.GIF"});
  EXPECT_EQ(read_dos("D\\X.GIF"), "inside");
  // After DOS has listed and read through it, the real folder is replaced by a link out.
  fs::rename(c("sub/real"), c("sub/real.old"));
  fs::create_directory_symlink(root_ / "outside", c("sub/real"));
  EXPECT_LT(dos_open("D\\X.GIF", 0), 0);
  EXPECT_LT(dos_delete("D\\X.GIF"), 0);
  EXPECT_LT(dos_create("D\\NEW.GIF", 0), 0);
  EXPECT_LT(dos_rename("D\\X.GIF", "D\\Y.GIF"), 0);
  EXPECT_LT(dos_copy_file("D\\X.GIF", "C:\\"), 0);
  write_host(c("in.gif"), "in");
  EXPECT_LT(dos_copy_file("IN.GIF", "C:\\D"), 0);
  EXPECT_EQ(read_host(root_ / "outside/X.GIF"), "outside");
  // Nothing was made in the outside folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(root_ / "outside"), fs::directory_iterator()), 1);
  EXPECT_EQ(read_host(c("sub/real.old/X.GIF")), "inside");
}

// The check made as a file is acted on: the folder as it is opened, walked up
// from the open folder itself.
TEST_F(DosDrive, FoldersAreCheckedWhenActedOn) {
  fs::create_directories(c("sub/deep"));
  fs::create_directories(root_ / "outside");
  fs::create_directory_symlink(root_ / "outside", c("sub/out"));
  for (const auto& [dir, inside] : std::vector<std::pair<fs::path, bool>>{
           {c(), true}, {c("sub/deep"), true}, {c("sub/out"), false}, {root_ / "outside", false},
           {root_, false}, {"/", false}, {c("nothing"), false}}) {
    // Gives a descriptor only when the folder, as opened, lies inside C:.
    const int fd = dosfs::open_dir_in_drive(dir.string(), dosfs::kDriveC);
    EXPECT_EQ(fd >= 0, inside) << dir;
    if (fd >= 0) ::close(fd);
  }
}

// Each host folder has its own volume serial number, whatever its letter.
TEST_F(DosDrive, VolumeSerialsFollowTheFolder) {
  fs::create_directories(root_ / "other");
  // Drives count from 0 here; unmounted letters and A: give serial 0.
  const uint32_t c_serial = dos_volume_serial(2);
  EXPECT_NE(c_serial, 0u);
  EXPECT_EQ(dos_volume_serial(3), 0u);  // D: not mounted
  EXPECT_EQ(dos_volume_serial(0), 0u);
  ASSERT_TRUE(dos_mount('D', c().string()));
  // D: on C:'s folder shares C:'s serial; remounting C: elsewhere changes it.
  EXPECT_EQ(dos_volume_serial(3), c_serial);
  ASSERT_TRUE(dos_mount('C', (root_ / "other").string()));
  EXPECT_NE(dos_volume_serial(2), c_serial);
}

// A copy that fails part way (here: the file size limit stands for a full
// disk) leaves no partial file and an older file of that name untouched.
TEST_F(DosDrive, FailedCopyLeavesNothingBehind) {
  // 300000 bytes against a 100000-byte file limit, so each copy fails part way.
  const std::string big(300000, 'x');
  write_host(c("src/big.gif"), big);
  write_host(c("dst/BIG.GIF"), "older");
  fs::create_directories(c("empty"));
  struct rlimit kept;
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &kept), 0);
  struct rlimit low = kept;
  low.rlim_cur = 100000;
  void (*kept_signal)(int) = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &low), 0);
  const int to_dst = dos_copy_file("C:\\SRC\\BIG.GIF", "C:\\DST");
  const int to_empty = dos_copy_file("C:\\SRC\\BIG.GIF", "C:\\EMPTY");
  ::setrlimit(RLIMIT_FSIZE, &kept);
  std::signal(SIGXFSZ, kept_signal);
  EXPECT_EQ(to_dst, -kErrDiskFull);
  EXPECT_EQ(to_empty, -kErrDiskFull);
  EXPECT_EQ(read_host(c("dst/BIG.GIF")), "older");
  EXPECT_TRUE(fs::is_empty(c("empty")));
  EXPECT_EQ(read_host(c("src/big.gif")), big);
  // A single entry in DST: no partial or spare file remains.
  EXPECT_EQ(std::distance(fs::directory_iterator(c("dst")), fs::directory_iterator()), 1);
}

// Searches see files made on the host between them, and the names of a
// folder made since the last search.
TEST_F(DosDrive, SearchesSeeHostChanges) {
  write_host(c("one.gif"), "1");
  // Each search rereads the folder, so host additions and removals show up.
  EXPECT_EQ(find_all("*.GIF", 0), std::vector<std::string>{"ONE.GIF"});
  write_host(c("two.gif"), "2");
  EXPECT_EQ(find_all("*.GIF", 0), (std::vector<std::string>{"ONE.GIF", "TWO.GIF"}));
  fs::remove(c("one.gif"));
  EXPECT_EQ(find_all("*.GIF", 0), std::vector<std::string>{"TWO.GIF"});
  write_host(c("sub/three.gif"), "3");
  EXPECT_EQ(read_dos("C:\\SUB\\THREE.GIF"), "3");
  fs::rename(c("sub"), c("moved"));
  EXPECT_EQ(read_dos("C:\\MOVED\\THREE.GIF"), "3");
  // After the host rename, the old folder name no longer reaches the file.
  EXPECT_NE(read_dos("C:\\SUB\\THREE.GIF"), "3");
}

// ---- The memory arena -------------------------------------------------------

class DosArena : public ::testing::Test {
 protected:
  void SetUp() override { machine_init(MachineConfig{}); }
};

TEST_F(DosArena, LargestAfterResetIsTheArenaLessOneControlBlock) {
  for (uint32_t kb : {450u, 300u, 16u}) {
    dos_mem_reset(kb);
    // kb kilobytes is kb * 64 paragraphs, one taken by the first control block: 450 KB gives
    // 28799.
    EXPECT_EQ(dos_mem_largest(), kb * 64 - 1) << kb;
  }
  dos_mem_reset(100000);  // no more than conventional memory above DOS itself
  // Capped: 0xA000 - 0x100 paragraphs less one control block is 40703.
  EXPECT_EQ(dos_mem_largest(), 0xA000 - 0x100 - 1);
  MachineConfig cfg;
  cfg.dos_free_kb = 200;
  // machine_init applies dos_free_kb: 200 KB gives 12799.
  machine_init(cfg);
  EXPECT_EQ(dos_mem_largest(), 200 * 64 - 1);
}

TEST_F(DosArena, BlocksAreRealMemoryBelowA000) {
  dos_mem_reset(450);
  int32_t a = dos_mem_alloc(0x100);
  int32_t b = dos_mem_alloc(0x100);
  ASSERT_GT(a, 0);
  ASSERT_GT(b, 0);
  // The arena ends at 0xA000, so 450 KB starts at 40960 - 28800 = 12160; data follows at 12161.
  EXPECT_EQ(a, 0xA000 - 450 * 64 + 1);  // the data follows the first control block
  // Each block takes its size plus one control paragraph, 0x101.
  EXPECT_EQ(b, a + 0x100 + 1);
  far_fill(uint16_t(a), 0, 0x5A, 0x1000);
  EXPECT_EQ(ram()[uint32_t(a) * 16 + 0xFFF], 0x5A);
  // Segment times 16 is the byte address; b's control block keeps 'M' and size 0x0100, low byte
  // first at bytes 3 and 4.
  EXPECT_EQ(ram()[uint32_t(b - 1) * 16], 'M');  // b's control block is intact
  EXPECT_EQ(ram()[uint32_t(b - 1) * 16 + 3], 0x00);
  EXPECT_EQ(ram()[uint32_t(b - 1) * 16 + 4], 0x01);
  // 28799 - 2 * 257 = 28285.
  EXPECT_EQ(dos_mem_largest(), 450 * 64 - 1 - 2 * 0x101);
}

TEST_F(DosArena, FreeCoalescesNeighbours) {
  dos_mem_reset(100);
  const uint16_t total = 100 * 64 - 1;
  int32_t a = dos_mem_alloc(100), b = dos_mem_alloc(200), c = dos_mem_alloc(300);
  ASSERT_GT(c, 0);
  EXPECT_EQ(dos_mem_free(uint16_t(b)), 0);
  // The tail, 6399 - 3 - 600 = 5796, stays larger than b's 200-paragraph hole.
  EXPECT_EQ(dos_mem_largest(), total - 3 * 1 - 600);  // the tail is still the largest
  // First fit takes the lowest block big enough, b's hole.
  EXPECT_EQ(dos_mem_alloc(150), b);                   // first fit reuses the hole
  EXPECT_EQ(dos_mem_free(uint16_t(b)), 0);
  EXPECT_EQ(dos_mem_free(uint16_t(a)), 0);
  // Freed a and b join into 100 + 1 + 200 = 301 paragraphs, exactly this request.
  int32_t d = dos_mem_alloc(301);  // fits only in a+b joined
  EXPECT_EQ(d, a);
  EXPECT_EQ(dos_mem_free(uint16_t(d)), 0);
  EXPECT_EQ(dos_mem_free(uint16_t(c)), 0);
  EXPECT_EQ(dos_mem_largest(), total);
}

TEST_F(DosArena, BadFreeAndExhaustion) {
  dos_mem_reset(64);
  const uint16_t total = 64 * 64 - 1;
  int32_t a = dos_mem_alloc(10);
  // Only a block's own segment frees it.
  EXPECT_EQ(dos_mem_free(uint16_t(a + 1)), -kErrBadBlock);
  EXPECT_EQ(dos_mem_free(0x1234), -kErrBadBlock);
  EXPECT_EQ(dos_mem_free(uint16_t(a)), 0);
  EXPECT_EQ(dos_mem_free(uint16_t(a)), -kErrBadBlock);  // already free
  // 64 KB leaves 4095 free paragraphs; 4096 fails, 4095 succeeds and leaves 0.
  EXPECT_EQ(dos_mem_alloc(total + 1), -kErrNoMemory);
  int32_t all = dos_mem_alloc(total);
  ASSERT_GT(all, 0);
  EXPECT_EQ(dos_mem_largest(), 0);
  EXPECT_EQ(dos_mem_alloc(1), -kErrNoMemory);
  EXPECT_EQ(dos_mem_free(uint16_t(all)), 0);
  // A zero-size block still takes a control paragraph, leaving 4094, and the next block's data
  // starts at zero + 1.
  int32_t zero = dos_mem_alloc(0);
  ASSERT_GT(zero, 0);
  EXPECT_EQ(dos_mem_largest(), total - 1);
  EXPECT_EQ(dos_mem_alloc(0), zero + 1);
}

}  // namespace
