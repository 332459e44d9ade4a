// dorncfg: prints the display configuration block kept inside a dornex
// executable, or rewrites it in place from a text file.
//
//   dorncfg PROGRAM            print the block as text
//   dorncfg PROGRAM FILE.CFG   check FILE.CFG and write it into PROGRAM
//   dorncfg --help             the text format
//
// Exit status: 0 done; 1 the program file cannot be read or written or holds
// no single block; 2 the configuration text is refused (nothing is written).
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "display/config.h"

namespace {

// memcmp compares all 16 bytes, so the NUL after the text must be in the file too.
constexpr char kMarker[16] = "Mode Structures";  // 15 characters and a NUL
// Exit statuses of main besides 0.
constexpr int kExitIo = 1, kExitRefused = 2;

// Goes to stdout for --help or -h, and to stderr when the argument count is wrong.
constexpr const char* kHelp = R"(usage: dorncfg PROGRAM            print PROGRAM's display configuration
       dorncfg PROGRAM FILE.CFG   rewrite it from FILE.CFG
       dorncfg --help             this text

PROGRAM is a dornex executable; its configuration block is found by the
marker "Mode Structures" and rewritten in place. DORNEL itself never changes
the block on disk.

Text format (what the first form prints). One setting per line; blank lines
and everything after '#' are ignored; numbers are decimal or 0x hexadecimal.

  chip_name "Tseng ET-4000"   display name in the menu header, up to 49 characters
  chip_key TS4000             chipset key, one of:
                                GENERIC AHEADA AHEADB ATIOLD ATINEW CIRRUS
                                CHIPSTECH EVEREX EVBIOS GENOA HEADLAND OAK
                                PARADISE TRI88BR TRI88CS TRI89 TS3000 TS4000
                                TS4000HI WD90C VIDEO7 VESA ZYMOS S3 NCR
                                REALTEK QVISION PRIMUS ACUMOS
  memory 16                   video memory in 64 KB units (1 to 65535)
  menu_attr 0x1E              text attribute of the menu screens (0 to 255)
  mode TABLE INDEX FIELDS...  one mode entry in use

TABLE is 256, 16 or hi; INDEX is 0 to 9. Entries not listed are empty. The
17 FIELDS, in this order:

  kind        0 16 colours, 1 256 colours, 2 15-bit, 3 16-bit, 4 24-bit, 5 32-bit
  dac         1 colours through the DAC, 0 through the 16 EGA palette registers
  ax bx cx dx the video BIOS call that sets the mode (ax 0x4F02: VESA mode bx;
              ax 8514: the 8514/A in adapter mode bx)
  width height colours bytes_per_line
  virtual_rows    0 = computed when the mode is applied
  granularity_kb  bank window granularity; must divide 64
  planes          4 for planar 16-colour modes, else 1
  memory_units    64 KB banks the mode cycles through: 0 (all the memory) or a
                  power of two not above memory
  bank_a bank_b   VESA windows A and B positioned on a bank switch
  vesa_info       1 when built from extended VESA mode information

Rules checked before anything is written: each table's entries in use come
first, without gaps, ordered by width then height; the 256 table holds kind 1
only, the 16 table kind 0 only, the hi table kinds 2 to 5 grouped richest
kind first and ordered by size within each kind; width, height and
bytes_per_line are nonzero; planes is 1 or 4. The marker and the reserved
byte are kept as they are in PROGRAM.
)";

// ---- The block inside the program file ---------------------------------------

struct ProgramFile {
  // File the block is written back to.
  std::string path;
  // The whole file as read; only the block's bytes are ever written back.
  std::vector<char> bytes;
  // The block starts at the marker.
  size_t offset = 0;  // of the marker
};

// Returns false so callers can return its result directly.
bool fail_io(const std::string& message) {
  std::fprintf(stderr, "dorncfg: %s\n", message.c_str());
  return false;
}

// Tries every offset that still leaves room for a whole ConfigBlock, so a marker too near the end
// is not counted, and a file shorter than a block finds none. The 'M' test skips most offsets
// before the memcmp. Exactly one hit is accepted.
bool load_program(const std::string& path, ProgramFile& file) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return fail_io("cannot open " + path);
  file.path = path;
  file.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  std::vector<size_t> found;
  const char* data = file.bytes.data();
  for (size_t i = 0; i + sizeof(ConfigBlock) <= file.bytes.size(); ++i) {
    if (data[i] == 'M' && std::memcmp(data + i, kMarker, sizeof kMarker) == 0) found.push_back(i);
  }
  if (found.empty()) return fail_io(path + ": no configuration block (marker \"Mode Structures\" not found)");
  if (found.size() > 1) return fail_io(path + ": more than one configuration block marker");
  file.offset = found[0];
  return true;
}

// load_program has already made sure that sizeof b bytes follow the offset.
ConfigBlock block_of(const ProgramFile& file) {
  ConfigBlock b;
  std::memcpy(&b, file.bytes.data() + file.offset, sizeof b);
  return b;
}

// Opening in and out keeps the file's length and every byte outside the block. The write covers
// the whole block, marker and reserved byte included, as block_of copied them in.
bool store_program(const ProgramFile& file, const ConfigBlock& b) {
  std::fstream out(file.path, std::ios::binary | std::ios::in | std::ios::out);
  if (!out) return fail_io("cannot write " + file.path);
  out.seekp(std::streamoff(file.offset));
  out.write(reinterpret_cast<const char*>(&b), sizeof b);
  if (!out) return fail_io("write to " + file.path + " failed");
  return true;
}

// ---- Printing -------------------------------------------------------------------

constexpr const char* kTableNames[3] = {"256", "16", "hi"};

// 0 is modes_256, 1 is modes_16, and any other value is modes_hi.
const ModeEntry* table_of(const ConfigBlock& b, int t) {
  return t == 0 ? b.modes_256 : t == 1 ? b.modes_16 : b.modes_hi;
}
ModeEntry* table_of(ConfigBlock& b, int t) {
  return t == 0 ? b.modes_256 : t == 1 ? b.modes_16 : b.modes_hi;
}

// A fixed-size text field up to its first NUL.
std::string field_text(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

// Prints the 17 fields in kEntryFields order, with the registers as 0x hex, in a form read_entry
// reads back.
void print_entry(const char* table, int index, const ModeEntry& e) {
  std::printf("mode %-3s %d  %d %d 0x%04X 0x%04X 0x%04X 0x%04X  %4u %4u %3u %4u %4u  %2u %u %u %u %u %u\n", table,
              index, e.mode_kind, e.has_dac, e.reg_ax, e.reg_bx, e.reg_cx, e.reg_dx, e.width, e.height, e.colours,
              e.bytes_per_line, e.virtual_rows, e.granularity_kb, e.plane_count, e.memory_units, e.bank_param_a,
              e.bank_param_b, e.from_vesa_info);
}

// An entry with width 0 is empty and is not printed; check_table uses the same test.
void print_block(const ConfigBlock& b) {
  std::printf("# DORNEL display configuration (dorncfg --help describes this text)\n");
  std::printf("chip_name \"%s\"\n", field_text(b.chip_name, sizeof b.chip_name).c_str());
  std::printf("chip_key %s\n", field_text(b.chip_key, sizeof b.chip_key).c_str());
  std::printf("memory %u\n", b.video_memory_64k);
  std::printf("menu_attr 0x%02X\n", b.menu_attr);
  std::printf("#    table idx kind dac ax bx cx dx  width height colours bytes_per_line virtual_rows"
              "  granularity_kb planes memory_units bank_a bank_b vesa_info\n");
  for (int t = 0; t < 3; ++t) {
    for (int i = 0; i < kModesPerTable; ++i) {
      const ModeEntry& e = table_of(b, t)[i];
      if (e.width != 0) print_entry(kTableNames[t], i, e);
    }
  }
}

// ---- Reading the text -----------------------------------------------------------

struct Reader {
  std::string name;
  // 0 marks messages about the file as a whole.
  int line = 0;
  // Cleared by the first refusal; read_configuration then reads no more lines.
  bool ok = true;

  // Always returns false, so a check can end with its result.
  bool refuse(const std::string& message) {
    if (line > 0) {
      std::fprintf(stderr, "dorncfg: %s:%d: %s\n", name.c_str(), line, message.c_str());
    } else {
      std::fprintf(stderr, "dorncfg: %s: %s\n", name.c_str(), message.c_str());
    }
    ok = false;
    return false;
  }
};

// The parameters run max then min, unlike number(). Hex needs a digit after 0x, a minus sign
// counts only in decimal, and past 0x7FFFFFFF the text is refused. For example, "0x1E" gives 30,
// and "-1" with min 0 fails the final range test after value is already written.
bool parse_number(const std::string& text, long max, long min, long& value) {
  if (text.empty()) return false;
  const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  const bool negative = !hex && text[0] == '-';
  const size_t first = hex ? 2 : negative ? 1 : 0;
  if (first >= text.size()) return false;
  long v = 0;
  for (size_t i = first; i < text.size(); ++i) {
    const int c = std::tolower(static_cast<unsigned char>(text[i]));
    int digit;
    if (std::isdigit(c)) digit = c - '0';
    else if (hex && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else return false;
    v = v * (hex ? 16 : 10) + digit;
    if (v > 0x7FFFFFFF) return false;
  }
  value = negative ? -v : v;
  return value >= min && value <= max;
}

// Parses within min..max, or refuses with the field name and the range.
bool number(Reader& r, const std::string& text, const char* what, long min, long max, long& value) {
  if (parse_number(text, max, min, value)) return true;
  return r.refuse(std::string(what) + ": \"" + text + "\" is not a number from " + std::to_string(min) + " to " +
                  std::to_string(max));
}

// chip_name "text": everything between the first and the last quote.
bool read_name(Reader& r, const std::string& rest, ConfigBlock& b) {
  // With no quote or a single one, open equals close and the line is refused; inner quotes stay in
  // the name. The name must leave room for a NUL, and the field is zeroed so no old bytes follow
  // it.
  const size_t open = rest.find('"'), close = rest.rfind('"');
  if (open == std::string::npos || close == open) return r.refuse("chip_name wants a quoted name");
  const std::string name = rest.substr(open + 1, close - open - 1);
  if (name.size() >= sizeof b.chip_name) return r.refuse("chip_name is longer than 49 characters");
  std::memset(b.chip_name, 0, sizeof b.chip_name);
  std::memcpy(b.chip_name, name.data(), name.size());
  return true;
}

// Must equal one of kChipsetKeys exactly, case included; the field is zeroed before the copy.
bool read_key(Reader& r, const std::string& key, ConfigBlock& b) {
  bool known = false;
  for (const char* k : kChipsetKeys) known = known || key == k;
  if (!known) return r.refuse("chip_key \"" + key + "\" is not one of the chipset keys (see dorncfg --help)");
  std::memset(b.chip_key, 0, sizeof b.chip_key);
  std::memcpy(b.chip_key, key.data(), key.size());
  return true;
}

struct FieldRange {
  const char* name;
  long min, max;
};
// Field order on a mode line and each field's range before read_entry narrows it to its member
// type; check_entry tests granularity_kb and planes further.
constexpr FieldRange kEntryFields[17] = {
    {"kind", 0, 5},         {"dac", 0, 255},        {"ax", 0, 0xFFFF},           {"bx", 0, 0xFFFF},
    {"cx", 0, 0xFFFF},      {"dx", 0, 0xFFFF},      {"width", 1, 0xFFFF},        {"height", 1, 0xFFFF},
    {"colours", 0, 0xFFFF}, {"bytes_per_line", 1, 0xFFFF}, {"virtual_rows", 0, 0xFFFF}, {"granularity_kb", 1, 64},
    {"planes", 1, 4},       {"memory_units", 0, 255}, {"bank_a", 0, 255},        {"bank_b", 0, 255},
    {"vesa_info", 0, 255},
};

// Marks the slot in seen so a second line for it is refused, then needs exactly 17 numbers.
bool read_entry(Reader& r, std::istringstream& words, ConfigBlock& b, bool (&seen)[3][kModesPerTable]) {
  std::string table, index_text;
  words >> table >> index_text;
  int t = -1;
  for (int i = 0; i < 3; ++i) {
    if (table == kTableNames[i]) t = i;
  }
  if (t < 0) return r.refuse("mode table \"" + table + "\" is not 256, 16 or hi");
  long index;
  // The index is range-checked before it is used in seen.
  if (!number(r, index_text, "mode index", 0, kModesPerTable - 1, index)) return false;
  if (seen[t][index]) return r.refuse("mode " + table + " " + index_text + " is given twice");
  seen[t][index] = true;
  long v[17];
  std::string word;
  for (int f = 0; f < 17; ++f) {
    if (!(words >> word)) return r.refuse(std::string("mode line ends before ") + kEntryFields[f].name);
    if (!number(r, word, kEntryFields[f].name, kEntryFields[f].min, kEntryFields[f].max, v[f])) return false;
  }
  if (words >> word) return r.refuse("mode line has more than 17 fields");
  ModeEntry& e = table_of(b, t)[index];
  // The initializer follows ModeEntry's member order, which kEntryFields must match; kind is the
  // one signed field.
  e = ModeEntry{int8_t(v[0]), uint8_t(v[1]), uint16_t(v[2]), uint16_t(v[3]), uint16_t(v[4]), uint16_t(v[5]),
                uint16_t(v[6]), uint16_t(v[7]), uint16_t(v[8]), uint16_t(v[9]), uint16_t(v[10]), uint8_t(v[11]),
                uint8_t(v[12]), uint8_t(v[13]), uint8_t(v[14]), uint8_t(v[15]), uint8_t(v[16])};
  return true;
}

// settings records which of the four single settings have appeared; a setting given twice keeps
// its last value.
bool read_line(Reader& r, const std::string& raw, ConfigBlock& b, bool (&seen)[3][kModesPerTable],
               bool (&settings)[4]) {
  std::string text = raw;
  const size_t hash = text.find('#');
  // A '#' inside the quoted chip name is part of the name.
  const size_t quote = text.find('"');
  // A '#' counts as a comment only before any quote, so chip_name "A#1" keeps it; read_name takes
  // the last quote, so text after the closing quote is dropped.
  if (hash != std::string::npos && (quote == std::string::npos || hash < quote)) text.erase(hash);
  std::istringstream words(text);
  std::string keyword;
  // A blank or comment-only line is accepted.
  if (!(words >> keyword)) return true;
  std::string rest;
  std::getline(words, rest);
  std::istringstream rest_words(rest);
  std::string value, extra;
  long n;
  // These two come before the one-value check: a mode line has many words, and a chip name may
  // hold blanks.
  if (keyword == "mode") return read_entry(r, rest_words, b, seen);
  // The setting is marked seen even if its value is refused; the refusal stops reading anyway.
  if (keyword == "chip_name") return (settings[0] = true, read_name(r, rest, b));
  rest_words >> value;
  // A missing value leaves value empty, which the number or key check refuses.
  if (rest_words >> extra) return r.refuse(keyword + " takes one value");
  if (keyword == "chip_key") return (settings[1] = true, read_key(r, value, b));
  if (keyword == "memory") {
    settings[2] = true;
    if (!number(r, value, "memory", 1, 0xFFFF, n)) return false;
    b.video_memory_64k = uint16_t(n);
    return true;
  }
  if (keyword == "menu_attr") {
    settings[3] = true;
    if (!number(r, value, "menu_attr", 0, 255, n)) return false;
    b.menu_attr = uint8_t(n);
    return true;
  }
  return r.refuse("unknown setting \"" + keyword + "\"");
}

// ---- The rules DORNEL relies on ---------------------------------------------------

bool size_before(const ModeEntry& a, const ModeEntry& b) {
  // Equal sizes count as in order because the height test is <=.
  return a.width < b.width || (a.width == b.width && a.height <= b.height);
}

// Checks the kind allowed in each table, a granularity of 1, 2, 4, 8, 16, 32 or 64, and planes of
// 1 or 4. memory_units must be 0 or a power of two up to memory: 12 fails since 12 & 11 = 8, while
// 16 passes with memory 16.
bool check_entry(Reader& r, const ConfigBlock& b, int t, int i) {
  const ModeEntry& e = table_of(b, t)[i];
  const std::string where = std::string("mode ") + kTableNames[t] + " " + std::to_string(i) + ": ";
  if (t == 0 && e.mode_kind != 1) return r.refuse(where + "the 256 table holds kind 1 only");
  if (t == 1 && e.mode_kind != 0) return r.refuse(where + "the 16 table holds kind 0 only");
  if (t == 2 && e.mode_kind < 2) return r.refuse(where + "the hi table holds kinds 2 to 5 only");
  if (64 % e.granularity_kb != 0) return r.refuse(where + "granularity_kb must divide 64");
  if (e.plane_count != 1 && e.plane_count != 4) return r.refuse(where + "planes must be 1 or 4");
  const unsigned units = e.memory_units;
  if (units != 0 && ((units & (units - 1)) != 0 || units > b.video_memory_64k)) {
    return r.refuse(where + "memory_units must be 0 or a power of two not above memory");
  }
  return true;
}

// An empty entry ends the table, and any entry in use after it is refused. In the hi table the
// kind may not rise, and sizes are compared only within a run of one kind, so kind 4 at 800 x 600
// followed by kind 2 at 640 x 480 passes.
bool check_table(Reader& r, const ConfigBlock& b, int t) {
  const ModeEntry* table = table_of(b, t);
  bool ended = false;
  for (int i = 0; i < kModesPerTable; ++i) {
    const ModeEntry& e = table[i];
    const std::string where = std::string("mode ") + kTableNames[t] + " " + std::to_string(i) + ": ";
    if (e.width == 0) {
      ended = true;
      continue;
    }
    if (ended) return r.refuse(where + "entries in use must come first, without a gap");
    if (!check_entry(r, b, t, i)) return false;
    if (i == 0) continue;
    const ModeEntry& prev = table[i - 1];
    if (t == 2 && prev.mode_kind < e.mode_kind) return r.refuse(where + "hi kinds go richest first");
    if ((t != 2 || prev.mode_kind == e.mode_kind) && !size_before(prev, e)) {
      return r.refuse(where + "entries go from the smallest screen to the largest");
    }
  }
  return true;
}

bool read_configuration(const std::string& path, ConfigBlock& b) {
  std::ifstream in(path);
  Reader r;
  r.name = path;
  if (!in) return r.refuse("cannot open the configuration text");
  // The tables are cleared so unlisted entries end up empty, while the four settings must still
  // appear at least once. The table rules run after the whole text because memory_units is checked
  // against memory, which may come later.
  std::memset(b.modes_256, 0, sizeof b.modes_256);
  std::memset(b.modes_16, 0, sizeof b.modes_16);
  std::memset(b.modes_hi, 0, sizeof b.modes_hi);
  bool seen[3][kModesPerTable] = {};
  bool settings[4] = {};
  std::string line;
  while (r.ok && std::getline(in, line)) {
    ++r.line;
    read_line(r, line, b, seen, settings);
  }
  if (!r.ok) return false;
  // Messages from here on concern the whole text, so they carry no line number.
  r.line = 0;
  static constexpr const char* kSettingNames[4] = {"chip_name", "chip_key", "memory", "menu_attr"};
  for (int s = 0; s < 4; ++s) {
    if (!settings[s]) return r.refuse(std::string("no ") + kSettingNames[s] + " line");
  }
  for (int t = 0; t < 3; ++t) {
    if (!check_table(r, b, t)) return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(kHelp, stdout);
    return 0;
  }
  // Any count other than one or two arguments prints the usage and fails.
  if (argc != 2 && argc != 3) {
    std::fputs(kHelp, stderr);
    return kExitIo;
  }
  ProgramFile file;
  if (!load_program(argv[1], file)) return kExitIo;
  // The block comes from the program before the text is read, so fields the text never sets keep
  // the program's bytes. A refused text returns before anything is written.
  ConfigBlock block = block_of(file);
  if (argc == 2) {
    print_block(block);
    return 0;
  }
  if (!read_configuration(argv[2], block)) return kExitRefused;
  return store_program(file, block) ? 0 : kExitIo;
}
