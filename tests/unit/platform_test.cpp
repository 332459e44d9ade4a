/*
 * Exercises the platform layer through the ProgramTest fixture: memory and DOS blocks, drive
 * probes, files, the text screen and keyboard line input, and the message and file-type tables.
 * Each test sets the shared state or work_buffers, calls one routine and reads the result back
 * from video memory, the text dump, the cursor or the heap counters.
 */
#include <cstring>
#include <string>

#include "state/results.h"
#include "fixture.h"
#include "machine/keyboard.h"
#include "machine/video.h"

namespace {

// Skips past row newlines from the start of the dump, then takes the text up to the next one; row
// 3, for example, begins after the third '\n'.
std::string text_row(int row) {
  const std::string dump = mach::video_text_dump();
  size_t start = 0;
  for (int i = 0; i < row; ++i) start = dump.find('\n', start) + 1;
  return dump.substr(start, dump.find('\n', start) - start);
}

// The heap blocks total 1000 + 16500 + 4000 = 21500 bytes, hence the check for more than 21000
// below the budget; the DOS blocks and the open file are the other handles the release must clear.
TEST_F(ProgramTest, ReleaseResourcesTwiceReleasesNothingTheSecondTime) {
  work_buffers.decode = static_cast<uint8_t*>(allocate(1000));
  work_buffers.lzw = static_cast<uint8_t*>(allocate(16500));
  work_buffers.aux = static_cast<uint8_t*>(allocate(4000));
  work_buffers.file_list_seg = dos_alloc(100);
  work_buffers.saved_rect_seg = dos_alloc(10);
  state.video_segment = dos_alloc(200);
  touch("PIC.GIF");
  work_buffers.picture_file = open_file("PIC.GIF", 0);
  ASSERT_NE(work_buffers.picture_file, 0);
  const uint16_t largest_before = dos_largest_free();
  EXPECT_LT(heap_free(), kHeapBudget - 21000);

  release_resources(0xFF);
  EXPECT_EQ(heap_free(), kHeapBudget);
  EXPECT_EQ(work_buffers.decode, nullptr);
  EXPECT_EQ(work_buffers.file_list_seg, 0);
  EXPECT_EQ(work_buffers.picture_file, 0);
  EXPECT_EQ(state.video_segment, 0);
  EXPECT_EQ(work_buffers.saved_rect_seg, 0);
  const uint16_t largest_after = dos_largest_free();
  // The largest free DOS block has to grow, which shows the blocks were handed back and not just
  // forgotten.
  EXPECT_GT(largest_after, largest_before);

  release_resources(0xFF);  // every handle is none now: nothing happens
  EXPECT_EQ(heap_free(), kHeapBudget);
  EXPECT_EQ(dos_largest_free(), largest_after);
}

TEST_F(ProgramTest, ReleaseKeepsTheDisplayWindow) {
  state.video_segment = kVideoWindow;
  release_resources(kReleasePreload);
  EXPECT_EQ(state.video_segment, 0);  // the handle is cleared, A000 is not freed
  // The -1 shows that kVideoWindow is no DOS block the release could have handed back.
  EXPECT_EQ(dos_free(kVideoWindow), -1);
}

TEST_F(ProgramTest, HeapKeepsItsBudget) {
  // This leaves 25536 bytes of the budget: 30000 does not fit and 25000 does. release(nullptr)
  // must not disturb the final count.
  void* a = allocate(kHeapBudget - 25536);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(allocate(30000), nullptr);
  void* b = allocate(25000);
  EXPECT_NE(b, nullptr);
  release(a);
  release(b);
  release(nullptr);
  EXPECT_EQ(heap_free(), kHeapBudget);
}

TEST_F(ProgramTest, ProbeDriveAnswers) {
  install_break_handlers();
  put_text_cells(5, 0, 0x07, "unchanged");
  const std::string before = mach::video_text_dump();
  // With the break handlers installed, the answer is 0 for a mounted drive, 1 for one that is not
  // ready and 2 for a letter that does not exist; 1 stands for A:.
  EXPECT_EQ(probe_drive(1), 1);  // A: not ready, no message
  EXPECT_EQ(probe_drive(2), 1);
  EXPECT_EQ(mach::video_text_dump(), before);
  EXPECT_EQ(probe_drive(3), 0);  // C: mounted
  EXPECT_EQ(probe_drive(5), 2);  // E: no such drive
}

TEST_F(ProgramTest, OpenFileModes) {
  // open_file answers 0 when it cannot open, mode 1 creates, and read_file returns the count it
  // read, here 3 of the 8 asked for.
  EXPECT_EQ(open_file("MISSING.GIF", 0), 0);
  const int16_t h = open_file("NEW.PCX", 1);
  ASSERT_NE(h, 0);
  EXPECT_EQ(write_file(h, "abc", 3), 3);
  close_file(h);
  const int16_t r = open_file("new.pcx", 0);  // names are case-blind
  ASSERT_NE(r, 0);
  char buf[8] = {};
  EXPECT_EQ(read_file(r, buf, 8), 3);
  EXPECT_STREQ(buf, "abc");
  close_file(r);
}

TEST_F(ProgramTest, CopyFileIntoDirectory) {
  touch("PIC.GIF", "picture");
  std::filesystem::create_directories(dir / "OUT");
  // A destination ending in a backslash is a directory, and the copy keeps the source's base name
  // inside it.
  EXPECT_EQ(copy_file("C:\\PIC.GIF", "C:\\OUT\\"), 0);
  std::ifstream in(dir / "OUT" / "PIC.GIF");
  std::string s;
  in >> s;
  EXPECT_EQ(s, "picture");
}

TEST_F(ProgramTest, TextScreenAndCursor) {
  // Cells are a character byte and an attribute byte, 160 bytes a row at B800, so row 3, column 10
  // is offset 500. Offset 511 is column 15's attribute, just past Hello, and still holds 0x1E.
  // get_cursor packs row * 256 + column, so (7, 33) gives 1825.
  clear_text_screen(0x1E);
  EXPECT_EQ(get_cursor(), 0);
  put_text_cells(3, 10, 0x4F, "Hello");
  EXPECT_EQ(mach::far_read8(0xB800, 3 * 160 + 20), 'H');
  EXPECT_EQ(mach::far_read8(0xB800, 3 * 160 + 21), 0x4F);
  EXPECT_EQ(mach::far_read8(0xB800, 3 * 160 + 31), 0x1E);
  EXPECT_EQ(text_row(3).substr(10, 5), "Hello");
  set_cursor(7, 33);
  EXPECT_EQ(get_cursor(), 7 * 256 + 33);
  set_cursor_visible(false);
  EXPECT_TRUE(mach::video_cursor().start & 0x20);
  const uint8_t end = mach::video_cursor().end;
  set_cursor_visible(true);
  EXPECT_FALSE(mach::video_cursor().start & 0x20);
  EXPECT_EQ(mach::video_cursor().end, end);  // the scan lines are kept
}

TEST_F(ProgramTest, ReadLineEditsAndEchoes) {
  // Low bytes give a, b, backspace, c, a key with no character, then Enter. The typed text is
  // appended to the buffer's "C:\", and only the typed part is echoed at the cursor. A second line
  // ended by Escape (low byte 0x1B) returns 27.
  for (uint16_t k : {0x1E61, 0x3062, 0x0E08, 0x2E63, 0x4800, 0x1C0D}) mach::kbd_push(k);
  char buffer[20] = "C:\\";
  set_cursor(4, 0);
  EXPECT_EQ(read_line(buffer, 0x07, 12), 0);
  EXPECT_STREQ(buffer, "C:\\ac");
  EXPECT_EQ(text_row(4).substr(0, 3), "ac ");
  for (uint16_t k : {0x1E61, 0x011B}) mach::kbd_push(k);
  EXPECT_EQ(read_line(buffer, 0x07, 12), 27);
}

TEST_F(ProgramTest, ReadLineStopsStoringAtTheLimit) {
  for (uint16_t k : {0x1E61, 0x3062, 0x2E63, 0x1C0D}) mach::kbd_push(k);
  char buffer[20] = "";
  // Past the limit of 2, 'c' is not stored, but Enter still ends the line with 0.
  EXPECT_EQ(read_line(buffer, 0x07, 2), 0);
  EXPECT_STREQ(buffer, "ab");
}

TEST(ResultMessage, Table) {
  struct Case {
    int16_t code;
    int16_t file_type;
    const char* message;
  } cases[] = {
      {-1, 0, "Can't open PIC.GIF"},
      {-3, 0, "File error in PIC.GIF"},
      {-4, 0, "Can't open output file, disk may be full"},
      {-5, 0, "Not enough memory"},
      {-6, 0, "Image and screen sizes conflict in PIC.GIF"},
      {-7, 0, "This mode not supported."},
      {-8, 0, "8514A interface not present."},
      {-9, kGif, "Bad code in PIC.GIF"},
      {-12, kPcx, ""},
      {0, 0, ""},
      {27, 0, ""},
  };
  // The messages depend on state.file_type: -9 reads as a bad code for a GIF, and -12 for a PCX
  // gives no text, as do 0 and 27.
  for (const Case& c : cases) {
    state.file_type = c.file_type;
    char out[128];
    result_message(c.code, "PIC.GIF", out, sizeof out);
    EXPECT_STREQ(out, c.message) << c.code;
  }
  set_file_type("X.PCX");
  char out[128];
  result_message(-2, "X.PCX", out, sizeof out);
  EXPECT_STREQ(out, "X.PCX is not a valid PCX file");
}

TEST(FileTypes, ExtensionsByTheirFirstTwoCharacters) {
  struct Case {
    const char* name;
    int16_t type;
  } cases[] = {{"A.GIF", kGif}, {"A.GIX", kGif}, {"A.FRA", kGif}, {"A.IFF", kLbm},
               {"A.LBM", kLbm}, {"A.SCI", kScx}, {"A.TIF", kTif}, {"A.BMP", kBmp},
               {"A.TGA", kTga}, {"A.PCX", kPcx}, {"A.CUT", kCut}, {"A.MAC", kMac}};
  for (const Case& c : cases) {
    // An unknown extension leaves file_type as it was, so each case resets it first. The checks
    // below show find_extension rejects a four-letter tail and ignores a dot in the directory.
    state.file_type = -1;
    set_file_type(c.name);
    EXPECT_EQ(state.file_type, c.type) << c.name;
  }
  state.file_type = kPcx;
  set_file_type("A.XYZ");  // unknown: unchanged
  EXPECT_EQ(state.file_type, kPcx);
  EXPECT_EQ(find_extension("A.TIFF"), nullptr);
  EXPECT_EQ(find_extension("NOEXT"), nullptr);
  EXPECT_STREQ(find_extension("DIR.X\\A.GIF"), "GIF");
  EXPECT_STREQ(base_name("C:\\PICS\\A.GIF"), "A.GIF");
  EXPECT_STREQ(base_name("A.GIF"), "A.GIF");
}

}  // namespace
