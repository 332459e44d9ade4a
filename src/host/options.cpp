/*
 * Turns the host options at the front of dornex's command line into a HostOptions and splits off
 * the DOS arguments that follow. parse_host_options walks the arguments from the left and hands
 * each "--NAME[=VALUE]" to one OptionParser. The parser checks the name against is_host_option,
 * then treats it as a flag, as --info with its optional value, or as an option that needs a value.
 * Each handler either writes its field of the shared HostOptions or sets the caller's error string
 * and returns false. Everything after the first argument that is not an option, or after "--", is
 * DOS arguments, and these are then searched for host options put in the wrong place;
 * resolve_virtual_clock and host_help_text serve the caller separately.
 */
#include "host/options.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <system_error>
#include <string_view>

#include "host/batch.h"
#include "host/keyscript.h"

namespace host {

namespace {

// Whole decimal number in [lo, hi].
bool parse_number(const std::string& s, long lo, long hi, long& out) {
  // At most nine digits, so v stays below 10^9 and cannot overflow long. Signs and blanks fail,
  // leading zeros are allowed ("0128" is 128), and out is written only on success.
  if (s.empty() || s.size() > 9) return false;
  long v = 0;
  for (char c : s) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    v = v * 10 + (c - '0');
  }
  if (v < lo || v > hi) return false;
  out = v;
  return true;
}

// Makes chipset keys case-blind; the key that is stored is this upper-case form.
std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

class OptionParser {
 public:
  // Both references belong to the caller: options are written into out as they are parsed, and
  // error receives the message of the bad option.
  OptionParser(HostOptions& out, std::string& error) : o_(out), error_(error) {}

  // False on a bad option; `error_` says why.
  bool option(const std::string& arg) {
    // The split is at the first '=', so a value may itself hold '=': "--keys=a=b" has the value
    // "a=b".
    size_t eq = arg.find('=');
    name_ = arg.substr(0, eq);
    has_value_ = eq != std::string::npos;
    value_ = has_value_ ? arg.substr(eq + 1) : std::string();
    // The name is checked before anything else, so a misspelt option is reported as unknown rather
    // than as missing its value.
    if (!is_host_option(name_)) {
      error_ = "unknown option " + name_ + " (see dornex --help)";
      return false;
    }
    // These five take no value, and flag() refuses "--help=x".
    if (name_ == "--help" || name_ == "--8514" || name_ == "--no-mouse" || name_ == "--force" ||
        name_ == "--stop-when-larger")
      return flag();
    if (name_ == "--info") {
      // --info lists the files; --info=json as JSON lines.
      if (has_value_ && value_ != "json") return fail("'" + value_ + "' is not json");
      o_.info = has_value_ ? "json" : "text";
      return true;
    }
    // Every other option needs '='. Only --keys accepts an empty value after it (see valued).
    if (!has_value_) return fail("needs a value (" + name_ + "=...)");
    return valued();
  }

 private:
  bool fail(const std::string& why) {
    // Prefixes the option's name, giving for example "--jobs: '0' is not a whole number from 1 to
    // 64".
    error_ = name_ + ": " + why;
    return false;
  }

  bool flag() {
    if (has_value_) return fail("takes no value");
    // The closing else is --no-mouse, the only name left among the five that option() hands to
    // flag().
    if (name_ == "--help") o_.help = true;
    else if (name_ == "--8514") o_.machine.has_8514 = true;
    else if (name_ == "--force") o_.batch.force = true;
    else if (name_ == "--stop-when-larger") o_.stop_when_larger = true;
    else o_.machine.has_mouse = false;
    return true;
  }

  bool valued() {
    const std::string& v = value_;
    long n = 0;
    if (name_ == "--keys") {
      // --keys and --keys-file append to one list in command-line order, the bool telling whether
      // the text is a file name, so several scripts and files combine. --keys is handled before
      // the empty check, so "--keys=" adds an empty script.
      o_.keys.push_back({false, v});
      return true;
    }
    if (v.empty()) return fail("empty value");
    if (name_ == "--host") return host(v);
    if (name_ == "--keys-file") {
      o_.keys.push_back({true, v});
      return true;
    }
    // A repeated --shot or --text replaces the earlier name.
    if (name_ == "--shot" || name_ == "--text") {
      (name_ == "--shot" ? o_.shot_file : o_.text_file) = v;
      return true;
    }
    if (name_ == "--clock") return clock(v);
    if (name_ == "--adapter") return adapter(v);
    if (name_ == "--chip") return chip(v);
    if (name_ == "--vram") {
      // Sizes run from 64 to kMaxVramKb in steps of 64: 1024 passes, while 1000 fails because 1000
      // % 64 is 40.
      if (!parse_number(v, 64, mach::kMaxVramKb, n) || n % 64 != 0)
        return fail("'" + v + "' is not a size in KB (64.." + std::to_string(mach::kMaxVramKb) + ", a multiple of 64)");
      o_.machine.vram_kb = static_cast<uint32_t>(n);
      return true;
    }
    if (name_ == "--vesa") return vesa(v);
    if (name_ == "--vesa-mode") {
      // W x H, each within what the program's signed 16-bit sizes hold.
      long w = 0, h = 0;
      // The split is at the first lowercase 'x', so "800x600" gives 800 and 600, while "800X600"
      // fails.
      const size_t x = v.find('x');
      if (x == std::string::npos || !parse_number(v.substr(0, x), 1, 32767, w) ||
          !parse_number(v.substr(x + 1), 1, 32767, h))
        return fail("'" + v + "' is not WIDTHxHEIGHT (1..32767 each)");
      o_.machine.extra_mode_width = static_cast<uint16_t>(w);
      o_.machine.extra_mode_height = static_cast<uint16_t>(h);
      return true;
    }
    if (name_ == "--heap-extra") {
      if (!parse_number(v, 0, 65536, n)) return fail("'" + v + "' is not a size in KB (0..65536)");
      o_.machine.extra_heap_kb = static_cast<uint32_t>(n);
      return true;
    }
    if (name_ == "--dos-free") {
      if (!parse_number(v, 1, 639, n)) return fail("'" + v + "' is not a size in KB (1..639)");
      o_.machine.dos_free_kb = static_cast<uint32_t>(n);
      return true;
    }
    if (name_ == "--mount") return mount(v);
    if (name_ == "--state") {
      o_.state_given = true;
      // state_given records that the option was present. "none" stores an empty name, so an empty
      // state_file alone cannot tell "none" from the default.
      o_.state_file = v == "none" ? std::string() : v;
      return true;
    }
    if (name_ == "--convert") {
      // An empty key string from batch_keys marks an unknown format or variant. A known format
      // whose writer this build lacks is refused with its own message.
      if (batch_keys(v).empty()) return fail("'" + v + "' is not one of: " + batch_format_list());
      if (!batch_writer_built(v)) return fail("this dornex has no writer for '" + v + "' yet");
      o_.batch.format = v;
      return true;
    }
    if (name_ == "--out") {
      o_.batch.out_dir = v;
      return true;
    }
    if (name_ == "--batch-report") {
      o_.batch_report = v;
      return true;
    }
    if (name_ == "--picture-png") {
      o_.picture_png = v;
      return true;
    }
    if (name_ == "--jobs") {
      if (!parse_number(v, 1, 64, n)) return fail("'" + v + "' is not a whole number from 1 to 64");
      o_.batch.jobs = static_cast<int>(n);
      return true;
    }
    if (name_ == "--scale") {
      if (!parse_number(v, 1, 16, n)) return fail("'" + v + "' is not a whole number from 1 to 16");
      o_.scale = static_cast<int>(n);
      return true;
    }
    if (name_ == "--aspect") {
      if (v != "on" && v != "off") return fail("'" + v + "' is not on or off");
      o_.four_three = v == "on";
      return true;
    }
    return fail("unknown option (see dornex --help)");  // is_host_option lists one not handled here
  }

  bool host(const std::string& v) {
    // Values here and in clock, adapter and vesa are matched exactly, so "SDL" or "Real" fail.
    if (v == "sdl") o_.host = FrontKind::sdl;
    else if (v == "tty") o_.host = FrontKind::tty;
    else if (v == "headless") o_.host = FrontKind::headless;
    else return fail("'" + v + "' is not sdl, tty or headless");
    return true;
  }

  bool clock(const std::string& v) {
    if (v == "real") o_.clock = ClockChoice::real;
    else if (v == "virtual") o_.clock = ClockChoice::virtual_time;
    else return fail("'" + v + "' is not real or virtual");
    return true;
  }

  bool adapter(const std::string& v) {
    if (v == "vga") o_.machine.adapter = mach::Adapter::vga;
    else if (v == "ega") o_.machine.adapter = mach::Adapter::ega;
    else if (v == "none") o_.machine.adapter = mach::Adapter::none;
    else return fail("'" + v + "' is not vga, ega or none");
    return true;
  }

  bool chip(const std::string& v) {
    // Unlike the other choices, chipset keys are case-blind: "s3" is stored as "S3".
    std::string key = upper(v);
    for (const char* k : kChipKeys) {
      if (key == k) {
        o_.machine.chip = key;
        return true;
      }
    }
    return fail("'" + v + "' is not a chipset key (GENERIC, TS4000, S3, ... see dornex --help)");
  }

  bool vesa(const std::string& v) {
    static constexpr std::pair<std::string_view, mach::Vesa> kVersions[] = {
        {"none", mach::Vesa::none}, {"1.0", mach::Vesa::v10}, {"1.1", mach::Vesa::v11},
        {"1.2", mach::Vesa::v12},   {"2.0", mach::Vesa::v20},
    };
    for (const auto& [text, version] : kVersions) {
      if (v == text) {
        o_.machine.vesa = version;
        return true;
      }
    }
    return fail("'" + v + "' is not none, 1.0, 1.1, 1.2 or 2.0");
  }

  // X:DIR with X from C to Z (A: and B: are the floppy drives).
  bool mount(const std::string& v) {
    // v[0] exists because valued() already refused an empty value. The size test then requires a
    // letter, a colon and at least one character of DIR: "d:/data" makes drive D the host
    // directory "/data", which is not checked here.
    char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(v[0])));
    if (v.size() < 3 || v[1] != ':' || letter < 'C' || letter > 'Z')
      return fail("'" + v + "' is not X:DIR with a drive letter from C to Z");
    o_.mounts.push_back({letter, v.substr(2)});
    return true;
  }

  HostOptions& o_;
  std::string& error_;
  std::string name_, value_;
  bool has_value_ = false;
};

}  // namespace

// Exact, case-sensitive match of the bare name without its value. option() uses it to refuse
// unknown names, and parse_host_options uses it to spot host options among the DOS arguments.
bool is_host_option(const std::string& name) {
  static constexpr std::string_view kNames[] = {
      "--host", "--keys", "--keys-file", "--shot",   "--text",  "--clock", "--adapter", "--chip",
      "--vram", "--vesa", "--8514",      "--no-mouse", "--dos-free", "--mount", "--state", "--scale",
      "--aspect", "--help", "--convert", "--out", "--force", "--jobs", "--batch-report", "--info", "--picture-png",
      "--vesa-mode", "--stop-when-larger", "--heap-extra",
  };
  for (std::string_view n : kNames)
    if (name == n) return true;
  return false;
}

ParseStatus parse_host_options(const std::vector<std::string>& args, HostOptions& out, std::string& error) {
  OptionParser parser(out, error);
  size_t i = 0;
  bool separated = false;
  for (; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--") {
      ++i;
      separated = true;
      break;
    }
    // The first argument not starting with "--" ends the options, so a DOS switch such as "/A" or
    // a single-dash word begins the DOS arguments.
    if (a.rfind("--", 0) != 0) break;
    if (!parser.option(a)) return ParseStatus::error;
  }
  // i is the index of the first DOS argument, past the "--" separator when there was one; the cast
  // gives the iterator offset a signed type.
  out.dos_args.assign(args.begin() + static_cast<long>(i), args.end());
  // A host option among the DOS arguments is a mistake in their order (the
  // program would take it for a file name); "--" lets such a name through.
  if (!separated) {
    for (const std::string& a : out.dos_args) {
      // A further "--" among the DOS arguments is passed over.
      if (a.rfind("--", 0) != 0 || a.size() == 2) continue;
      const std::string name = a.substr(0, a.find('='));
      std::error_code ec;
      if (is_host_option(name)) {
        error = a + ": host options come first, before the DOS arguments";
        return ParseStatus::error;
      }
      // A word starting with "--" that names neither a host option nor an existing path is taken
      // for a mistyped option. A file that really is called "--x" passes.
      if (!std::filesystem::exists(a, ec)) {
        error = "unknown option " + name + " (host options come first, before the DOS arguments)";
        return ParseStatus::error;
      }
    }
  }
  // On an error return, out may already hold the options parsed before the bad one.
  return out.help ? ParseStatus::help : ParseStatus::ok;
}

// Any other choice leaves it to the front end: the clock is virtual only for headless runs.
bool resolve_virtual_clock(ClockChoice choice, FrontKind front) {
  if (choice == ClockChoice::real) return false;
  if (choice == ClockChoice::virtual_time) return true;
  return front == FrontKind::headless;
}

std::string host_help_text() {
  std::string chips;
  // Lists kChipKeys entries 0 to 28; every tenth starts a new line with a six-space indent, giving
  // lines of 10, 10 and 9.
  for (size_t i = 0; i < 29; ++i) {
    chips += (i % 10 == 0) ? "\n      " : " ";
    chips += kChipKeys[i];
  }
  std::string text =
      "Usage: dornex [HOST OPTIONS] [DOS ARGUMENTS]\n"
      "Runs DORNEL in its emulated PC. Host options come first; the rest is DORNEL's\n"
      "own command line (dornex /? shows it). Host paths among the DOS arguments\n"
      "(relative with '/', absolute, or starting with '~') are turned into DOS paths.\n"
      "\n"
      "Host options:\n"
      "  --host=sdl|tty|headless   front end (default: sdl with a display, else tty on a\n"
      "                            terminal, else headless)\n"
      "  --keys=SCRIPT             scripted input (below)\n"
      "  --keys-file=FILE          scripted input read from FILE\n"
      "  --shot=FILE.png           screenshot (RGB PNG) when the run ends\n"
      "  --text=FILE               the 80 x 25 text screen (UTF-8) when the run ends\n"
      "  --clock=real|virtual      machine clock (default: virtual headless, else real)\n"
      "  --adapter=vga|ega|none    video adapter (default vga)\n"
      "  --chip=KEY                Super VGA chip personality (default TS4000), one of:" +
      chips +
      "\n"
      "  --vram=KB                 video memory (default 1024)\n"
      "  --vesa=none|1.0|1.1|1.2|2.0  VESA BIOS (default 1.2)\n"
      "  --vesa-mode=WxH           one more 256-colour VESA mode of that size, where\n"
      "                            the video memory holds it\n"
      "  --8514                    an 8514/A adapter is present\n"
      "  --no-mouse                no mouse driver\n"
      "  --dos-free=KB             free conventional memory at start (default 450)\n"
      "  --heap-extra=KB           more of the program's own memory for its row work\n"
      "                            (batch runs of wide pictures; default 0)\n"
      "  --mount=X:DIR             drive X: is host directory DIR (repeatable; default\n"
      "                            C: = the current directory, Z: = the data directory)\n"
      "  --state=FILE|none         where the screen is kept between runs (default\n"
      "                            ~/.local/state/dornel/screen)\n"
      "  --scale=N                 window scaling (whole number; lowered to fit the\n"
      "                            desktop)\n"
      "  --aspect=on|off           the window shows every mode at the 4:3 of its\n"
      "                            monitor (default on), or with square pixels (off);\n"
      "                            screenshots keep the mode's own pixels\n"
      "  --convert=FORMAT[:VARIANT]  batch conversion: show each file headless and\n"
      "                            write it with the viewer key's writer; the DOS\n"
      "                            arguments are then host files (formats below)\n"
      "  --out=DIR                 where batch conversion writes (default: beside\n"
      "                            each file)\n"
      "  --force                   batch conversion may replace existing files\n"
      "  --jobs=N                  batch conversion runs N files at a time\n"
      "  --batch-report=FILE       (used by --convert for the runs it starts) what\n"
      "                            became of the picture and the written file\n"
      "  --stop-when-larger        (used by --convert) end the run as soon as the\n"
      "                            file's header gives a picture larger than every\n"
      "                            256-colour mode, noting its size in the report\n"
      "  --info[=json]             one line per file (the DOS arguments are host\n"
      "                            files): its type, the information line the\n"
      "                            viewer shows, width x height, colours or bits a\n"
      "                            pixel, and any trouble; =json: JSON lines\n"
      "  --picture-png=FILE        the picture shown, at its own size and with the\n"
      "                            file's own colours, as a PNG (--convert=png)\n"
      "  --help                    this text\n"
      "\n"
      "Exit status: DORNEL's own exit code; 2 for a bad host option; 3 when a headless\n"
      "script ran out while DORNEL waited for input; for --convert 0 when every file\n"
      "was written, 1 otherwise; for --info 0 when every file could be read, 1\n"
      "otherwise.\n"
      "\n";
  // Wraps the format list at 78 columns after a two-space indent. At column 75, a three-letter
  // word needs 75 + 3 + 1 = 79 > 78, so it starts the next line.
  std::string formats = "  ";
  size_t column = 2;
  std::istringstream words(batch_format_list());
  for (std::string word; words >> word;) {
    if (column + word.size() + 1 > 78) {
      formats += "\n  ";
      column = 2;
    } else if (column > 2) {
      // A word after the first on a line is preceded by one space, which is counted in column.
      formats += ' ';
      ++column;
    }
    formats += word;
    column += word.size();
  }
  // The key-script help comes last, after the wrapped formats.
  return text + "--convert formats:\n" + formats + "\n\n" + kKeyScriptHelp;
}

}  // namespace host
