#include "host/keyscript.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace host {
namespace {

using K = ScriptEventKind;

// Key words of a script that holds only keys; fails the test otherwise.
std::vector<uint16_t> keys_of(const std::string& script) {
  ScriptParse p = parse_key_script(script);
  EXPECT_TRUE(p.ok()) << script << ": " << p.error;
  std::vector<uint16_t> keys;
  for (const ScriptEvent& e : p.events) {
    EXPECT_EQ(e.kind, K::key) << script;
    keys.push_back(e.key);
  }
  return keys;
}

struct KeyCase {
  const char* script;
  uint16_t key;
};

TEST(KeyScript, EachSingleKeyGivesItsBiosWord) {
  const KeyCase cases[] = {
      {"a", 0x1E61},          {"A", 0x1E41},        {"z", 0x2C7A},        {"1", 0x0231},
      {"0", 0x0B30},          {"/", 0x352F},        {" ", 0x3920},        {"!", 0x0221},
      {"?", 0x353F},          {".", 0x342E},        {"\\", 0x2B5C},       {"~", 0x297E},
      {":", 0x273A},          {"-", 0x0C2D},        {"_", 0x0C5F},        {"*", 0x092A},
      {"@", 0x0340},          {"\t", 0x0F09},       {"{{", 0x1A7B},       {"}}", 0x1B7D},
      {"{Enter}", 0x1C0D},    {"{Esc}", 0x011B},    {"{Space}", 0x3920},  {"{Tab}", 0x0F09},
      {"{Backspace}", 0x0E08}, {"{Up}", 0x4800},    {"{Down}", 0x5000},   {"{Left}", 0x4B00},
      {"{Right}", 0x4D00},    {"{PgUp}", 0x4900},   {"{PgDn}", 0x5100},   {"{Home}", 0x4700},
      {"{End}", 0x4F00},      {"{Ins}", 0x5200},    {"{Del}", 0x5300},    {"{Alt+Enter}", 0x1C00},
      {"{Ctrl+Backspace}", 0x0E7F}, {"{enter}", 0x1C0D}, {"{ESC}", 0x011B}, {"{alt+x}", 0x2D00},
      {"{x}", 0x2D78},        {"{ }", 0x3920},
  };
  for (const KeyCase& c : cases) {
    std::vector<uint16_t> keys = keys_of(c.script);
    ASSERT_EQ(keys.size(), 1u) << c.script;
    EXPECT_EQ(keys[0], c.key) << c.script;
  }
}

TEST(KeyScript, FunctionKeysAndAltFunctionKeys) {
  for (int n = 1; n <= 10; ++n) {
    std::string f = "F" + std::to_string(n);
    EXPECT_EQ(keys_of("{" + f + "}"), std::vector<uint16_t>{static_cast<uint16_t>((0x3A + n) << 8)}) << f;
    EXPECT_EQ(keys_of("{Alt+" + f + "}"), std::vector<uint16_t>{static_cast<uint16_t>((0x67 + n) << 8)}) << f;
  }
}

TEST(KeyScript, AltLettersGiveTheLetterScanCodeAndNoAscii) {
  // The US keyboard's scan codes of A..Z.
  const uint8_t scans[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
                             0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
  for (int i = 0; i < 26; ++i) {
    std::string name = std::string("{Alt+") + static_cast<char>('A' + i) + "}";
    EXPECT_EQ(keys_of(name), std::vector<uint16_t>{static_cast<uint16_t>(scans[i] << 8)}) << name;
    // The plain letters carry the same scan codes.
    EXPECT_EQ(key_of_char(static_cast<char>('a' + i)), (scans[i] << 8) | ('a' + i));
  }
}

TEST(KeyScript, SequencesKeepTheirOrderAndSkipLineEnds) {
  EXPECT_EQ(keys_of("ab{Enter}\n{{x}}\r\n{Esc}"),
            (std::vector<uint16_t>{0x1E61, 0x3062, 0x1C0D, 0x1A7B, 0x2D78, 0x1B7D, 0x011B}));
  EXPECT_TRUE(keys_of("").empty());
}

TEST(KeyScript, BangMarksAnEventUrgent) {
  ScriptParse p = parse_key_script("{!Esc}x{!x}{Esc}{!Click L 1 2}");
  ASSERT_TRUE(p.ok()) << p.error;
  ASSERT_EQ(p.events.size(), 5u);
  const bool urgent[] = {true, false, true, false, true};
  const uint16_t keys[] = {0x011B, 0x2D78, 0x2D78, 0x011B};
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(p.events[i].urgent, urgent[i]) << i;
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(p.events[i].key, keys[i]) << i;
  EXPECT_EQ(p.events[4].kind, K::click);
}

struct EventCase {
  const char* script;
  ScriptEventKind kind;
  int x, y;
  uint16_t buttons;
  uint32_t wait_ms;
  const char* file;
};

TEST(KeyScript, MouseWaitAndCaptureEvents) {
  const EventCase cases[] = {
      {"{Move 10 20}", K::move, 10, 20, 0, 0, ""},
      {"{Move   639    199}", K::move, 639, 199, 0, 0, ""},
      {"{Click L 5 6}", K::click, 5, 6, kButtonLeft, 0, ""},
      {"{Click R 0 0}", K::click, 0, 0, kButtonRight, 0, ""},
      {"{Click LR 300 100}", K::click, 300, 100, kButtonLeft | kButtonRight, 0, ""},
      {"{Wait 2}", K::wait, 0, 0, 0, 2000, ""},
      {"{Wait 0.5}", K::wait, 0, 0, 0, 500, ""},
      {"{Wait 1.25}", K::wait, 0, 0, 0, 1250, ""},
      {"{Wait .1}", K::wait, 0, 0, 0, 100, ""},
      {"{Wait 0.0005}", K::wait, 0, 0, 0, 1, ""},
      {"{Wait 0}", K::wait, 0, 0, 0, 0, ""},
      {"{Shot out.png}", K::shot, 0, 0, 0, 0, "out.png"},
      {"{Text /tmp/a b.txt }", K::text, 0, 0, 0, 0, "/tmp/a b.txt"},
      {"{Ctrl+Break}", K::ctrl_break, 0, 0, 0, 0, ""},
  };
  for (const EventCase& c : cases) {
    ScriptParse p = parse_key_script(c.script);
    ASSERT_TRUE(p.ok()) << c.script << ": " << p.error;
    ASSERT_EQ(p.events.size(), 1u) << c.script;
    const ScriptEvent& e = p.events[0];
    EXPECT_EQ(e.kind, c.kind) << c.script;
    EXPECT_EQ(e.x, c.x) << c.script;
    EXPECT_EQ(e.y, c.y) << c.script;
    EXPECT_EQ(e.buttons, c.buttons) << c.script;
    EXPECT_EQ(e.wait_ms, c.wait_ms) << c.script;
    EXPECT_EQ(e.file, c.file) << c.script;
    EXPECT_FALSE(e.urgent) << c.script;
  }
}

struct ErrorCase {
  const char* script;
  size_t pos;
};

TEST(KeyScript, ErrorsNameTheirPosition) {
  const ErrorCase cases[] = {
      {"ab{Enter", 2},          // unclosed brace
      {"ab{Ent\ner}", 2},       // a brace does not span lines
      {"x}", 1},                // lone closing brace
      {"{Foo}", 1},             // unknown name
      {"xy{!Bogus}", 4},
      {"{}", 1},                // empty
      {"{!}", 2},
      {"{F11}", 1},
      {"{F0}", 1},
      {"{Alt+1}", 1},
      {"{Enter now}", 7},       // a key takes no argument
      {"{Move 10}", 1},
      {"{Move 10 y}", 9},
      {"{Move -1 5}", 6},
      {"{Click M 1 2}", 7},
      {"{Click L 1}", 1},
      {"{Wait}", 1},
      {"{Wait 1.2.3}", 6},
      {"{Wait x}", 6},
      {"{Wait 1 2}", 1},
      {"{!Wait 1}", 1},
      {"{Shot}", 1},
      {"{Text   }", 1},
      {"\x01", 0},              // not on the keyboard
      {"ok\xC3\xA9", 2},
  };
  for (const ErrorCase& c : cases) {
    ScriptParse p = parse_key_script(c.script);
    EXPECT_FALSE(p.ok()) << c.script;
    EXPECT_EQ(p.error_pos, c.pos) << c.script << ": " << p.error;
  }
}

TEST(KeyScript, KeyNamesOutsideBracesAreNoKeys) {
  EXPECT_EQ(key_of_name("Ctrl+Break"), 0);  // an event of its own, not a key word
  EXPECT_EQ(key_of_name("Alt+"), 0);
  EXPECT_EQ(key_of_name("Alt+AB"), 0);
  EXPECT_EQ(key_of_char('\x7F'), 0);
}

}  // namespace
}  // namespace host
