// Key scripts: scripted keyboard and mouse input for a run (--keys, --keys-file).
// The parser is a pure function from the script's text to a list of events;
// the script player (player.h) delivers them when the program waits.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace host {

enum class ScriptEventKind : uint8_t {
  key,         // a BIOS key word (scan code << 8 | ASCII)
  ctrl_break,  // the user breaks
  move,        // the mouse moves to (x, y), driver coordinates
  click,       // press `buttons` at (x, y), release at the next delivery point
  wait,        // wait_ms of machine time pass before the next event
  shot,        // capture the screen as PNG into `file`
  text,        // capture the text screen into `file`
};

// Mouse buttons as the driver numbers them.
constexpr uint16_t kButtonLeft = 1, kButtonRight = 2;

struct ScriptEvent {
  ScriptEventKind kind = ScriptEventKind::key;
  bool urgent = false;  // written with '!': delivered at the very next check
  uint16_t key = 0;
  int x = 0, y = 0;
  uint16_t buttons = 0;
  uint32_t wait_ms = 0;
  std::string file;
};

struct ScriptParse {
  std::vector<ScriptEvent> events;
  std::string error;     // empty when the script is good
  size_t error_pos = 0;  // 0-based offset into the script of the fault
  bool ok() const { return error.empty(); }
};

ScriptParse parse_key_script(const std::string& script);

// The BIOS key word of a plain character as the US keyboard types it;
// 0 when the character is not on that keyboard.
uint16_t key_of_char(char c);
// The key word of a named key ("Enter", "F5", "Alt+X", ...), case-blind;
// 0 when there is no such key. Ctrl+Break is no key word: see the parser.
uint16_t key_of_name(const std::string& name);

// The script language as the host's --help shows it.
extern const char* const kKeyScriptHelp;

}  // namespace host
