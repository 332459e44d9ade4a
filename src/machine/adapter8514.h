// The 8514/A adapter interface: vector 7Fh, INT 7Fh AX=0105h giving the far
// address of the entry table, and the entries the program calls: 8 open,
// 19 palette, 21 and 23 image write and read, 24 data transfer, 31 task-state
// size, 34 close, 48 task-state initialisation. The adapter has its own
// 1024 x 1024 byte-per-pixel memory (1024 x 768 or 640 x 480 of it shown)
// and a 256-entry palette; while it is open its screen is the one shown.
#pragma once
#include <cstdint>
#include "machine/board.h"
#include "machine/frame.h"

namespace mach {

// Where the interface lives in the video ROM (segment C000h).
constexpr uint16_t kAiRomSegment = 0xC000;
constexpr uint16_t kAiVectorOff = 0x6100;      // INT 7Fh handler stub
constexpr uint16_t kAiTableOff = 0x6200;       // kAiEntries far pointers
constexpr uint16_t kAiEntryStubOff = 0x6400;   // one IRET/RETF stub per entry
constexpr int kAiEntries = 64;
constexpr uint16_t kAiTaskStateBytes = 1024;   // what entry 31 reports

// Entry numbers.
enum AiEntry : int {
  kAiOpen = 8, kAiPalette = 19, kAiWriteImage = 21, kAiReadImage = 23,
  kAiTransfer = 24, kAiQuerySize = 31, kAiClose = 34, kAiInit = 48,
};

// Power-on: vector 7Fh and the ROM table when the machine has an 8514/A,
// vector 7Fh null otherwise.
void ai_reset();
// INT 7Fh. AX=0105h: carry clear, CX:DX = the entry table. Anything else, or
// no adapter: carry set.
void int7f(Regs& r);
// The entry whose code is at far address `segoff` (segment << 16 | offset),
// or -1 when the address is not one of the interface's entry points.
int ai_entry_at(uint32_t segoff);
// Calls entry `entry` with its parameter block: `block` is the block itself
// (the interface's little-endian layout, a length word first); fields the
// entry returns are written into it. `data` stands in for the far data
// pointer of a transfer (24) or palette (19) block when not null; otherwise
// that block's offset and segment address the emulated memory. False when
// the entry is not one the interface carries out or the block is too short.
bool ai_call(int entry, void* block, void* data);

bool ai_is_open();
int ai_width();   // visible screen while open, else 0
int ai_height();
uint8_t ai_pixel(int x, int y);  // adapter memory, 0 outside it
void ai_palette_get(int index, uint8_t& r, uint8_t& g, uint8_t& b);  // 8-bit values as loaded
// While the adapter is open: its screen into `f` and true; otherwise false.
bool ai_scanout(Frame& f);

}  // namespace mach
