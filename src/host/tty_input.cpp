// Terminal input: keys, escape sequences and mouse reports.
#include "host/tty_input.h"

#include "host/keyscript.h"
#include "machine/video.h"

namespace host {
namespace {

// ---- Keys ---------------------------------------------------------------------------

constexpr uint16_t kEsc = 0x011B, kEnter = 0x1C0D, kBackspace = 0x0E08, kTab = 0x0F09;
constexpr int kShift = 1, kAlt = 2, kCtrl = 4;

struct NamedKey {
  uint16_t plain, shift, ctrl, alt;
};
constexpr NamedKey kUp{0x4800, 0x4800, 0x8D00, 0x9800}, kDown{0x5000, 0x5000, 0x9100, 0xA000},
    kLeft{0x4B00, 0x4B00, 0x7300, 0x9B00}, kRight{0x4D00, 0x4D00, 0x7400, 0x9D00},
    kPgUp{0x4900, 0x4900, 0x8400, 0x9900}, kPgDn{0x5100, 0x5100, 0x7600, 0xA100},
    kHome{0x4700, 0x4700, 0x7700, 0x9700}, kEnd{0x4F00, 0x4F00, 0x7500, 0x9F00},
    kIns{0x5200, 0x5200, 0x9200, 0xA200}, kDel{0x5300, 0x5300, 0x9300, 0xA300};

uint16_t pick(const NamedKey& k, int mods) {
  if (mods & kAlt) return k.alt;
  if (mods & kCtrl) return k.ctrl;
  if (mods & kShift) return k.shift;
  return k.plain;
}

// F1..F10: plain 3Bh.., Shift 54h.., Ctrl 5Eh.., Alt 68h..; F11 and F12 apart.
uint16_t function_key(int n, int mods) {
  if (n >= 11) {
    const int base = (mods & kAlt) ? 0x8B : (mods & kCtrl) ? 0x89 : (mods & kShift) ? 0x87 : 0x85;
    return uint16_t((base + n - 11) << 8);
  }
  const int base = (mods & kAlt) ? 0x68 : (mods & kCtrl) ? 0x5E : (mods & kShift) ? 0x54 : 0x3B;
  return uint16_t((base + n - 1) << 8);
}

// Alt with a character: letters give their scan code, digits 78h.., Enter 1C00h.
uint16_t alt_key(char c) {
  if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  if (c >= 'a' && c <= 'z') return uint16_t(key_of_char(c) & 0xFF00);
  if (c >= '1' && c <= '9') return uint16_t((0x78 + c - '1') << 8);
  if (c == '0') return 0x8100;
  if (c == '\r' || c == '\n') return 0x1C00;
  return 0;
}

// A control byte as the keyboard gives it.
uint16_t control_key(uint8_t c) {
  switch (c) {
    case 0x0D:
    case 0x0A: return kEnter;
    case 0x7F:
    case 0x08: return kBackspace;
    case 0x09: return kTab;
    case 0x1B: return kEsc;
    default: break;
  }
  if (c >= 1 && c <= 26) return uint16_t((key_of_char(char('a' + c - 1)) & 0xFF00) | c);
  return 0;
}

// The key a CSI or SS3 sequence's final byte and first parameter name.
uint16_t sequence_key(char final, int p0, int mods) {
  switch (final) {
    case 'A': return pick(kUp, mods);
    case 'B': return pick(kDown, mods);
    case 'C': return pick(kRight, mods);
    case 'D': return pick(kLeft, mods);
    case 'H': return pick(kHome, mods);
    case 'F': return pick(kEnd, mods);
    case 'P': case 'Q': case 'R': case 'S': return function_key(final - 'P' + 1, mods);
    case 'Z': return 0x0F00;  // Shift+Tab
    case '~': break;
    default: return 0;
  }
  switch (p0) {
    case 1: case 7: return pick(kHome, mods);
    case 2: return pick(kIns, mods);
    case 3: return pick(kDel, mods);
    case 4: case 8: return pick(kEnd, mods);
    case 5: return pick(kPgUp, mods);
    case 6: return pick(kPgDn, mods);
    case 11: case 12: case 13: case 14: case 15: return function_key(p0 - 10, mods);
    case 17: case 18: case 19: case 20: case 21: return function_key(p0 - 11, mods);
    case 23: case 24: return function_key(p0 - 12, mods);
    default: return 0;
  }
}

struct Sequence {
  size_t length = 0;  // 0: incomplete
  int params[4] = {0, 0, 0, 0};
  int count = 0;
  char final = 0;
  bool mouse = false;  // "ESC [ <"
};

// Parses "ESC [ ..." or "ESC O x" starting at `at` (the ESC).
Sequence parse_sequence(const std::string& b, size_t at) {
  Sequence s;
  size_t i = at + 2;
  if (b[at + 1] == 'O') {
    if (i < b.size()) {
      s.final = b[i];
      s.length = 3;
    }
    return s;
  }
  if (i < b.size() && b[i] == '<') {
    s.mouse = true;
    ++i;
  } else if (i < b.size() && b[i] == '[') {  // the Linux console's F1..F5: ESC [ [ A..E
    if (i + 1 < b.size()) {
      s.params[0] = b[i + 1] - 'A' + 11;
      s.final = '~';
      s.count = 1;
      s.length = 4;
    }
    return s;
  }
  for (; i < b.size() && i - at < 32; ++i) {
    const char c = b[i];
    if (c >= '0' && c <= '9') {
      if (s.count == 0) s.count = 1;
      if (s.count <= 4) s.params[s.count - 1] = std::min(s.params[s.count - 1] * 10 + (c - '0'), 9999);
    } else if (c == ';') {
      if (s.count == 0) s.count = 1;
      ++s.count;
    } else if (c >= 0x40 && c <= 0x7E) {
      s.final = c;
      s.length = i - at + 1;
      return s;
    }
  }
  if (i - at >= 32) s.length = i - at;  // runaway: drop it
  return s;
}

struct MouseTrack {
  uint16_t buttons = 0;
};
MouseTrack g_mouse_track;

void mouse_event(const Sequence& s, std::vector<TtyEvent>& out) {
  const int b = s.params[0];
  if (b & 64) return;  // wheel
  const bool release = s.final == 'm';
  const int which = b & 3;
  uint16_t bit = which == 0 ? 1 : which == 2 ? 2 : 0;
  if (!(b & 32) && bit) {
    if (release) {
      g_mouse_track.buttons &= uint16_t(~bit);
    } else {
      g_mouse_track.buttons |= bit;
    }
  }
  TtyEvent e;
  e.kind = TtyEvent::mouse;
  e.column = std::max(0, s.params[1] - 1);
  e.row = std::max(0, s.params[2] - 1);
  e.buttons = g_mouse_track.buttons;
  out.push_back(e);
}

void push_key(uint16_t word, std::vector<TtyEvent>& out) {
  if (!word) return;
  TtyEvent e;
  e.word = word;
  out.push_back(e);
}

// A UTF-8 character typed: the code page 437 byte that shows it, if any.
size_t utf8_key(const std::string& b, size_t i, bool more, std::vector<TtyEvent>& out) {
  const uint8_t c = uint8_t(b[i]);
  const size_t n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
  if (i + n > b.size()) return more ? 0 : b.size() - i;
  uint32_t u = n == 1 ? c : c & (0x7F >> n);
  for (size_t k = 1; k < n; ++k) u = (u << 6) | (uint8_t(b[i + k]) & 0x3F);
  for (int ch = 128; ch < 256; ++ch)
    if (mach::kCp437ToUnicode[ch] == u) push_key(uint16_t(ch), out);
  return n;
}

}  // namespace

size_t decode_tty_input(const std::string& b, bool more, std::vector<TtyEvent>& out) {
  size_t i = 0;
  while (i < b.size()) {
    const uint8_t c = uint8_t(b[i]);
    if (c == 0x1B) {
      if (i + 1 >= b.size()) {
        if (more) break;
        push_key(kEsc, out);
        ++i;
        continue;
      }
      size_t at = i;
      int alt = 0;
      // ESC ESC [ ...: Alt with a named key, as some terminals send it.
      if (b[i + 1] == 0x1B && i + 2 < b.size() && (b[i + 2] == '[' || b[i + 2] == 'O')) {
        at = i + 1;
        alt = kAlt;
      }
      const char next = b[at + 1];
      if (next == '[' || next == 'O') {
        const Sequence s = parse_sequence(b, at);
        if (s.length == 0) {
          if (more) break;
          push_key(kEsc, out);  // a cut sequence: the Escape key, the rest as typed
          ++i;
          continue;
        }
        if (s.mouse && (s.final == 'M' || s.final == 'm')) {
          mouse_event(s, out);
        } else if (!s.mouse) {
          const int mods = (s.count >= 2 && s.params[1] > 1 ? s.params[1] - 1 : 0) | alt;
          push_key(sequence_key(s.final, s.params[0], mods), out);
        }
        i = at + s.length;
        continue;
      }
      // ESC then a character: Alt with it.
      push_key(alt_key(next), out);
      i += 2;
      continue;
    }
    if (c == 0x03) {
      TtyEvent e;
      e.kind = TtyEvent::brk;
      out.push_back(e);
      ++i;
    } else if (c < 0x20 || c == 0x7F) {
      push_key(control_key(c), out);
      ++i;
    } else if (c < 0x80) {
      push_key(key_of_char(char(c)), out);
      ++i;
    } else {
      const size_t n = utf8_key(b, i, more, out);
      if (n == 0) break;
      i += n;
    }
  }
  return i;
}

}  // namespace host
