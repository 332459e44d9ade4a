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

TEST_F(ArgsTest, ManyArgumentsKeepTheirOrder) {
  std::vector<std::string> in = {"/S", "pics/out.pcx", "/R", "pics/a.gif"};
  EXPECT_EQ(translate_dos_args(in),
            (std::vector<std::string>{"/S", "C:\\PICS\\OUT.PCX", "/R", "C:\\PICS\\A.GIF"}));
}

}  // namespace
}  // namespace host
