#include "host/options.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace host {
namespace {

struct GoodCase {
  std::vector<std::string> args;
  std::function<bool(const HostOptions&)> holds;
  const char* what;
};

TEST(HostOptions, GoodValuesAreRecorded) {
  const GoodCase cases[] = {
      {{"--host=sdl"}, [](const HostOptions& o) { return o.host == FrontKind::sdl; }, "sdl"},
      {{"--host=tty"}, [](const HostOptions& o) { return o.host == FrontKind::tty; }, "tty"},
      {{"--host=headless"}, [](const HostOptions& o) { return o.host == FrontKind::headless; }, "headless"},
      {{}, [](const HostOptions& o) { return o.host == FrontKind::automatic && o.clock == ClockChoice::automatic; },
       "defaults"},
      {{"--keys={Esc}", "--keys-file=k.txt", "--keys=x"},
       [](const HostOptions& o) {
         return o.keys.size() == 3 && !o.keys[0].from_file && o.keys[0].text == "{Esc}" && o.keys[1].from_file &&
                o.keys[1].text == "k.txt" && o.keys[2].text == "x";
       },
       "keys in order"},
      {{"--keys="}, [](const HostOptions& o) { return o.keys.size() == 1 && o.keys[0].text.empty(); }, "empty script"},
      {{"--shot=a.png", "--text=a.txt"},
       [](const HostOptions& o) { return o.shot_file == "a.png" && o.text_file == "a.txt"; }, "captures"},
      {{"--clock=real"}, [](const HostOptions& o) { return o.clock == ClockChoice::real; }, "real"},
      {{"--clock=virtual"}, [](const HostOptions& o) { return o.clock == ClockChoice::virtual_time; }, "virtual"},
      {{"--adapter=ega"}, [](const HostOptions& o) { return o.machine.adapter == mach::Adapter::ega; }, "ega"},
      {{"--adapter=none"}, [](const HostOptions& o) { return o.machine.adapter == mach::Adapter::none; }, "none"},
      {{"--adapter=vga"}, [](const HostOptions& o) { return o.machine.adapter == mach::Adapter::vga; }, "vga"},
      {{}, [](const HostOptions& o) { return o.machine.chip == "TS4000" && o.machine.vram_kb == 1024; },
       "chip and vram defaults"},
      {{"--chip=s3"}, [](const HostOptions& o) { return o.machine.chip == "S3"; }, "chip case-blind"},
      {{"--chip=TS4000HI"}, [](const HostOptions& o) { return o.machine.chip == "TS4000HI"; }, "TS4000HI"},
      {{"--vram=512"}, [](const HostOptions& o) { return o.machine.vram_kb == 512; }, "vram"},
      {{"--vram=4096"}, [](const HostOptions& o) { return o.machine.vram_kb == 4096; }, "vram 4 MB"},
      {{"--vesa=none"}, [](const HostOptions& o) { return o.machine.vesa == mach::Vesa::none; }, "vesa none"},
      {{"--vesa=1.0"}, [](const HostOptions& o) { return o.machine.vesa == mach::Vesa::v10; }, "vesa 1.0"},
      {{"--vesa=1.1"}, [](const HostOptions& o) { return o.machine.vesa == mach::Vesa::v11; }, "vesa 1.1"},
      {{"--vesa=2.0"}, [](const HostOptions& o) { return o.machine.vesa == mach::Vesa::v20; }, "vesa 2.0"},
      {{"--8514", "--no-mouse"},
       [](const HostOptions& o) { return o.machine.has_8514 && !o.machine.has_mouse; }, "flags"},
      {{"--dos-free=300"}, [](const HostOptions& o) { return o.machine.dos_free_kb == 300; }, "dos-free"},
      {{"--heap-extra=128"}, [](const HostOptions& o) { return o.machine.extra_heap_kb == 128; }, "heap-extra"},
      {{"--mount=d:/tmp", "--mount=E:pics"},
       [](const HostOptions& o) {
         return o.mounts.size() == 2 && o.mounts[0].letter == 'D' && o.mounts[0].dir == "/tmp" &&
                o.mounts[1].letter == 'E' && o.mounts[1].dir == "pics";
       },
       "mounts"},
      {{"--state=none"}, [](const HostOptions& o) { return o.state_given && o.state_file.empty(); }, "state none"},
      {{"--state=/tmp/s"}, [](const HostOptions& o) { return o.state_given && o.state_file == "/tmp/s"; }, "state"},
      {{"--scale=3"}, [](const HostOptions& o) { return o.scale == 3; }, "scale"},
      {{}, [](const HostOptions& o) { return o.four_three; }, "the window shows 4:3 unless told"},
      {{"--aspect=off"}, [](const HostOptions& o) { return !o.four_three; }, "aspect off"},
      {{"--aspect=off", "--aspect=on"}, [](const HostOptions& o) { return o.four_three; }, "aspect on"},
      {{"--host=headless", "PIC.GIF", "/R"},
       [](const HostOptions& o) {
         return o.host == FrontKind::headless && o.dos_args == std::vector<std::string>{"PIC.GIF", "/R"};
       },
       "the first DOS argument ends the host options"},
      {{"--", "PIC.GIF", "--shot=x.png"},
       [](const HostOptions& o) {
         return o.shot_file.empty() && o.dos_args == std::vector<std::string>{"PIC.GIF", "--shot=x.png"};
       },
       "after a lone --, even a host option's name is a DOS argument"},
      {{"--", "--odd", "/R"},
       [](const HostOptions& o) { return o.dos_args == std::vector<std::string>{"--odd", "/R"}; }, "lone --"},
      {{"/R", "-x"}, [](const HostOptions& o) { return o.dos_args.size() == 2; }, "single dash is DOS"},
  };
  for (const GoodCase& c : cases) {
    HostOptions o;
    std::string error;
    EXPECT_EQ(parse_host_options(c.args, o, error), ParseStatus::ok) << c.what << ": " << error;
    EXPECT_TRUE(c.holds(o)) << c.what;
  }
}

TEST(HostOptions, EveryChipKeyIsAccepted) {
  for (const char* key : kChipKeys) {
    HostOptions o;
    std::string error;
    ASSERT_EQ(parse_host_options({std::string("--chip=") + key}, o, error), ParseStatus::ok) << key;
    EXPECT_EQ(o.machine.chip, key);
  }
}

TEST(HostOptions, BadOptionsAndValuesAreRefusedWithTheirName) {
  const std::vector<std::string> bad[] = {
      {"--host=x11"},     {"--host="},        {"--keys-file="},   {"--clock=fast"},  {"--adapter=cga"},
      {"--chip=TS5000"},  {"--chip="},        {"--vram=1000"},    {"--vram=0"},      {"--vram=2097152"},
      {"--vram=1k"},      {"--vesa=3.0"},     {"--vesa=1"},       {"--8514=yes"},    {"--no-mouse=1"},
      {"--dos-free=0"},   {"--dos-free=700"}, {"--heap-extra=70000"}, {"--heap-extra=x"}, {"--dos-free=-5"},  {"--mount=D"},     {"--mount=D:"},
      {"--mount=A:/tmp"}, {"--mount=1:/tmp"}, {"--mount=DD/tmp"}, {"--state="},      {"--scale=0"},
      {"--scale=x"},      {"--scale=17"},     {"--frobnicate"},   {"--shot"},        {"--help=me"},
      {"--vesa-mode=0x480"}, {"--vesa-mode=640"}, {"--vesa-mode=33000x10"}, {"--stop-when-larger=1"},
      {"--aspect=4:3"},   {"--aspect="},      {"--aspect"},
      {"--host=sdl", "--vram=abc", "PIC.GIF"},
  };
  for (const auto& args : bad) {
    HostOptions o;
    std::string error;
    EXPECT_EQ(parse_host_options(args, o, error), ParseStatus::error) << args[0];
    EXPECT_FALSE(error.empty()) << args[0];
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    // The message names the faulty option.
    const std::string& faulty = args.size() > 1 ? args[1] : args[0];
    EXPECT_NE(error.find(faulty.substr(0, faulty.find('='))), std::string::npos) << error;
  }
}

// The first lines a new user sees for the commonest slips.
TEST(HostOptions, MessagesForATypoAndForOptionsAfterTheDosArguments) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"--typo"}, "unknown option --typo (see dornex --help)"},
      {{"--typo=3", "PIC.GIF"}, "unknown option --typo (see dornex --help)"},
      {{"PIC.GIF", "--shot=x.png"}, "--shot=x.png: host options come first, before the DOS arguments"},
      {{"--host=headless", "/R", "PIC.GIF", "--8514"}, "--8514: host options come first, before the DOS arguments"},
      {{"PIC.GIF", "--typo"}, "unknown option --typo (host options come first, before the DOS arguments)"},
  };
  for (const Case& c : cases) {
    HostOptions o;
    std::string error;
    EXPECT_EQ(parse_host_options(c.args, o, error), ParseStatus::error) << c.message;
    EXPECT_EQ(error, c.message);
  }
}

TEST(HostOptions, HelpIsAskedForAndListsEveryOption) {
  HostOptions o;
  std::string error;
  EXPECT_EQ(parse_host_options({"--scale=2", "--help"}, o, error), ParseStatus::help);
  std::string help = host_help_text();
  for (const char* opt : {"--host=sdl|tty|headless", "--keys=", "--keys-file=", "--shot=", "--text=", "--clock=",
                          "--adapter=", "--chip=", "--vram=", "--vesa=", "--8514", "--no-mouse", "--dos-free=", "--heap-extra=",
                          "--mount=", "--state=", "--scale=", "--aspect=on|off", "--help", "{Wait S}", "{Click LR X Y}", "{!Esc}"})
    EXPECT_NE(help.find(opt), std::string::npos) << opt;
  for (const char* key : kChipKeys) EXPECT_NE(help.find(key), std::string::npos) << key;
}

TEST(HostOptions, ClockFollowsTheFrontEndUnlessChosen) {
  EXPECT_TRUE(resolve_virtual_clock(ClockChoice::automatic, FrontKind::headless));
  EXPECT_FALSE(resolve_virtual_clock(ClockChoice::automatic, FrontKind::sdl));
  EXPECT_FALSE(resolve_virtual_clock(ClockChoice::automatic, FrontKind::tty));
  EXPECT_FALSE(resolve_virtual_clock(ClockChoice::real, FrontKind::headless));
  EXPECT_TRUE(resolve_virtual_clock(ClockChoice::virtual_time, FrontKind::sdl));
}

}  // namespace
}  // namespace host
