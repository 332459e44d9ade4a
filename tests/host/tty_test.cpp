// The terminal front end's pure parts: terminal input sequences to BIOS key
// words and mouse reports, and the screen to terminal cells.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/tty_front.h"

namespace host {
namespace {

std::vector<TtyEvent> decode(const std::string& bytes, bool more = false) {
  std::vector<TtyEvent> events;
  EXPECT_EQ(decode_tty_input(bytes, more, events), bytes.size()) << bytes;
  return events;
}

TEST(TtyInput, SequencesGiveBiosWords) {
  struct Case {
    const char* bytes;
    uint16_t word;
  } cases[] = {
      {"a", 0x1E61},          {"A", 0x1E41},          {"\r", 0x1C0D},         {"\x7f", 0x0E08},
      {"\t", 0x0F09},         {"\x1b", 0x011B},       {"\x01", 0x1E01},       {"\x1b[A", 0x4800},
      {"\x1bOB", 0x5000},     {"\x1b[C", 0x4D00},     {"\x1b[D", 0x4B00},     {"\x1b[H", 0x4700},
      {"\x1b[F", 0x4F00},     {"\x1b[5~", 0x4900},    {"\x1b[6~", 0x5100},    {"\x1b[2~", 0x5200},
      {"\x1b[3~", 0x5300},    {"\x1bOP", 0x3B00},     {"\x1bOS", 0x3E00},     {"\x1b[15~", 0x3F00},
      {"\x1b[21~", 0x4400},   {"\x1b[24~", 0x8600},   {"\x1b[[A", 0x3B00},    {"\x1bx", 0x2D00},
      {"\x1bX", 0x2D00},      {"\x1b" "3", 0x7A00},   {"\x1b\r", 0x1C00},     {"\x1b[1;3P", 0x6800},
      {"\x1b[21;3~", 0x7100}, {"\x1b\x1b[21~", 0x7100}, {"\x1b[1;5A", 0x8D00}, {"\x1b[5;3~", 0x9900},
      {"\x1b[Z", 0x0F00},     {"\xc3\xa9", 0x0082},  // é is code page 437's 82h
  };
  for (const Case& c : cases) {
    const auto events = decode(c.bytes);
    ASSERT_EQ(events.size(), 1u) << c.bytes;
    EXPECT_EQ(events[0].kind, TtyEvent::key);
    EXPECT_EQ(events[0].word, c.word) << c.bytes;
  }
}

TEST(TtyInput, CtrlCIsBreak) {
  const auto events = decode("x\x03");
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[1].kind, TtyEvent::brk);
}

TEST(TtyInput, PartialSequencesWait) {
  std::vector<TtyEvent> events;
  EXPECT_EQ(decode_tty_input("q\x1b", true, events), 1u);  // the ESC may start a sequence
  EXPECT_EQ(decode_tty_input("\x1b[1", true, events), 0u);
  EXPECT_EQ(decode_tty_input("\xc3", true, events), 0u);
  ASSERT_EQ(events.size(), 1u);
  // Once nothing more can come, a lone ESC is the Escape key.
  events.clear();
  EXPECT_EQ(decode_tty_input("\x1b", false, events), 1u);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].word, 0x011B);
  // Garbage is used up, not looped on.
  events.clear();
  const std::string junk = "\x1b[" + std::string(100, '9');
  EXPECT_GT(decode_tty_input(junk, true, events), 0u);
}

TEST(TtyInput, MouseReports) {
  const auto events = decode("\x1b[<0;11;5M\x1b[<32;21;6M\x1b[<0;21;6m\x1b[<2;1;1M\x1b[<64;1;1M");
  ASSERT_EQ(events.size(), 4u);  // the wheel is not a button
  EXPECT_EQ(events[0].kind, TtyEvent::mouse);
  EXPECT_EQ(events[0].column, 10);
  EXPECT_EQ(events[0].row, 4);
  EXPECT_EQ(events[0].buttons, 1);
  EXPECT_EQ(events[1].buttons, 1);  // dragging keeps the button down
  EXPECT_EQ(events[1].column, 20);
  EXPECT_EQ(events[2].buttons, 0);
  EXPECT_EQ(events[3].buttons, 2);
}

TEST(TtyCells, TextAttributes) {
  std::vector<uint8_t> screen(80 * 25 * 2, 0);
  screen[0] = 'A';
  screen[1] = 0x1E;  // yellow on blue
  screen[2] = 0xC4;  // a box line
  screen[3] = 0xF0;  // blink bit: the background stays dark
  std::vector<TtyCell> cells;
  render_text_cells(screen.data(), cells);
  ASSERT_EQ(cells.size(), 80u * 25u);
  EXPECT_EQ(cells[0].text, "A");
  EXPECT_EQ(cells[0].fg, 0xFFFF55u);
  EXPECT_EQ(cells[0].bg, 0x0000AAu);
  EXPECT_EQ(cells[1].text, "\u2500");
  EXPECT_EQ(cells[1].bg, 0xAAAAAAu);
  EXPECT_EQ(cells[2].text, " ");
}

TEST(TtyCells, HalfBlocksAverageAndCentre) {
  // 4 x 3 frame: top row red, the rest blue; on 8 columns x 3 rows the 4:3
  // picture takes 8 x 6 half-block pixels: no margins.
  const int w = 4, h = 3;
  std::vector<uint8_t> rgb(size_t(w * h * 3), 0);
  for (int x = 0; x < w; ++x) rgb[size_t(x * 3)] = 255;
  for (int i = w; i < w * h; ++i) rgb[size_t(i * 3 + 2)] = 255;
  std::vector<TtyCell> cells;
  render_half_blocks(rgb.data(), w, h, 8, 3, cells);
  ASSERT_EQ(cells.size(), 24u);
  EXPECT_EQ(cells[0].text, "\u2580");
  EXPECT_EQ(cells[0].fg, 0xFF0000u);
  EXPECT_EQ(cells[0].bg, 0xFF0000u);
  EXPECT_EQ(cells[8].fg, 0x0000FFu);
  // A wide terminal: the picture is centred, black beside it.
  render_half_blocks(rgb.data(), w, h, 20, 3, cells);
  EXPECT_EQ(cells[0].text, " ");
  EXPECT_EQ(cells[6].text, "\u2580");
  EXPECT_EQ(cells[6].fg, 0xFF0000u);
  // A frame larger than the cells: each half is the mean of its area.
  std::vector<uint8_t> big(size_t(8 * 6 * 3), 0);
  for (int i = 0; i < 8 * 6; i += 2) big[size_t(i * 3 + 1)] = 200;  // green every other pixel
  render_half_blocks(big.data(), 8, 6, 4, 1, cells);  // 2 x 2 pixels, one column each side
  EXPECT_EQ(cells[0].text, " ");
  EXPECT_EQ(cells[1].fg, 0x006400u);
  EXPECT_EQ(cells[2].bg, 0x006400u);
}

TEST(TtyPixels, KittyImageCommands) {
  const uint8_t two[] = {255, 0, 0, 0, 0, 255};
  EXPECT_EQ(kitty_image_commands(two, 2, 1, 4, 2, 1),
            "\x1b_Ga=T,f=24,s=2,v=1,i=1,c=4,r=2,C=1,q=2,m=0;/wAAAAD/\x1b\\");
  // A large picture goes in chunks of 4096 base64 characters: the first
  // carries the keys, every one but the last says more follows.
  std::vector<uint8_t> big(100 * 50 * 3);
  for (size_t i = 0; i < big.size(); ++i) big[i] = uint8_t(i * 7);
  const std::string out = kitty_image_commands(big.data(), 100, 50, 40, 15, 3);
  std::vector<std::string> chunks;
  for (size_t at = 0; (at = out.find("\x1b_G", at)) != std::string::npos;) {
    const size_t end = out.find("\x1b\\", at);
    chunks.push_back(out.substr(at + 3, end - at - 3));
    at = end;
  }
  const size_t b64 = (big.size() + 2) / 3 * 4;
  ASSERT_EQ(chunks.size(), (b64 + 4095) / 4096);
  EXPECT_EQ(chunks[0].rfind("a=T,f=24,s=100,v=50,i=3,c=40,r=15,C=1,q=2,m=1;", 0), 0u);
  EXPECT_EQ(chunks[1].rfind("m=1;", 0), 0u);
  EXPECT_EQ(chunks.back().rfind("m=0;", 0), 0u);
  size_t payload = 0;
  for (const std::string& c : chunks) payload += c.size() - c.find(';') - 1;
  EXPECT_EQ(payload, b64);
}

}  // namespace
}  // namespace host
