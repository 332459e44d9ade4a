/*
 * Tests command-line parsing on a fresh drive C:. Whether a name matches a file there decides what
 * parse_options returns. Per the tables, it returns 0 for the menu, 1 for a single file, 2 for a
 * slide file and -1 where no picdata is found. It also fills filespec, spec_dir and spec_name. The
 * mode-lock, flag, margin and save options, the 48-character limit and split_spec are checked on
 * their own.
 */
#include <cstring>
#include <vector>

#include "core/entry.h"
#include "fixture.h"
#include "state/options.h"

namespace {

struct ParseCase {
  const char* what;
  std::vector<const char*> args;  // after the program name, already upper case
  int16_t run_mode;
  const char* filespec;
  const char* spec_dir;
  const char* spec_name;
};

class ParseOptionsTest : public ProgramTest,
                         public ::testing::WithParamInterface<ParseCase> {};

// parse_options takes char**, so each argument is copied into a writable buffer. The storage is
// static so the pointers outlive the copy loop, and it is cleared on each call. The prepended
// program path makes program_dir Z:\.
int16_t parse(std::vector<const char*> args) {
  static std::vector<std::vector<char>> storage;
  storage.clear();
  std::vector<char*> argv;
  args.insert(args.begin(), "Z:\\DORNEX.EXE");
  for (const char* a : args) storage.emplace_back(a, a + std::strlen(a) + 1);
  for (auto& s : storage) argv.push_back(s.data());
  return parse_options(int(argv.size()), argv.data());
}

// These files let PIC resolve to PIC.GIF and make PICS a directory holding ONE.GIF.
TEST_P(ParseOptionsTest, ChoosesRunModeAndFilespec) {
  const ParseCase& c = GetParam();
  touch("PIC.GIF");
  touch("FOO.GIF");
  touch("A.GIF");
  touch("B.GIF");
  std::filesystem::create_directories(dir / "PICS");
  touch("PICS/ONE.GIF");
  EXPECT_EQ(parse(c.args), c.run_mode) << c.what;
  EXPECT_STREQ(state.filespec, c.filespec) << c.what;
  EXPECT_STREQ(state.spec_dir, c.spec_dir) << c.what;
  EXPECT_STREQ(state.spec_name, c.spec_name) << c.what;
  EXPECT_STREQ(state.program_dir, "Z:\\");
}

// Exactly 48 characters, the longest filespec the tests accept.
const char* const k48 = "C:\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\ABCDE.GIF";

// An existing name gives mode 1. A wildcard, a directory or a missing name gives the menu with
// that pattern. /C and /L give -1 here, and /@ gives 2 and takes its name as the filespec.
INSTANTIATE_TEST_SUITE_P(
    Table, ParseOptionsTest,
    ::testing::Values(
        ParseCase{"no arguments: menu of the current directory", {}, 0, "*.*", "C:\\", "*.*"},
        ParseCase{"PIC finds PIC.GIF", {"PIC"}, 1, "PIC.GIF", "C:", "PIC"},
        ParseCase{"full name", {"PIC.GIF"}, 1, "PIC.GIF", "C:", "PIC.GIF"},
        ParseCase{"a directory name lists it", {"PICS"}, 0, "C:PICS\\*.*", "C:PICS\\", "*.*"},
        ParseCase{"a single star", {"*"}, 0, "C:*.*", "C:", "*.*"},
        ParseCase{"a wildcard is the menu", {"*.GIF"}, 0, "C:*.GIF", "C:", "*.GIF"},
        ParseCase{"a wildcard inside the name", {"P*.GIF"}, 0, "P*.GIF", "C:", "P*.GIF"},
        ParseCase{"drive and name: the root", {"C:FOO.GIF"}, 1, "C:\\FOO.GIF", "C:\\", "FOO.GIF"},
        ParseCase{"a path", {"PICS\\ONE.GIF"}, 1, "PICS\\ONE.GIF", "C:PICS\\", "ONE.GIF"},
        ParseCase{"no such file: menu with that pattern", {"NONE.GIF"}, 0, "C:NONE.GIF", "C:",
                  "NONE.GIF"},
        ParseCase{"the last file argument wins", {"A.GIF", "B.GIF"}, 1, "B.GIF", "C:", "B.GIF"},
        ParseCase{"/R with a wildcard is a single file", {"*.GIF", "/R"}, 1, "C:*.GIF", "C:",
                  "*.GIF"},
        ParseCase{"/C stops reading (no picdata)", {"/C", "PIC.GIF"}, -1, "*.*", "", "*.*"},
        ParseCase{"/L without picdata", {"PIC.GIF", "/L"}, -1, "PIC.GIF", "C:", "PIC.GIF"},
        ParseCase{"/@ names the slide file", {"/@SHOW.SLD"}, 2, "SHOW.SLD", "C:\\", "*.*"},
        ParseCase{"48 characters are accepted", {k48}, 0, k48, "C:\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\",
                  "ABCDE.GIF"}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST_F(ProgramTest, FortyNineCharactersAreRefused) {
  ASSERT_EQ(std::strlen(k48), 48u);
  const char* const k49 = "C:\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\ABCDEF.GIF";
  ASSERT_EQ(std::strlen(k49), 49u);
  // One character more ends the process with exit code 255. EXPECT_EXIT runs it apart, so this
  // test still finishes.
  EXPECT_EXIT(parse({k49}), ::testing::ExitedWithCode(255), "");
}

struct ModeLockCase {
  const char* arg;
  int16_t lock, use_256, lock_class, index256, index16;
};

class ModeLockTest : public ProgramTest, public ::testing::WithParamInterface<ModeLockCase> {};

TEST_P(ModeLockTest, SetsLockAndIndices) {
  const ModeLockCase& c = GetParam();
  parse({c.arg});
  EXPECT_EQ(state.opt_mode_lock, c.lock) << c.arg;
  EXPECT_EQ(state.use_256, c.use_256) << c.arg;
  EXPECT_EQ(state.mode_lock_class, c.lock_class) << c.arg;
  EXPECT_EQ(state.mode256_index, c.index256) << c.arg;
  EXPECT_EQ(state.mode16_index, c.index16) << c.arg;
}

// Per the table, /Mn sets mode256_index to n - 1. /M12 alone sets use_256 0, lock_class 0 and
// mode16_index 1. Classes run 1 for /M1 and /M10, 2 for /M21, and 4 for /M45 and /M50.
INSTANTIATE_TEST_SUITE_P(Table, ModeLockTest,
                         ::testing::Values(ModeLockCase{"/M1", 1, 1, 1, 0, 0},
                                           ModeLockCase{"/M10", 1, 1, 1, 9, 0},
                                           ModeLockCase{"/M12", 1, 0, 0, 11, 1},
                                           ModeLockCase{"/M21", 1, 1, 2, 20, 0},
                                           ModeLockCase{"/M45", 1, 1, 4, 44, 0},
                                           ModeLockCase{"/M50", 1, 1, 4, 49, 0},
                                           // outside 1..50: the option is left out
                                           ModeLockCase{"/M", 0, 0, 0, 0, 0},
                                           ModeLockCase{"/M0", 0, 0, 0, 0, 0},
                                           ModeLockCase{"/M51", 0, 0, 0, 0, 0},
                                           ModeLockCase{"/MX", 0, 0, 0, 0, 0}));

TEST_F(ProgramTest, FlagOptionsCountAndMarginsParse) {
  // /B twice counts to 2. /Y7Q takes the digits 7 and ignores the trailing Q. /Q and /~ are
  // parsed, but nothing is checked for them.
  parse({"/A", "/B", "/D", "/E", "/H", "/P", "/W", "/Z", "/X15", "/Y7Q", "/B", "/Q", "/~"});
  EXPECT_EQ(state.opt_auto_mode, 1);
  EXPECT_EQ(state.opt_beep, 2);  // counters: any nonzero value is on
  EXPECT_EQ(state.opt_default_dir, 1);
  EXPECT_EQ(state.opt_ega, 1);
  EXPECT_EQ(state.opt_hidden, 1);
  EXPECT_EQ(state.opt_no_bg_swap, 1);
  EXPECT_EQ(state.opt_wait_multi, 1);
  EXPECT_EQ(state.opt_no_name, 1);
  EXPECT_EQ(state.opt_x_margin, 1);
  EXPECT_EQ(state.margin_x, 15);
  EXPECT_EQ(state.opt_y_margin, 1);
  EXPECT_EQ(state.margin_y, 7);
}

TEST_F(ProgramTest, SaveOptionTakesTheNextArgument) {
  EXPECT_EQ(parse({"/S", "OUT.PCX"}), -1);  // no picdata: the resume result
  EXPECT_EQ(state.opt_save_pcx, 1);
  EXPECT_STREQ(state.save_pcx_name, "OUT.PCX");
  // The scratch buffer is set again after the reset, as SetUp does.
  reset_program_state();
  static uint8_t scratch[kScratchSize];
  state.scratch_buffer = scratch;
  EXPECT_EQ(parse({"/S"}), 0);  // no name to take: left out
  EXPECT_EQ(state.opt_save_pcx, 0);
}

struct SplitCase {
  const char* path;
  const char* dir;
  const char* name;
  const char* filespec;
};

// split_spec returns its dir argument and rejoins dir and name into filespec. A drive alone gains
// the root backslash, and a missing name becomes *.*.
TEST(SplitSpec, Table) {
  const SplitCase cases[] = {
      {"C:\\PICS\\A.GIF", "C:\\PICS\\", "A.GIF", "C:\\PICS\\A.GIF"},
      {"C:A.GIF", "C:\\", "A.GIF", "C:\\A.GIF"},
      {"C:", "C:\\", "*.*", "C:\\*.*"},
      {"PICS\\", "PICS\\", "*.*", "PICS\\*.*"},
      {"A.GIF", "", "A.GIF", "A.GIF"},
      {"", "", "*.*", "*.*"},
      {"\\X\\Y\\Z", "\\X\\Y\\", "Z", "\\X\\Y\\Z"},
  };
  for (const SplitCase& c : cases) {
    char dir[kPathBuf];
    EXPECT_EQ(split_spec(c.path, dir), dir);
    EXPECT_STREQ(dir, c.dir) << c.path;
    EXPECT_STREQ(state.spec_name, c.name) << c.path;
    EXPECT_STREQ(state.filespec, c.filespec) << c.path;
  }
}

}  // namespace
