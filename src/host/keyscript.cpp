// Key-script parser. The grammar:
//   script  := { char | "{{" | "}}" | "{" ["!"] body "}" }
//   body    := keyname | char | "Move" X Y | "Click" (L|R|LR) X Y
//            | "Wait" S | "Shot" FILE | "Text" FILE
// Line ends are skipped so that a script file can be split into lines.
#include "host/keyscript.h"

#include <array>
#include <cctype>
#include <cstdio>
#include <string_view>

namespace host {
namespace {

// Scan codes of the US keyboard for the printable characters 20h..7Eh.
// Shifted and unshifted characters of one key share its scan code.
constexpr std::array<uint8_t, 95> kScanOfPrintable = {
    // ' '   !     "     #     $     %     &     '     (     )     *     +     ,     -     .     /
    0x39, 0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28, 0x0A, 0x0B, 0x09, 0x0D, 0x33, 0x0C, 0x34, 0x35,
    // 0     1     2     3     4     5     6     7     8     9     :     ;     <     =     >     ?
    0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x27, 0x27, 0x33, 0x0D, 0x34, 0x35,
    // @     A     B     C     D     E     F     G     H     I     J     K     L     M     N     O
    0x03, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,
    // P     Q     R     S     T     U     V     W     X     Y     Z     [     \     ]     ^     _
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x07, 0x0C,
    // `     a     b     c     d     e     f     g     h     i     j     k     l     m     n     o
    0x29, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,
    // p     q     r     s     t     u     v     w     x     y     z     {     |     }     ~
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x29,
};

struct NamedKey {
  std::string_view name;
  uint16_t key;
};

// key_of_name searches this table front to back, before function keys and Alt+ names, matching
// names case-blind. Ctrl+Break has no entry because the parser turns it into its own event kind.
constexpr NamedKey kNamedKeys[] = {
    {"Enter", 0x1C0D},     {"Esc", 0x011B},   {"Space", 0x3920},  {"Tab", 0x0F09},
    {"Backspace", 0x0E08}, {"Up", 0x4800},    {"Down", 0x5000},   {"Left", 0x4B00},
    {"Right", 0x4D00},     {"PgUp", 0x4900},  {"PgDn", 0x5100},   {"Home", 0x4700},
    {"End", 0x4F00},       {"Ins", 0x5200},   {"Del", 0x5300},    {"Alt+Enter", 0x1C00},
    {"Ctrl+Backspace", 0x0E7F},
};

// Case-blind equality for ASCII names: the lengths must match, then each byte goes through
// tolower. The unsigned char cast keeps bytes above 7Fh within tolower's defined range.
bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// "F1".."F10" -> 1..10, else 0.
int function_key_number(std::string_view s) {
  // Only two or three characters with a leading F or f qualify, so "F" alone and "F100" give 0 at
  // once.
  if (s.size() < 2 || s.size() > 3 || (s[0] != 'F' && s[0] != 'f')) return 0;
  int n = 0;
  for (size_t i = 1; i < s.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(s[i]))) return 0;
    n = n * 10 + (s[i] - '0');
  }
  // A leading zero is refused, so "F01" and "F0" give 0 while "F10" gives 10. Numbers above 10,
  // such as "F11", give 0 too.
  return (n >= 1 && n <= 10 && s[1] != '0') ? n : 0;
}

// F1..F10 are scan codes 3Bh..44h; Alt+F1..Alt+F10 are 68h..71h.
uint16_t alt_key(std::string_view rest) {
  // A single letter keeps only the high byte of its plain key word, the scan code, so the ASCII
  // byte is zero.
  if (rest.size() == 1 && std::isalpha(static_cast<unsigned char>(rest[0]))) {
    char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(rest[0])));
    return static_cast<uint16_t>(key_of_char(upper) & 0xFF00);
  }
  // Worked example: "F1" gives f = 1 and (0x67 + 1) << 8 = 6800h, while "F10" gives 7100h.
  if (int f = function_key_number(rest)) return static_cast<uint16_t>((0x67 + f) << 8);
  if (same_name(rest, "Enter")) return 0x1C00;
  return 0;
}

// Splits a brace body into words separated by runs of blanks.
std::vector<std::pair<std::string, size_t>> split_words(const std::string& body, size_t base) {
  std::vector<std::pair<std::string, size_t>> words;
  size_t i = 0;
  // Only the space character separates words, so a tab inside braces stays part of a word.
  while (i < body.size()) {
    while (i < body.size() && body[i] == ' ') ++i;
    size_t start = i;
    while (i < body.size() && body[i] != ' ') ++i;
    if (i > start) words.emplace_back(body.substr(start, i - start), base + start);
  }
  return words;
}

// Accepts one to five decimal digits and nothing else, so a sign or "1e3" fails and the largest
// value, 99999, fits in int. No screen bound is checked here, and out is untouched on failure.
bool parse_coord(const std::string& s, int& out) {
  if (s.empty() || s.size() > 5) return false;
  int v = 0;
  for (char c : s) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    v = v * 10 + (c - '0');
  }
  out = v;
  return true;
}

// Seconds with an optional fraction ("2", "0.5", ".25", "1.") -> milliseconds.
bool parse_seconds(const std::string& s, uint32_t& ms) {
  // frac collects the fraction digits and scale is ten to the power of their count, so the
  // fraction is frac / scale.
  uint64_t whole = 0, frac = 0, scale = 1;
  bool dot = false, digits = false;
  for (char c : s) {
    // A second dot falls through to the last branch and fails, as does any other non-digit.
    if (c == '.' && !dot) {
      dot = true;
    } else if (std::isdigit(static_cast<unsigned char>(c))) {
      digits = true;
      if (!dot) {
        whole = whole * 10 + (c - '0');
        // The check runs digit by digit, so a long run of digits is refused before whole can
        // overflow, and the largest result still fits the 32-bit millisecond count.
        if (whole > 86400) return false;  // a day of waiting is surely a typing error
      } else if (scale < 1000000) {
        // Fraction digits past the sixth are read but ignored, which keeps frac * 1000 small.
        frac = frac * 10 + (c - '0');
        scale *= 10;
      }
    } else {
      return false;
    }
  }
  if (!digits) return false;
  // Rounds to the nearest millisecond. "0.5" gives (5000 + 5) / 10 = 500 ms; ".25" gives (25000 +
  // 50) / 100 = 250; "0.0005" gives (5000 + 5000) / 10000 = 1; "1." gives 1000; a lone "." was
  // refused above.
  ms = static_cast<uint32_t>(whole * 1000 + (frac * 1000 + scale / 2) / scale);
  return true;
}

// Walks the script once from the left, appending events to out_. s_ refers to the caller's string,
// so the parser must not outlive it.
class Parser {
 public:
  explicit Parser(const std::string& s) : s_(s) {}

  // Parsing stops at the first fault, so the result then holds the events parsed before the fault
  // together with the error.
  ScriptParse run() {
    while (pos_ < s_.size() && out_.ok()) step();
    return std::move(out_);
  }

 private:
  void fail(size_t pos, std::string message) {
    // Only the first fault is kept; a later call does not overwrite its message or position.
    if (!out_.ok()) return;
    out_.error = std::move(message);
    out_.error_pos = pos;
  }

  void add_key(uint16_t key, bool urgent) {
    ScriptEvent e;
    e.key = key;
    e.urgent = urgent;
    out_.events.push_back(e);
  }

  void step() {
    char c = s_[pos_];
    if (c == '\n' || c == '\r') {
      ++pos_;
    } else if (c == '{' && pos_ + 1 < s_.size() && s_[pos_ + 1] == '{') {
      // The doubled brace is tested before the lone '{', so "{{" types one '{' instead of opening
      // a body.
      add_key(key_of_char('{'), false);
      pos_ += 2;
    } else if (c == '}') {
      if (pos_ + 1 < s_.size() && s_[pos_ + 1] == '}') {
        add_key(key_of_char('}'), false);
        pos_ += 2;
      } else {
        fail(pos_, "'}' without '{' (type a brace as '}}')");
      }
    } else if (c == '{') {
      braced();
    } else {
      plain(c, pos_, false);
      ++pos_;
    }
  }

  void plain(char c, size_t at, bool urgent) {
    // key_of_char refuses control characters, so a tab in the script is mapped to the same word as
    // {Tab}. Other control bytes, and any byte above 7Eh, fail.
    uint16_t key = c == '\t' ? 0x0F09 : key_of_char(c);
    if (key == 0) return fail(at, "character not on the keyboard");
    add_key(key, urgent);
  }

  void braced() {
    size_t open = pos_;
    // The body ends at the first '}', so a body can never hold a closing brace.
    size_t close = s_.find('}', open + 1);
    size_t nl = s_.find('\n', open + 1);
    // A line end before the closing brace is an error, so a brace opened on one line of a script
    // file cannot close on the next.
    if (close == std::string::npos || (nl != std::string::npos && nl < close))
      return fail(open, "'{' without '}'");
    pos_ = close + 1;
    size_t body_at = open + 1;
    bool urgent = false;
    // A '!' right after the brace marks the event urgent; "{!}" leaves an empty body and fails
    // below.
    if (body_at < close && s_[body_at] == '!') {
      urgent = true;
      ++body_at;
    }
    std::string body = s_.substr(body_at, close - body_at);
    if (body.empty()) return fail(body_at, "empty braces");
    // A one-character body types that character, so "{x}" equals "x", "{!x}" is an urgent x, and
    // "{ }" types a space.
    if (body.size() == 1) return plain(body[0], body_at, urgent);
    auto words = split_words(body, body_at);
    // A body of blanks only, such as "{   }", has no words.
    if (words.empty()) return fail(body_at, "empty braces");
    const std::string& name = words[0].first;
    // The command words are tested before key names, and each handler reports its own faults.
    if (same_name(name, "Move")) return mouse(words, urgent, false);
    if (same_name(name, "Click")) return mouse(words, urgent, true);
    if (same_name(name, "Wait")) return wait(words, urgent);
    if (same_name(name, "Shot") || same_name(name, "Text")) return capture(body, body_at, words, urgent);
    // Only key names remain at this point, and each is one word.
    if (words.size() > 1) return fail(words[1].second, "a key name takes no argument");
    if (same_name(name, "Ctrl+Break")) {
      ScriptEvent e;
      e.kind = ScriptEventKind::ctrl_break;
      e.urgent = urgent;
      out_.events.push_back(e);
      return;
    }
    uint16_t key = key_of_name(name);
    if (key == 0) return fail(words[0].second, "unknown key name '" + name + "'");
    add_key(key, urgent);
  }

  void mouse(const std::vector<std::pair<std::string, size_t>>& words, bool urgent, bool click) {
    ScriptEvent e;
    e.kind = click ? ScriptEventKind::click : ScriptEventKind::move;
    e.urgent = urgent;
    // first is the index of the X word: 1 for Move, and 2 for Click, whose second word is the
    // button.
    size_t first = 1;
    if (click) {
      if (words.size() < 2) return fail(words[0].second, "Click needs L, R or LR and X Y");
      const std::string& b = words[1].first;
      if (same_name(b, "L")) e.buttons = kButtonLeft;
      else if (same_name(b, "R")) e.buttons = kButtonRight;
      else if (same_name(b, "LR")) e.buttons = kButtonLeft | kButtonRight;
      else return fail(words[1].second, "mouse button must be L, R or LR");
      first = 2;
    }
    // Exactly two coordinates must follow, so "{Move 10}" and "{Move 1 2 3}" both fail at the
    // command word.
    if (words.size() != first + 2) return fail(words[0].second, words[0].first + " needs X Y");
    if (!parse_coord(words[first].first, e.x)) return fail(words[first].second, "bad X coordinate");
    if (!parse_coord(words[first + 1].first, e.y)) return fail(words[first + 1].second, "bad Y coordinate");
    out_.events.push_back(e);
  }

  void wait(const std::vector<std::pair<std::string, size_t>>& words, bool urgent) {
    // The position is one before the command word, which is the '!' when no blank follows it. A
    // wait is never urgent.
    if (urgent) return fail(words[0].second - 1, "'!' does not apply to Wait");
    if (words.size() != 2) return fail(words[0].second, "Wait needs one number of seconds");
    ScriptEvent e;
    e.kind = ScriptEventKind::wait;
    if (!parse_seconds(words[1].first, e.wait_ms)) return fail(words[1].second, "bad number of seconds");
    out_.events.push_back(e);
  }

  void capture(const std::string& body, size_t body_at,
               const std::vector<std::pair<std::string, size_t>>& words, bool urgent) {
    if (words.size() < 2) return fail(words[0].second, words[0].first + " needs a file name");
    // The file name is the rest of the body, so that it may hold blanks.
    size_t from = words[1].second - body_at;
    // from is the second word's offset within the body and to is the body's last non-blank, so
    // "{Shot my pic.png }" yields "my pic.png".
    size_t to = body.find_last_not_of(' ');
    ScriptEvent e;
    e.kind = same_name(words[0].first, "Shot") ? ScriptEventKind::shot : ScriptEventKind::text;
    e.urgent = urgent;
    e.file = body.substr(from, to + 1 - from);
    out_.events.push_back(e);
  }

  // The parser's state: the script text, the offset of the next character to read, and the result
  // being built.
  const std::string& s_;
  size_t pos_ = 0;
  ScriptParse out_;
};

}  // namespace

uint16_t key_of_char(char c) {
  // With a signed char, bytes above 7Fh are negative and fail this test too, so only 20h..7Eh
  // index the 95-entry table.
  if (c < 0x20 || c > 0x7E) return 0;
  // The table's scan code goes in the high byte and the character itself in the low byte; for
  // example 'a' reads entry 65 ('a' - 20h) and keeps 61h as its low byte.
  return static_cast<uint16_t>(kScanOfPrintable[c - 0x20] << 8 | static_cast<uint8_t>(c));
}

uint16_t key_of_name(const std::string& name) {
  for (const NamedKey& k : kNamedKeys)
    if (same_name(name, k.name)) return k.key;
  // F1..F10 give 3Bh..44h in the high byte and no ASCII: "F5" is (0x3A + 5) << 8 = 3F00h.
  if (int f = function_key_number(name)) return static_cast<uint16_t>((0x3A + f) << 8);
  // The prefix must be followed by at least one character, so "Alt+" alone is unknown. The prefix
  // is case-blind too, so "alt+f4" reaches alt_key with "f4".
  if (name.size() > 4 && same_name(std::string_view(name).substr(0, 4), "Alt+"))
    return alt_key(std::string_view(name).substr(4));
  return 0;
}

ScriptParse parse_key_script(const std::string& script) { return Parser(script).run(); }

// host_help_text appends this text last, after the list of --convert formats.
const char* const kKeyScriptHelp =
    "Key scripts (--keys=SCRIPT, --keys-file=FILE):\n"
    "  a plain character types that key (US keyboard scan codes); line ends are skipped\n"
    "  {Enter} {Esc} {Space} {Tab} {Backspace} {Up} {Down} {Left} {Right} {PgUp} {PgDn}\n"
    "  {Home} {End} {Ins} {Del} {F1}..{F10} {Alt+A}..{Alt+Z} {Alt+F1}..{Alt+F10}\n"
    "  {Alt+Enter} {Ctrl+Break} {Ctrl+Backspace}; {{ and }} type braces\n"
    "  {Move X Y}          move the mouse to driver coordinates X Y (text mode: 640 x 200)\n"
    "  {Click L X Y}       press the left button there ({Click R X Y}, {Click LR X Y});\n"
    "                      it is released at the next delivery point\n"
    "  {Wait S}            let S seconds (decimals allowed) of machine time pass first\n"
    "  {Shot FILE}         write a PNG screenshot when the program next waits\n"
    "  {Text FILE}         write the 80 x 25 text screen when the program next waits\n"
    "  {!Esc} {!x}         '!' after the brace: deliver at the very next input check,\n"
    "                      even while the program draws\n"
    "Events are delivered one at a time when the program waits for input. When a\n"
    "headless run's script has run out and the program waits, the run ends as\n"
    "Ctrl+Break would, with exit status 3 (after --shot and --text are written).\n";

}  // namespace host
