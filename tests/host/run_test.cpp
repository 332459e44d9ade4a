// Whole runs of the host around small stand-in programs. Every run ends in
// std::exit, so each one runs in a child process (a death test).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/run.h"
#include "machine/clock.h"
#include "machine/keyboard.h"
#include "machine/machine.h"
#include "machine/video.h"

namespace host {
namespace {
namespace fs = std::filesystem;

void say(const std::string& s) {
  for (char c : s) mach::dos_char_out(static_cast<uint8_t>(c));
}

void put_text(int row, const std::string& s) {
  for (size_t i = 0; i < s.size(); ++i) {
    mach::far_write8(mach::kTextSegment, static_cast<uint16_t>((row * 80 + i) * 2), static_cast<uint8_t>(s[i]));
    mach::far_write8(mach::kTextSegment, static_cast<uint16_t>((row * 80 + i) * 2 + 1), 0x07);
  }
}

// Stand-in programs.
int print_args(int argc, char** argv) {
  for (int i = 0; i < argc; ++i) say(std::string(argv[i]) + "\r\n");
  return 4;
}

int read_keys_forever(int, char**) {
  put_text(0, "WAITING");
  for (;;) {
    uint16_t k = mach::kbd_read();
    char buf[48];
    std::snprintf(buf, sizeof buf, "%04X at %llu\r\n", k, static_cast<unsigned long long>(mach::clock_now_ms()));
    say(buf);
  }
}

void break_clears_screen() {
  put_text(0, "BROKEN ");
  mach::machine_terminate(7);
}

int wait_with_break_handler(int argc, char** argv) {
  mach::break_handler_set(break_clears_screen);
  return read_keys_forever(argc, argv);
}

int write_screen(int, char**) {
  put_text(3, "KEPT ACROSS RUNS");
  return 0;
}

int print_screen_row3(int, char**) {
  std::string row;
  for (int i = 0; i < 16; ++i) row += static_cast<char>(mach::far_read8(mach::kTextSegment, static_cast<uint16_t>((240 + i) * 2)));
  say("[" + row + "]\n");
  return 0;
}

class RunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GTEST_FLAG_SET(death_test_style, "fast");  // the child must share this test's directory
    char tmpl[] = "/tmp/dornel_run_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Runs `entry` under the host with `args` (after the program name); the
  // child's standard output goes to out.txt. Use inside EXPECT_EXIT.
  [[noreturn]] void run(std::vector<std::string> args, ProgramEntry entry) {
    if (!std::freopen((dir_ + "/out.txt").c_str(), "w", stdout)) std::_Exit(99);
    setenv("XDG_DATA_HOME", (dir_ + "/data").c_str(), 1);
    fs::current_path(dir_);
    args.insert(args.begin(), "dornex");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    int code = host_main_with(static_cast<int>(argv.size()), argv.data(), entry);
    std::fflush(stdout);
    std::_Exit(100 + code);  // host_main_with returns only for bad options and --help
  }

  std::string file(const std::string& name) {
    std::ifstream in(dir_ + "/" + name, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }

  std::string dir_;
};

TEST_F(RunTest, TheProgramSeesItsOwnPathAndTranslatedArgumentsAndItsExitCodeIsKept) {
  fs::create_directories(dir_ + "/pics");
  std::ofstream(dir_ + "/pics/a.gif") << "x";
  EXPECT_EXIT(run({"--host=headless", "--state=none", "/R", "pics/a.gif", "B.GIF"}, print_args),
              ::testing::ExitedWithCode(4), "");
  EXPECT_EQ(file("out.txt"), "Z:\\DORNEX.EXE\n/R\nC:\\PICS\\A.GIF\nB.GIF\n");
  EXPECT_TRUE(fs::is_directory(dir_ + "/data/dornel"));  // Z: was made
}

TEST_F(RunTest, ScriptedKeysArriveAtEachWaitAndTheRunEndsWithThreeWhenTheyRunOut) {
  EXPECT_EXIT(run({"--host=headless", "--state=none", "--keys=a{Wait 2}{Esc}", "--text=t.txt", "--shot=s.png"},
                  read_keys_forever),
              ::testing::ExitedWithCode(3), "");
  EXPECT_EQ(file("out.txt"), "1E61 at 0\n011B at 2000\n");
  EXPECT_EQ(file("t.txt").substr(0, 7), "WAITING");
  EXPECT_EQ(file("s.png").substr(1, 3), "PNG");
}

TEST_F(RunTest, CapturesAreTakenBeforeTheBreakHandlerRuns) {
  EXPECT_EXIT(run({"--host=headless", "--state=none", "--keys={Text mid.txt}x", "--text=t.txt"},
                  wait_with_break_handler),
              ::testing::ExitedWithCode(3), "");
  EXPECT_EQ(file("mid.txt").substr(0, 7), "WAITING");
  EXPECT_EQ(file("t.txt").substr(0, 7), "WAITING");  // not the handler's BROKEN
  EXPECT_EQ(file("out.txt"), "2D78 at 0\n");
}

TEST_F(RunTest, AScriptedCtrlBreakEndsTheRunWithTheProgramsCode) {
  EXPECT_EXIT(run({"--host=headless", "--state=none", "--keys={Ctrl+Break}", "--text=t.txt"}, wait_with_break_handler),
              ::testing::ExitedWithCode(7), "");
  EXPECT_EQ(file("t.txt").substr(0, 7), "BROKEN ");
}

TEST_F(RunTest, TheScreenIsKeptBetweenRuns) {
  EXPECT_EXIT(run({"--host=headless", "--state=kept/screen"}, write_screen), ::testing::ExitedWithCode(0), "");
  EXPECT_TRUE(fs::exists(dir_ + "/kept/screen"));
  EXPECT_EXIT(run({"--host=headless", "--state=kept/screen"}, print_screen_row3), ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(file("out.txt"), "[KEPT ACROSS RUNS]\n");
  // --state=none neither loads nor saves.
  EXPECT_EXIT(run({"--host=headless", "--state=none"}, print_screen_row3), ::testing::ExitedWithCode(0), "");
  EXPECT_NE(file("out.txt"), "[KEPT ACROSS RUNS]\n");
}

TEST_F(RunTest, BadOptionsAndHelpReturnWithoutRunningTheProgram) {
  EXPECT_EXIT(run({"--vram=7"}, print_args), ::testing::ExitedWithCode(102), "--vram");
  EXPECT_EXIT(run({"--keys={Nope}"}, print_args), ::testing::ExitedWithCode(102), "position 2");
  EXPECT_EXIT(run({"--help"}, print_args), ::testing::ExitedWithCode(100), "");
  EXPECT_NE(file("out.txt").find("{Wait S}"), std::string::npos);
}

}  // namespace
}  // namespace host
