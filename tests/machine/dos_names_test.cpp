// 8.3 names, aliases and DOS wildcard matching, without any drive.
#include "machine/dos_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace {

using namespace mach::dosname;

std::map<std::string, std::string> aliases(std::vector<std::string> names) {
  std::map<std::string, std::string> out;
  for (const auto& e : alias_table(std::move(names))) out[e.host] = e.dos;
  return out;
}

TEST(DosNames, Valid83) {
  struct Case {
    const char* name;
    bool valid;
  } cases[] = {
      {"A.GIF", true},       {"photo.gif", true},        {"ABCDEFGH.IJK", true}, {"README", true},
      {"X~1.$$$", true},     {"ABCDEFGHI.GIF", false},   {"A.GIFF", false},      {"A.B.C", false},
      {"MY PIC.GIF", false}, {".SECRET", false},         {"A.", false},          {"", false},
      {"A+B.GIF", false},    {"caf\xC3\xA9.gif", false},
  };
  for (const auto& c : cases) EXPECT_EQ(valid_83(c.name), c.valid) << c.name;
}

TEST(DosNames, AliasesOfNamesThatAreNot83) {
  auto a = aliases({"longername.gif", "a.gif", "A.GIF", "pic.tar.gz", ".secret", "my pic.jpeg",
                    "plain.txt", "caf\xC3\xA9.gif", ".config.json"});
  EXPECT_EQ(a["plain.txt"], "PLAIN.TXT");
  EXPECT_EQ(a["longername.gif"], "LONGER~1.GIF");
  // Both names of a clash by case get an alias, numbered in host byte order.
  EXPECT_EQ(a["A.GIF"], "A~1.GIF");
  EXPECT_EQ(a["a.gif"], "A~2.GIF");
  EXPECT_EQ(a["pic.tar.gz"], "PICTAR~1.GZ");
  EXPECT_EQ(a[".secret"], "SECRET~1");
  EXPECT_EQ(a[".config.json"], "CONFIG~1.JSO");
  EXPECT_EQ(a["my pic.jpeg"], "MYPIC~1.JPE");
  EXPECT_EQ(a["caf\xC3\xA9.gif"], "CAF~1.GIF");
}

TEST(DosNames, AliasesAvoidReal83NamesAndEachOther) {
  auto a = aliases({"longname1.gif", "LONGNA~1.GIF", "longname2.gif"});
  EXPECT_EQ(a["LONGNA~1.GIF"], "LONGNA~1.GIF");
  EXPECT_EQ(a["longname1.gif"], "LONGNA~2.GIF");
  EXPECT_EQ(a["longname2.gif"], "LONGNA~3.GIF");
}

TEST(DosNames, AliasesStayWithinEightCharactersPastNine) {
  std::vector<std::string> names;
  for (int i = 0; i < 12; ++i) names.push_back("verylongname" + std::to_string(100 + i) + ".gif");
  auto table = alias_table(names);
  EXPECT_EQ(table[9].dos, "VERYL~10.GIF");
  for (const auto& e : table) EXPECT_LE(e.dos.find('.'), 8u) << e.dos;
}

TEST(DosNames, AliasesDoNotDependOnListingOrder) {
  std::vector<std::string> names = {"zeta long.gif", "Beta.gif", "beta.gif", "alpha long.gif"};
  auto first = aliases(names);
  std::reverse(names.begin(), names.end());
  EXPECT_EQ(aliases(names), first);
}

TEST(DosNames, WildcardsMatchAsDosDoes) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"*.*", "A.GIF", true},
      {"*.*", "README", true},
      {"*", "README", true},
      {"*", "A.GIF", false},
      {"PIC?.GIF", "PIC1.GIF", true},
      {"PIC?.GIF", "PIC.GIF", true},
      {"PIC?.GIF", "PIC12.GIF", false},
      {"*.GI?", "A.GIF", true},
      {"*.GI?", "A.GI", true},
      {"*.GI?", "A.PNG", false},
      {"a*.gif", "ABC.GIF", true},
      {"A*X.GIF", "AQQ.GIF", true},
      {"*.", "README", true},
      {"*.", "A.GIF", false},
      {"B.GIF", "A.GIF", false},
      {"*.*", "..", true},
      {"?", ".", true},
      {"LONGNAME1.GIF", "LONGNAME.GIF", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(fcb_match(fcb_pattern(c.pattern), fcb_form(c.name)), c.match)
        << c.pattern << " " << c.name;
}

}  // namespace
