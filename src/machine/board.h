// The board of the emulated PC: what its devices share besides memory and
// ports. The host's configuration and hooks, the register image of BIOS-style
// calls, the handlers a program installs, the program's end and notes, and
// the native routines at far addresses.
#pragma once
#include <cstdint>
#include <string>

namespace mach {

// Register image for BIOS-style calls (video BIOS, VESA, mouse driver).
// `buf` stands in for ES:DI when a call passes a buffer of the caller's.
struct Regs {
  uint16_t ax = 0, bx = 0, cx = 0, dx = 0;
  uint16_t si = 0, di = 0, es = 0, ds = 0;
  bool carry = false;
  void* buf = nullptr;
  uint8_t al() const { return ax & 0xFF; }
  uint8_t ah() const { return ax >> 8; }
  uint8_t bl() const { return bx & 0xFF; }
  uint8_t bh() const { return bx >> 8; }
  void set_al(uint8_t v) { ax = (ax & 0xFF00) | v; }
  void set_ah(uint8_t v) { ax = (ax & 0x00FF) | (v << 8); }
  void set_bl(uint8_t v) { bx = (bx & 0xFF00) | v; }
  void set_bh(uint8_t v) { bx = (bx & 0x00FF) | (v << 8); }
};

enum class Adapter { vga, ega, none };
enum class Vesa { none, v10, v11, v12, v20 };

// The largest video memory a board may have: 1 GB, room for a 256-colour
// screen of the largest size the program's signed 16-bit sizes give (32767 x
// 32767).
constexpr uint32_t kMaxVramKb = 1048576;

// What the host command line chose for the machine.
struct MachineConfig {
  Adapter adapter = Adapter::vga;
  std::string chip = "TS4000";
  uint32_t vram_kb = 1024;
  Vesa vesa = Vesa::v12;
  // One more 256-colour VESA mode of this size, listed after the others
  // when the video memory holds it (0 x 0: none). Batch conversion gives a
  // picture larger than every standard mode a board and a mode of its own.
  uint16_t extra_mode_width = 0, extra_mode_height = 0;
  bool has_8514 = false;
  bool has_mouse = true;
  uint32_t dos_free_kb = 450;
  // Memory for the program's own heap beyond its usual budget (0: none).
  // Batch conversion gives it to runs whose writers work rows of wide
  // screens in the heap.
  uint32_t extra_heap_kb = 0;
  bool virtual_clock = true;
};

// The places where the program checks for input. Each one lets the host pump
// its events, present the screen and deliver scripted input. `idle` is the
// program saying that it waits for input and will check again.
enum class InputCheck { key_peek, key_read, mouse_read, tick_read, idle };

// What the program tells the host besides its screen: the message it showed
// when an operation failed, that its usage screen is up, the file of the
// picture it begins to show (`picture_file`: a DOS path as the program
// opened it), or what became of a picture it showed (`picture`: the text is
// the picture's width and height, the width and height the screen shows of
// it, and the rows read whole when its data ended early, else -1), or the
// colours behind the pixel values of the picture just drawn (`colours`: its
// left and top margins on the screen, 1 when its colours were reduced to
// the palette's, 2 when a local colour map's were shown by the nearest of
// them, else 0, what the palette holds (0 the file's 8-bit colours,
// 1 its 6-bit values times 4, 2 steps of grey while the pixel values are the
// file's own grey levels), then 256 entries of 8-bit red, green and blue as six
// hex digits each), or what the header of the file about to be shown says
// (`picture_facts`: see note_picture_facts).
enum class ProgramNote { message, usage, picture_file, picture, colours, picture_facts };

// What the host does with the picture it keeps from decoded rows when a
// palette picture's colours outgrow the screen's palette (a GIF whose local
// colour maps hold more colours than the palette has entries): `from_screen`
// starts it as the screen shows the picture now, in the colours the last
// `colours` note gave (every pixel on the screen still has its own colour);
// `save` keeps a rectangle of it and `restore` puts the rectangle kept back.
enum class PictureArea { from_screen, save, restore };

// Calls from the machine back into the host. Every hook may be null.
struct HostHooks {
  void (*input_check)(InputCheck kind) = nullptr;
  // Ends the process: the host writes its captures, keeps the screen and
  // exits. It does not return.
  void (*terminate)(int code) = nullptr;
  // One character of DOS character output (standard output).
  void (*char_out)(uint8_t ch) = nullptr;
  // A note of the program's (`text` is the message or the picture's file;
  // null for usage).
  void (*program_note)(ProgramNote kind, const char* text) = nullptr;
  // One decoded row of a true-colour picture as its file holds it, before
  // the screen's mode changes it: `count` pixels of 8-bit red, green, blue
  // from column x of row y of a picture of width x height. Set only by a host
  // that keeps the picture (--picture-png); the program asks first.
  void (*picture_row)(int width, int height, int x, int y, const uint8_t* rgb, int count) = nullptr;
  // The kept picture of width x height: `op` on the rectangle of w x h
  // pixels from column x of row y (the whole picture for from_screen). Set
  // with picture_row.
  void (*picture_area)(PictureArea op, int width, int height, int x, int y, int w, int h) = nullptr;
};

// A fresh board for `cfg`: no handlers, no far routines.
void board_reset(const MachineConfig& cfg);
const MachineConfig& machine_config();
HostHooks& host_hooks();

// Lets the host act on input: called by every input check of the program.
void machine_input_check(InputCheck kind);

// The machine's own part of every input check, after the host's (the mouse
// driver's event handler); set when the machine is built.
void board_on_input_check(void (*device_poll)());

// ---- Interrupt-time handlers installed by the program --------------------
// Ctrl+Break (INT 1Bh/23h): called when the user breaks.
using BreakHandler = void (*)();
// Critical error (INT 24h): returns 0 ignore, 1 retry, 2 abort, 3 fail.
using CriticalHandler = int (*)(int drive, int error_code);
BreakHandler break_handler_get();
void break_handler_set(BreakHandler h);
CriticalHandler critical_handler_get();
void critical_handler_set(CriticalHandler h);
// The user pressed Ctrl+Break: runs the installed handler (or ends the run).
void machine_ctrl_break();

// ---- Program end -----------------------------------------------------------
[[noreturn]] void machine_terminate(int code);
void machine_program_note(ProgramNote kind, const char* text);
// Whether the host takes decoded rows (its picture_row hook is set), and
// handing one over.
bool machine_picture_rows_wanted();
void machine_picture_row(int width, int height, int x, int y, const uint8_t* rgb, int count);
void machine_picture_area(PictureArea op, int width, int height, int x, int y, int w, int h);
void dos_char_out(uint8_t ch);

// ---- Far calls into BIOS code ------------------------------------------------
// A program cannot run the machine's BIOS code, so each far entry point a
// program may call (such as a video BIOS's bank routine) is a native routine
// registered at its segment:offset (packed as seg << 16 | off).
using FarRoutine = void (*)(Regs& r);
void machine_far_register(uint32_t segoff, FarRoutine fn);  // null removes it
void machine_far_clear();                                    // a fresh board has none
// Runs the routine at `segoff`; false (nothing done) when none is there.
bool machine_call_far(uint32_t segoff, Regs& r);

}  // namespace mach
