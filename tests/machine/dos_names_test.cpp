// 8.3 names, aliases and DOS wildcard matching, without any drive.
#include "machine/dos_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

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

// The hash part is FNV-1a of the host name, as four base-36 digits (least
// significant first); the values below were worked out by hand from it.
TEST(DosNames, AliasesOfNamesThatAreNot83) {
  auto a = aliases({"longername.gif", "a.gif", "A.GIF", "pic.tar.gz", ".secret", "my pic.jpeg",
                    "plain.txt", "caf\xC3\xA9.gif", ".config.json"});
  EXPECT_EQ(a["plain.txt"], "PLAIN.TXT");
  EXPECT_EQ(a["longername.gif"], "LOJ5RV~1.GIF");
  // Both names of a clash by case get an alias.
  EXPECT_EQ(a["A.GIF"], "AOCZL~1.GIF");
  EXPECT_EQ(a["a.gif"], "AO4TM~1.GIF");
  EXPECT_EQ(a["pic.tar.gz"], "PIPTMI~1.GZ");
  EXPECT_EQ(a[".secret"], "SEH188~1");
  EXPECT_EQ(a[".config.json"], "CO5OVA~1.JSO");
  EXPECT_EQ(a["my pic.jpeg"], "MY9QZS~1.JPE");
  EXPECT_EQ(a["caf\xC3\xA9.gif"], "CAPI4F~1.GIF");
}

// The menu and the resume file remember aliases between runs: a name that
// comes or goes must not renumber the others.
TEST(DosNames, AliasesStayWhenOtherNamesComeAndGo) {
  std::vector<std::string> names = {"longnameb.gif", "longname c.gif", "a long name.gif", "Plain.gif"};
  auto before = aliases(names);
  EXPECT_EQ(before["longnameb.gif"], "LOEESS~1.GIF");
  for (const char* added : {"longnamea.gif", "LOEESS~1.GIF", "aaaa long name.gif", "longnameb.gi"}) {
    std::vector<std::string> more = names;
    more.push_back(added);
    auto after = aliases(more);
    for (const auto& n : names) {
      if (std::string(added) == "LOEESS~1.GIF" && n == "longnameb.gif") continue;  // a real name takes it
      EXPECT_EQ(after[n], before[n]) << n << " after adding " << added;
    }
  }
}

TEST(DosNames, AliasesAvoidReal83NamesAndEachOther) {
  // A real 8.3 name that happens to be an alias's form keeps it; the alias moves on.
  auto a = aliases({"longername.gif", "LOJ5RV~1.GIF"});
  EXPECT_EQ(a["LOJ5RV~1.GIF"], "LOJ5RV~1.GIF");
  EXPECT_EQ(a["longername.gif"], "LOJ5RV~2.GIF");
  // Many names: every alias is a valid 8.3 name and no two are the same.
  std::vector<std::string> names;
  for (int i = 0; i < 3000; ++i) names.push_back("verylongname" + std::to_string(i) + ".gif");
  std::set<std::string> seen;
  for (const auto& e : alias_table(names)) {
    EXPECT_TRUE(valid_83(e.dos)) << e.dos;
    EXPECT_TRUE(seen.insert(e.dos).second) << e.dos;
  }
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
