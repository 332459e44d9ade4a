// The video adapter: BIOS modes, the colour text buffer, the cursor and the
// scanout of the visible screen. Text mode 03h is 80 x 25 cells with an
// 8 x 16 font, drawn 640 x 400.
#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "machine/board.h"
#include "machine/frame.h"

namespace mach {

constexpr uint16_t kTextSegment = 0xB800;
constexpr int kTextCols = 80, kTextRows = 25;

struct CursorState {
  uint8_t row = 0, col = 0;
  uint8_t start = 13, end = 14;  // scan lines; bit 5 of start hides the cursor
};

void video_reset();  // power-on: mode 03h, blank screen
// The standard video BIOS functions (adapters.h offers each call to the
// Super VGA chip and the VESA BIOS first).
void video_int10(Regs& r);
uint8_t video_mode();
CursorState& video_cursor();

// I/O ports of the adapter.
uint8_t video_port_in(uint16_t port);
void video_port_out(uint16_t port, uint8_t v);

// The VGA's screen (text mode drawn from the text buffer), with the mouse
// driver's text pointer on the cell `pointer_cell` (-1: none).
void video_vga_scanout(Frame& f, int pointer_cell);
// The 80 x 25 text screen as 25 lines of UTF-8 (code page 437), trailing
// blanks kept, each line ending in '\n'.
std::string video_text_dump();

// ---- Modes set outside the BIOS mode table (VESA BIOS, vesa.cpp) ----------
// The BIOS data mode byte while such a mode is on.
constexpr uint8_t kExtendedModeByte = 0x7F;
struct VgaModeInfo;
// Puts the adapter into `info` and the BIOS data (mode byte, columns, rows,
// character height 16, the 8 x 16 font behind vector 43h) in line with it.
void video_enter_extended_mode(const VgaModeInfo& info, bool clear_memory);

// The adapter's whole state, for keeping the screen between runs.
void video_save_state(std::vector<uint8_t>& out);
bool video_load_state(const std::vector<uint8_t>& in);

// The built-in 8 x 16 code page 437 font: 256 glyphs of 16 bytes, bit 7 left.
extern const uint8_t kFont8x16[4096];
// The same characters in 8 x 8 cells: the graphics font behind vector 43h.
extern const uint8_t kFont8x8[2048];
// Unicode code point of each code page 437 character (graphic forms of 0-31).
extern const uint16_t kCp437ToUnicode[256];

}  // namespace mach
