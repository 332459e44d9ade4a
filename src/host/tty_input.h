// Terminal input: the bytes of keys, escape sequences and mouse reports
// turned into BIOS key words, Ctrl+Break and mouse events.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace host {

// What a run of terminal input bytes means to the machine.
struct TtyEvent {
  enum Kind { key, brk, mouse } kind = key;
  uint16_t word = 0;  // key: the BIOS word (scan << 8 | ASCII)
  int column = 0, row = 0;  // mouse: 0-based cell
  uint16_t buttons = 0;     // mouse: bit 0 left, bit 1 right
};

// Decodes terminal input. `more_may_follow`: the bytes end where more of a
// sequence could still arrive (a lone ESC is then held back). Returns the
// number of bytes used; undecodable sequences are used up and dropped.
size_t decode_tty_input(const std::string& bytes, bool more_may_follow, std::vector<TtyEvent>& out);

}  // namespace host
