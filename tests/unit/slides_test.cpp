// Slide file parsing: numbers, delay lines, picture lines and their options,
// the picture directory, end entries and the limits.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "state/state.h"
#include "slides/slides.h"

namespace {

struct Parsed {
  int16_t count;
  std::vector<SlideEntry> entries;
  std::string dir;
};

// The text as the file holds it (before the reader's preparation).
Parsed parse(const std::string& file_text) {
  std::vector<char> text(file_text.begin(), file_text.end());
  text.resize(file_text.size() + kEndMarkerBytes + 1, 0);
  prepare_slide_text(text.data(), int(file_text.size()));
  Parsed p;
  p.entries.resize(kSlideEntriesMax);
  char dir[kPathBuf] = "";
  p.count = parse_slide_text(text.data(), int(file_text.size()), p.entries.data(), dir, kPathBuf);
  p.dir = dir;
  return p;
}

TEST(SlideNumber, Table) {
  struct Case {
    const char* text;
    int16_t value;
  } cases[] = {
      {"5", 5},       {"30", 30},    {"0X1E", 30},  {"1A", 20},  // letters count as digits in decimal too
      {"12 3", 12},   {"7,8", 7},    {"", -2},      {"X", -2},  {" 5", -2},
      {"5;", -1},     {"5G", -1},    {"0XG", -1},   {"65535", -1},  // 16 bits that wrap: -1
      {"65536", 0},   {"0", 0},      {"0X", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_slide_number(c.text), c.value) << c.text;
}

TEST(SlideText, DelaysAndNames) {
  const Parsed p = parse("dog\r\nd 7\r\nx.pcx 3 a\r\nA.GIF A12\r\nB.GIF A 12\r\nd \r\nc\r\n");
  ASSERT_EQ(p.count, 5);
  EXPECT_STREQ(p.entries[0].name, "DOG.GIF");
  EXPECT_EQ(p.entries[0].delay, 5);  // the delay before any delay line
  EXPECT_STREQ(p.entries[1].name, "X.PCX");
  EXPECT_EQ(p.entries[1].delay, 7);
  EXPECT_EQ(p.entries[1].mode_number, 3);
  EXPECT_EQ(p.entries[1].cycle_speed, 8);
  EXPECT_EQ(p.entries[2].cycle_speed, 12);
  EXPECT_EQ(p.entries[2].mode_number, 0);
  EXPECT_EQ(p.entries[3].cycle_speed, 8);
  EXPECT_EQ(p.entries[3].mode_number, 12);
  EXPECT_EQ(p.entries[4].delay, -2);  // no digit: no wait
}

TEST(SlideText, BadDelays) {
  EXPECT_EQ(parse("d 5;\r\nA\r\n").count, kSlideBadNumber);
  EXPECT_EQ(parse("d 5Q\r\nA\r\n").count, kSlideBadNumber);
  const Parsed p = parse("d 5 ;comment\r\nA\r\n");
  ASSERT_EQ(p.count, 1);
  EXPECT_EQ(p.entries[0].delay, 5);
  EXPECT_EQ(parse("d 0x1e\r\nA\r\n").entries[0].delay, 30);
}

TEST(SlideText, CommentsAndOptions) {
  const Parsed p =
      parse("; a comment\r\n\r\n   \r\nA;the rest\r\nB 3 ;comment 4\r\nC 0 Q 2 0X5\r\nD.LBM 3;4\r\n");
  ASSERT_EQ(p.count, 4);
  EXPECT_STREQ(p.entries[0].name, "A.GIF");
  EXPECT_EQ(p.entries[1].mode_number, 3);
  // Text outside the syntax is passed over; a hexadecimal option counts as its value.
  EXPECT_EQ(p.entries[2].mode_number, 5);
  EXPECT_EQ(p.entries[2].cycle_speed, 0);
  EXPECT_STREQ(p.entries[3].name, "D.LBM");  // "D" not followed by a blank starts a name
  EXPECT_EQ(p.entries[3].mode_number, 0);    // "3;4" is no number
}

TEST(SlideText, Extensions) {
  const Parsed p = parse("ABC.JPEG\r\nPIC.TI\r\nPIC.\r\nLONGNAME1.GIF\r\nLONGNAME12.GIF\r\nLONGNAME10\r\n");
  ASSERT_EQ(p.count, 4);
  EXPECT_STREQ(p.entries[0].name, "ABC.JPEG.GIF");  // a four-letter tail is no extension
  EXPECT_STREQ(p.entries[1].name, "PIC.TI");
  EXPECT_STREQ(p.entries[2].name, "PIC.");
  EXPECT_STREQ(p.entries[3].name, "LONGNAME1.GIF");
  // Names that do not fit the 13 characters (with .GIF added) are passed over.
}

TEST(SlideText, PictureDirectoryAndEnd) {
  const Parsed p = parse("p C:\\ONE\r\nA\r\np D:\\TWO\\ ;x\r\nQUIT 3 A\r\nB\r\n");
  ASSERT_EQ(p.count, 3);
  EXPECT_EQ(p.dir, "D:\\TWO\\");  // the last directory line applies to the whole list
  EXPECT_STREQ(p.entries[1].name, "QUIT");
  EXPECT_EQ(p.entries[1].mode_number, 0);
  EXPECT_EQ(p.entries[1].cycle_speed, 0);
  EXPECT_EQ(p.entries[1].delay, 0);
}

TEST(SlideText, LineEnds) {
  // LF alone and CR alone end lines as CR LF does; the last line needs no end.
  const Parsed p = parse("d 3\nA\rB\r\n\r\nC");
  ASSERT_EQ(p.count, 3);
  EXPECT_STREQ(p.entries[1].name, "B.GIF");
  EXPECT_EQ(p.entries[2].delay, 3);
  // A Ctrl-Z ends the text.
  EXPECT_EQ(parse("A\r\n\x1A" "B\r\n").count, 1);
}

TEST(SlideText, HundredEntries) {
  std::string text;
  for (int i = 0; i < 120; ++i) text += "P" + std::to_string(i) + "\r\n";
  const Parsed p = parse(text);
  EXPECT_EQ(p.count, kSlideEntriesMax);
  EXPECT_STREQ(p.entries[99].name, "P99.GIF");
}

}  // namespace
