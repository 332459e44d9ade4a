// The video adapter: BIOS modes, the colour text buffer, the cursor and the
// scanout of the visible screen. Text mode 03h is 80 x 25 cells with an
// 8 x 16 font, drawn 640 x 400.
#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "machine/machine.h"

namespace mach {

constexpr uint16_t kTextSegment = 0xB800;
constexpr int kTextCols = 80, kTextRows = 25;

struct CursorState {
  uint8_t row = 0, col = 0;
  uint8_t start = 13, end = 14;  // scan lines; bit 5 of start hides the cursor
};

void video_reset();  // power-on: mode 03h, blank screen
void int10(Regs& r);  // the video BIOS
uint8_t video_mode();
CursorState& video_cursor();

// Display-memory window (linear addresses A0000-AFFFF and B0000-B7FFF).
uint8_t video_window_read(uint32_t addr);
void video_window_write(uint32_t addr, uint8_t v);

// I/O ports of the adapter.
uint8_t video_port_in(uint16_t port);
void video_port_out(uint16_t port, uint8_t v);

// The visible screen as 8-bit RGB, row-major.
struct Frame {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
};
void video_scanout(Frame& f);
// The visible screen's pixel values in a 256 or 16-colour mode, before the
// palette registers and the DAC. False (and `f` untouched) in other modes
// and while the 8514/A shows.
struct IndexFrame {
  int width = 0, height = 0;
  std::vector<uint8_t> index;
};
bool video_index_scanout(IndexFrame& f);
// The mode holds 8 bits of each of red, green and blue (24 and 32-bit modes),
// so the scanout gives them as they are.
bool video_true_colour();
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
