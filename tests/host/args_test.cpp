#include "host/args.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "machine/dos.h"
#include "machine/machine.h"

namespace host {
namespace {
namespace fs = std::filesystem;

// A host tree: T/cwd (C:, the current directory) with pics/a.gif, and two
// directories outside it, T/out (y.gif, sub/) and T/other.
class ArgsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/dornel_args_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root_ = fs::canonical(tmpl);
    fs::create_directories(root_ / "cwd/pics");
    fs::create_directories(root_ / "out/sub");
    fs::create_directories(root_ / "other");
    std::ofstream(root_ / "cwd/pics/a.gif") << "GIF89a";
    std::ofstream(root_ / "out/y.gif") << "GIF89a";
    saved_cwd_ = fs::current_path();
    fs::current_path(root_ / "cwd");
    const char* home = std::getenv("HOME");
    saved_home_ = home ? home : "";
    setenv("HOME", root_.c_str(), 1);
    mach::machine_init(mach::MachineConfig{});
    ASSERT_TRUE(mach::dos_mount('C', (root_ / "cwd").string()));
  }
  void TearDown() override {
    fs::current_path(saved_cwd_);
    setenv("HOME", saved_home_.c_str(), 1);
    fs::remove_all(root_);
  }

  fs::path root_, saved_cwd_;
  std::string saved_home_;
};

TEST_F(ArgsTest, WhichArgumentsAreHostPaths) {
  struct Case {
    std::string arg;
    bool host;
  } cases[] = {
      {"SUNSET.GIF", false},
      {"/R", false},
      {"/M12", false},
      {"/?", false},
      {"C:FOO.GIF", false},
      {"*", false},
      {"*.GIF", false},
      {"", false},
      {"pics/a.gif", true},
      {"no/such/dir.gif", true},  // relative with '/': always a host path
      {"~", true},
      {"~/out", true},
      {"/R/C", false},  // no such host directory: DOS options
      {"/tmp", false},  // one component: the option /T...
      {(root_ / "out/y.gif").string(), true},
      {(root_ / "out/new.gif").string(), true},  // to be created in an existing directory
      {(root_ / "nothere/new.gif").string(), false},
      {(root_ / "out/").string(), true},
  };
  for (const Case& c : cases) EXPECT_EQ(is_host_path_arg(c.arg), c.host) << c.arg;
}

TEST_F(ArgsTest, PathsInsideTheCurrentDriveBecomeDosPaths) {
  struct Case {
    std::string arg, dos;
  } cases[] = {
      {"pics/a.gif", "C:\\PICS\\A.GIF"},
      {"./pics/a.gif", "C:\\PICS\\A.GIF"},
      {"pics/", "C:\\PICS"},
      {"pics/new.gif", "C:\\PICS\\NEW.GIF"},
      {(root_ / "cwd/pics/a.gif").string(), "C:\\PICS\\A.GIF"},
      {"/R", "/R"},
      {"SUNSET.GIF", "SUNSET.GIF"},
      {"C:FOO.GIF", "C:FOO.GIF"},
      {"pics", "pics"},
      {"nope/x.gif", "nope/x.gif"},  // its directory does not exist: left to the program
      {"/@pics/show.sld", "/@C:\\PICS\\SHOW.SLD"},
      {"/@SHOW.SLD", "/@SHOW.SLD"},
  };
  for (const Case& c : cases) EXPECT_EQ(translate_dos_arg(c.arg), c.dos) << c.arg;
  EXPECT_EQ(mach::dos_mount_dir('D'), "");  // nothing was mounted on the way
}

TEST_F(ArgsTest, AnOutsidePathGetsTheNextFreeLetter) {
  std::string out = (root_ / "out").string();
  EXPECT_EQ(translate_dos_arg(out + "/y.gif"), "D:\\Y.GIF");
  EXPECT_EQ(fs::path(mach::dos_mount_dir('D')), root_ / "out");
  // The same directory again, or below it: the drive is reused.
  EXPECT_EQ(translate_dos_arg(out + "/sub"), "D:\\SUB");
  EXPECT_EQ(translate_dos_arg("~/out/y.gif"), "D:\\Y.GIF");
  // A directory named itself is mounted as the drive's root.
  EXPECT_EQ(translate_dos_arg((root_ / "other").string()), "E:\\");
  EXPECT_EQ(fs::path(mach::dos_mount_dir('E')), root_ / "other");
  // A file to be created outside: its directory is mounted.
  fs::create_directories(root_ / "third");
  EXPECT_EQ(translate_dos_arg((root_ / "third/new.pcx").string()), "F:\\NEW.PCX");
}

// A bare host name that DOS shows under an alias names that file; names DOS
// shows as they are, and patterns, pass unchanged.
TEST_F(ArgsTest, BareHostNamesThatAreNot83NameTheirFiles) {
  std::ofstream(root_ / "cwd/holiday-2024.gif") << "GIF89a";
  std::ofstream(root_ / "cwd/a long name.gif") << "GIF89a";
  std::ofstream(root_ / "cwd/plain.gif") << "GIF89a";
  fs::create_directories(root_ / "cwd/long folder name");
  struct Case {
    std::string arg;
    bool host;
  } cases[] = {
      {"holiday-2024.gif", true}, {"a long name.gif", true}, {"long folder name", true},
      {"plain.gif", false},       {"pics", false},           {"holiday-2025.gif", false},
      {"*.gif", false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_host_path_arg(c.arg), c.host) << c.arg;
  const std::string dos = translate_dos_arg("holiday-2024.gif");
  EXPECT_EQ(dos.rfind("C:\\HO", 0), 0u) << dos;
  EXPECT_EQ(fs::path(mach::dos_host_path(dos)), root_ / "cwd/holiday-2024.gif");
  EXPECT_EQ(fs::path(mach::dos_host_path(translate_dos_arg("a long name.gif"))), root_ / "cwd/a long name.gif");
  EXPECT_EQ(mach::dos_mount_dir('D'), "");
}

// A link to a file is named in its own folder, never its target's: the
// target's folder is not mounted, and a link that leads out of the drive it
// is in reads as missing there.
TEST_F(ArgsTest, ALinkedFileMountsTheLinksFolder) {
  fs::create_directories(root_ / "links");
  fs::create_symlink(root_ / "out/y.gif", root_ / "links/LINK.GIF");
  fs::create_symlink("/dev/zero", root_ / "links/zero.gif");
  EXPECT_EQ(translate_dos_arg((root_ / "links/LINK.GIF").string()), "D:\\LINK.GIF");
  EXPECT_EQ(fs::path(mach::dos_mount_dir('D')), root_ / "links");
  EXPECT_EQ(mach::dos_host_path("D:\\LINK.GIF"), (root_ / "links/LINK.GIF").string());  // as missing
  EXPECT_EQ(translate_dos_arg((root_ / "links/zero.gif").string()), "D:\\ZERO.GIF");
  EXPECT_EQ(mach::dos_mount_dir('E'), "");  // neither out/ nor /dev
}

// A file deep inside C: gets a drive of its own rather than a DOS path longer
// than the program takes.
TEST_F(ArgsTest, ADeepPathIsMountedRatherThanTooLong) {
  const std::string deep = "level-one/level-two/level-three/level-four/level-five";
  fs::create_directories(root_ / "cwd" / deep);
  std::ofstream(root_ / "cwd" / deep / "deep picture.gif") << "GIF89a";
  const std::string dos = translate_dos_arg(deep + "/deep picture.gif");
  EXPECT_LE(dos.size(), 48u) << dos;
  EXPECT_EQ(dos.rfind("D:\\DE", 0), 0u) << dos;
  EXPECT_EQ(fs::path(mach::dos_mount_dir('D')), root_ / "cwd" / deep);
  // A shallow one stays on C:.
  EXPECT_EQ(translate_dos_arg("pics/a.gif"), "C:\\PICS\\A.GIF");
}

TEST_F(ArgsTest, ManyArgumentsKeepTheirOrder) {
  std::vector<std::string> in = {"/S", "pics/out.pcx", "/R", "pics/a.gif"};
  EXPECT_EQ(translate_dos_args(in),
            (std::vector<std::string>{"/S", "C:\\PICS\\OUT.PCX", "/R", "C:\\PICS\\A.GIF"}));
}

}  // namespace
}  // namespace host
