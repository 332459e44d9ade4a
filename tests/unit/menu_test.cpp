/*
 * Tests the menu side of the program: formatting one directory entry into a fixed-width line,
 * building the sorted file list from a pattern on the temporary drive C:, checking and walking
 * cached directory-tree records, scanning a host directory into those records, and moving the menu
 * cursor across pages. The file-list and cursor fixtures take the scratch buffer from the
 * program's heap and give it back after the program's own resources. The tree-record checks need
 * no machine. They build records with rec, where a child sits one depth below its parent and
 * follows it in the table.
 */
#include <cstring>
#include <string>
#include <vector>

#include "fixture.h"
#include "menu/file_list.h"
#include "menu/menu_cursor.h"
#include "menu/menu_screen.h"
#include "menu/tree.h"

namespace {

struct EntryCase {
  const char* name;
  uint32_t size;
  const char* text;
};

// Sizes are divided by 1000, rounding half up, so 499 gives 0K and 500 gives 1K. From 99999500 the
// rounded count would need six digits, so the line switches to millions, also rounded: 99999500
// gives 100M and 4294967295 gives 4295M.
TEST(FormatEntry, SizesInThousandsRightAligned) {
  const EntryCase cases[] = {
      {"A.GIF", 0, "A.GIF           0K"},
      {"A.GIF", 499, "A.GIF           0K"},
      {"A.GIF", 500, "A.GIF           1K"},
      {"A.GIF", 1499499, "A.GIF        1499K"},
      {"A.GIF", 1499500, "A.GIF        1500K"},
      {"ABCDEFGH.GIF", 9999499, "ABCDEFGH.GIF 9999K"},
      // 10,000 units and more start over the name's last filling space.
      {"ABCDEFGH.GIF", 10000000, "ABCDEFGH.GIF10000K"},
      {"X", 99999499, "X           99999K"},
      // 100,000 units and more are shown in millions of bytes, rounded.
      {"X", 99999500, "X             100M"},
      {"ABCDEFGH.GIF", 123456789, "ABCDEFGH.GIF  123M"},
      {"X", 2147483647, "X            2147M"},
      {"ABCDEFGH.GIF", 4294967295u, "ABCDEFGH.GIF 4295M"},
  };
  for (const EntryCase& c : cases) {
    char out[kEntrySize];
    format_entry(out, c.name, c.size);
    EXPECT_STREQ(out, c.text) << c.name << " " << c.size;
    // Every case must come out exactly 18 characters long, whatever the name length or unit, so
    // the name and size columns line up.
    EXPECT_EQ(std::strlen(out), 18u);
  }
}

// The list and the menu release and allocate the scratch buffer in the
// program's heap.
class MenuHeapTest : public ProgramTest {
 protected:
  // Swaps the fixture's static array for a block from allocate, so the list and the menu can
  // release and allocate the scratch buffer in the same heap.
  void SetUp() override {
    ProgramTest::SetUp();
    state.scratch_buffer = static_cast<uint8_t*>(allocate(kScratchSize));
  }
  void TearDown() override {
    // Gives back what the list and menu took from the heap, then the scratch block itself. The
    // pointer is cleared so no later step sees the released block.
    release_resources(0xFF);
    release(state.scratch_buffer);
    state.scratch_buffer = nullptr;
    ProgramTest::TearDown();
  }
};

class FileListTest : public MenuHeapTest {
 protected:
  // Reads the names back in list order through entry_file_name. Thirteen bytes hold an 8.3 name
  // and its terminator.
  std::vector<std::string> names() {
    std::vector<std::string> out;
    for (int16_t i = 0; i < file_list.file_count; ++i) {
      char n[13];
      entry_file_name(i, n);
      out.push_back(n);
    }
    return out;
  }
};

TEST_F(FileListTest, DefaultExtensionsThenSortedByName) {
  // Only the PCX, GIF, TIF and SCO files are expected back. TXT, EXE and the directory named
  // DIR.GIF stay out of the default list.
  for (const char* n : {"B.TIF", "A.PCX", "C.GIF", "D.TXT", "E.SCO", "AB.GIF", "A.EXE"}) touch(n);
  std::filesystem::create_directories(dir / "DIR.GIF");
  build_file_list("C:\\*.*");
  // Filling spaces sort before the dot: A.PCX before AB.GIF.
  EXPECT_EQ(names(), (std::vector<std::string>{"A.PCX", "AB.GIF", "B.TIF", "C.GIF", "E.SCO"}));
  // last_index is the count minus one, so five entries give 4.
  EXPECT_EQ(file_list.last_index, 4);
  // spec_name is expected to be spec_dir followed by the name of entry 1.
  entry_name(1);
  EXPECT_STREQ(state.spec_name, std::string(state.spec_dir + std::string("AB.GIF")).c_str());
}

TEST_F(FileListTest, NamedPatternAndSingleExtension) {
  for (const char* n : {"PIC.GIF", "PIC.PCX", "PIC.TXT", "OTHER.GIF"}) touch(n);
  build_file_list("C:\\PIC.*");
  EXPECT_EQ(names(), (std::vector<std::string>{"PIC.GIF", "PIC.PCX"}));
  build_file_list("C:\\*.GIF");
  EXPECT_EQ(names(), (std::vector<std::string>{"OTHER.GIF", "PIC.GIF"}));
  build_file_list("C:\\*.XYZ");
  // With nothing found, last_index stays 0 rather than going to -1.
  EXPECT_EQ(file_list.file_count, 0);
  EXPECT_EQ(file_list.last_index, 0);
}

TEST_F(FileListTest, HiddenFilesOnlyWhenAsked) {
  touch("SEEN.GIF");
  // A host name starting with a dot counts as hidden and is listed only once opt_hidden is set.
  touch(".hidden.gif");
  build_file_list("C:\\*.*");
  EXPECT_EQ(file_list.file_count, 1);
  state.opt_hidden = 1;
  build_file_list("C:\\*.*");
  EXPECT_EQ(file_list.file_count, 2);
}

TEST_F(FileListTest, AllExtensionsTogetherStopAt2000) {
  // 2200 empty files in all, 200 more than the list keeps.
  for (int i = 0; i < 1100; ++i) {
    touch("G" + std::to_string(i) + ".GIF", "");
    touch("P" + std::to_string(i) + ".PCX", "");
  }
  build_file_list("C:\\*.*");
  EXPECT_EQ(file_list.file_count, 2000);
  // Every GIF was found first; the PCX files fill the rest.
  int gifs = 0;
  // Counts the names ending in .GIF.
  for (const std::string& n : names()) gifs += n.size() > 4 && n.substr(n.size() - 4) == ".GIF";
  EXPECT_EQ(gifs, 1100);
  EXPECT_NE(state.scratch_buffer, nullptr);
}

// The record starts zeroed, so any name bytes past a short name are nul.
TreeRecord rec(const char* name, int depth) {
  TreeRecord r{};
  std::strncpy(r.name, name, sizeof r.name);
  r.depth = uint8_t(depth);
  return r;
}

TEST(TreeRecords, SoundAndDamagedCaches) {
  struct Case {
    const char* what;
    std::vector<TreeRecord> records;
    bool sound;
  };
  TreeRecord no_nul = rec("X", 1);
  std::memset(no_nul.name, 'A', sizeof no_nul.name);
  std::vector<TreeRecord> deep{rec("C:", 0)};
  for (int d = 1; d < 8; ++d) deep.push_back(rec("ABCDEFGH.XYZ", d));
  // The cases require the root of the given drive as the only depth-0 record and first, each depth
  // at most one above the one before, and no '..', backslash, drive or unterminated name. The path
  // must also stay short enough: seven levels of 12-character names make 3 + 7 × 13 = 94
  // characters.
  const Case cases[] = {
      {"root only", {rec("C:", 0)}, true},
      {"tree", {rec("C:", 0), rec("PICS", 1), rec("GIF", 2), rec("OLD", 3), rec("ZOO", 1)}, true},
      {"empty", {}, false},
      {"another drive", {rec("D:", 0)}, false},
      {"root not first", {rec("PICS", 0)}, false},
      {"depth jumps", {rec("C:", 0), rec("PICS", 2)}, false},
      {"second root", {rec("C:", 0), rec("C:", 0)}, false},
      {"parent name", {rec("C:", 0), rec("..", 1)}, false},
      {"path in a name", {rec("C:", 0), rec("A\\B", 1)}, false},
      {"drive in a name", {rec("C:", 0), rec("D:", 1)}, false},
      {"no terminator", {rec("C:", 0), no_nul}, false},
      {"path too long", deep, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(tree_records_sound(c.records.data(), int(c.records.size()), 'C'), c.sound) << c.what;
  }
  // One record over kTreeRecordLimit fails, while the same records cut to the limit pass, so the
  // count alone decides.
  std::vector<TreeRecord> many(kTreeRecordLimit + 1, rec("X", 1));
  many[0] = rec("C:", 0);
  EXPECT_FALSE(tree_records_sound(many.data(), int(many.size()), 'C'));
  EXPECT_TRUE(tree_records_sound(many.data(), kTreeRecordLimit, 'C'));
}

// A record's parent is the nearest earlier record one depth up. For index 5 (NAME, depth 2), the
// walk passes OLD and GIF and stops at PICS, giving C:\PICS\NAME\.
TEST(TreeRecords, PathOfRecordFollowsTheParents) {
  const TreeRecord r[] = {rec("C:", 0), rec("A", 1), rec("PICS", 1), rec("GIF", 2),
                          rec("OLD", 3), rec("NAME", 2), rec("Z", 1)};
  struct {
    int16_t index;
    const char* path;
  } cases[] = {{0, "C:\\"}, {1, "C:\\A\\"}, {3, "C:\\PICS\\GIF\\"}, {4, "C:\\PICS\\GIF\\OLD\\"},
               {5, "C:\\PICS\\NAME\\"}, {6, "C:\\Z\\"}};
  for (const auto& c : cases) {
    path_of_record(r, c.index);
    EXPECT_STREQ(state.spec_dir, c.path) << c.index;
  }
}

class TreeScanTest : public ProgramTest {};

TEST_F(TreeScanTest, NameLimitsAndSortedDepthFirst) {
  // The root gets 310 folders and R1000 gets 60, more than the 300 and 50 the scan is expected to
  // keep.
  for (int i = 0; i < 310; ++i) std::filesystem::create_directories(dir / ("R" + std::to_string(1000 + i)));
  for (int i = 0; i < 60; ++i) std::filesystem::create_directories(dir / "R1000" / ("S" + std::to_string(100 + i)));
  std::vector<TreeRecord> out(kTreeRecordLimit);
  const int16_t n = scan_directory("", "C:", out.data(), kTreeRecordLimit, 0);
  // The root keeps 300 names, R1000 50 of its 60.
  EXPECT_EQ(n, 1 + 300 + 50);
  EXPECT_STREQ(out[0].name, "C:");
  // Depth-first: R1000 is followed by its 50 kept children S100 to S149 in slots 2 to 51, and only
  // then by R1001 at slot 52.
  EXPECT_STREQ(out[1].name, "R1000");
  EXPECT_STREQ(out[2].name, "S100");
  EXPECT_EQ(out[2].depth, 2);
  EXPECT_STREQ(out[51].name, "S149");
  EXPECT_STREQ(out[52].name, "R1001");
  EXPECT_TRUE(tree_records_sound(out.data(), n, 'C'));
}

TEST_F(TreeScanTest, RecordLimitAndDeepChains) {
  std::filesystem::path p = dir;
  // Forty nested folders make a host path far longer than a DOS path, so only the bounds of the
  // kept count are checked.
  for (int d = 0; d < 40; ++d) p /= "LEVEL" + std::to_string(d);
  std::filesystem::create_directories(p);
  std::vector<TreeRecord> out(kTreeRecordLimit);
  const int16_t n = scan_directory("", "C:", out.data(), kTreeRecordLimit, 0);
  // Deep folders stop where DOS paths end; what is kept can be walked.
  EXPECT_GT(n, 5);
  EXPECT_LT(n, 40);
  EXPECT_TRUE(tree_records_sound(out.data(), n, 'C'));
  path_of_record(out.data(), int16_t(n - 1));
  // The deepest kept record must still rebuild to at most 66 characters.
  EXPECT_LE(std::strlen(state.spec_dir), 66u);
  // A buffer of 3 records takes the first 3 and stops.
  EXPECT_EQ(scan_directory("", "C:", out.data(), 3, 0), 3);
}

class CursorTest : public MenuHeapTest {
 protected:
  // F100 to F199 give entries 0 to 99, so last_index is 99.
  void SetUp() override {
    MenuHeapTest::SetUp();
    for (int i = 0; i < 100; ++i) touch("F" + std::to_string(100 + i) + ".GIF");
    build_file_list("C:\\*.*");
    menu = MenuState{};
    menu.menu_attr = 0x1E;
    menu.menu_bg = 0x10;
    menu.last_index = file_list.last_index;
  }
  // Sets cursor and highlight together and derives page_last as first + 79, clamped to last_index:
  // first 20 gives 99.
  void place(int16_t cursor, int16_t first) {
    menu.cursor_index = menu.highlight_index = cursor;
    menu.page_first = first;
    menu.page_last = int16_t(std::min(first + 79, int(menu.last_index)));
  }
};

// Worked case: cursor 30 plus 80 is 110, clamped to 99, and the page moves to end on the last
// entry, showing 20 to 99. Case six: cursor 50 minus 80 is -30, clamped to 0, and the page returns
// to 0 to 79.
TEST_F(CursorTest, PagingRules) {
  struct {
    int16_t cursor, first, delta;
    int16_t want_cursor, want_first, want_last;
  } cases[] = {
      {30, 0, 80, 99, 20, 99},   // PgDn near the end shows 20 to 99
      {79, 0, 1, 80, 20, 99},    // Down off the page moves one column
      {79, 0, 20, 99, 20, 99},   // Right off the page, clamped to the end
      {20, 20, -1, 19, 0, 79},   // Up off the page
      {5, 0, -80, 0, 0, 79},     // PgUp at the top stays
      {99, 20, 1, 99, 20, 99},   // Down on the last entry stays
      {50, 20, -80, 0, 0, 79},
  };
  for (const auto& c : cases) {
    place(c.cursor, c.first);
    move_cursor(c.delta, kFileList);
    EXPECT_EQ(menu.cursor_index, c.want_cursor) << c.cursor << " " << c.delta;
    EXPECT_EQ(menu.highlight_index, c.want_cursor);
    EXPECT_EQ(menu.page_first, c.want_first) << c.cursor << " " << c.delta;
    EXPECT_EQ(menu.page_last, c.want_last) << c.cursor << " " << c.delta;
  }
}

}  // namespace
