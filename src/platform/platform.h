// The program's operations on its machine: text screen, standard output,
// mouse, break and critical-error handlers, memory blocks, files, the
// release of the big working buffers, and file copying.
#pragma once
#include <cstdint>

#include "machine/dos.h"

// ---- Text screen (80 x 25 cells at segment B800) ---------------------------
void put_text_cells(int row, int column, uint8_t attribute, const char* text);
void clear_text_screen(uint8_t attribute);
uint16_t get_cursor();  // row * 256 + column
void set_cursor(int row, int column);
void set_cursor_visible(bool on);
void draw_text(int row, int column, uint8_t colour, const char* text);
// Graphics-mode text renderer; installed by the display code.
using GraphicsTextFn = void (*)(int x, int y, uint8_t colour, const char* text);
void set_graphics_text_renderer(GraphicsTextFn fn);
int16_t prompt_line(const char* prompt, int row, int max_chars, char* buffer);
int16_t read_line(char* buffer, uint8_t attribute, int max_chars);
// The text screens' colour, from the configuration block.
uint8_t menu_attribute();

// ---- Standard output --------------------------------------------------------
void print_line(const char* text);
void print_char(char ch);  // one character to standard output (7 sounds the bell)
// Tells the host what the person at the terminal should also read: a result
// message the program showed on its screen, or that the usage screen is up.
void note_message(const char* text);
void note_usage_screen();
// Tells the host which file's picture is being shown (a window names it).
void note_picture(const char* spec);
// A picture was shown: its size, the part of it the screen holds, and the
// rows read whole when its data ended early (-1 when it did not).
void note_picture_shown(int width, int height, int shown_width, int shown_height, int rows_read);
// What the header of the file about to be shown says: its type (the
// extension name), its size, its colours (0 for true colour) and then the
// bits of a true-colour pixel, and the information line the viewer shows.
void note_picture_facts(const char* type, int width, int height, int colours, int pixel_bits, const char* info);
// The picture just drawn lies at (margin_x, margin_y) on the screen and its
// pixel values stand for the 256 8-bit colours at `palette` (red, green,
// blue), the file's own before the DAC drops their low bits; `reduced`: 1
// the picture's own colours were many more and were reduced to these, 2
// some of its pixels show a colour of a local colour map by the nearest of
// these, 0 neither;
// `palette_kind`: 0 the palette holds the file's 8-bit colours, 1 the file's
// 6-bit values times 4, 2 steps of grey while the pixel values are the
// file's own 8-bit grey levels.
void note_picture_colours(int margin_x, int margin_y, const uint8_t* palette, int reduced, int palette_kind);
// Whether the host keeps the decoded rows of a true-colour picture, and
// handing it one: `count` RGB pixels (8 bits each, red first) from column x
// of row y of the picture, whatever the screen's mode makes of them.
bool picture_rows_wanted();
void note_picture_row(int x, int y, const uint8_t* rgb, int count);
// What the host does with those rows for a palette picture whose colours
// outgrow the palette: start them from the screen as it shows the picture
// now (in the colours of the last note_picture_colours), or keep or put
// back the rectangle of w x h pixels from column x of row y.
enum PictureAreaOp : int16_t { kAreaFromScreen, kAreaSave, kAreaRestore };
void note_picture_area(int16_t op, int x, int y, int w, int h);
// Copies the parts one after the other into buffer (capacity `size`,
// terminated; parts that do not fit are cut). Returns buffer.
char* join_parts(char* buffer, int size, const char* const* parts, int count);
template <typename... Parts>
char* join(char* buffer, int size, Parts... parts) {
  const char* list[] = {parts...};
  return join_parts(buffer, size, list, int(sizeof...(Parts)));
}
template <typename... Parts>
void print_joined(Parts... parts) {
  char line[81];
  print_line(join(line, sizeof line, parts...));
}

// ---- Mouse ------------------------------------------------------------------
struct MouseInfo {
  int16_t mouse_present;
  int16_t pointer_shown;
  int16_t x, y;
  uint16_t buttons;
  uint16_t packed;
};
extern MouseInfo mouse_info;
void mouse_reset();
void mouse_show();
void mouse_hide();
uint16_t mouse_state();
void mouse_set_position();
void mouse_set_handler();
void mouse_set_limits(int max_x, int max_y);  // functions 7 and 8
// The software pointer of the display code: its movement handler, and what
// hide_pointer and show_pointer do; installed once by the display code.
using PointerHandlerFn = void (*)(int16_t x, int16_t y);
using PointerHideFn = void (*)();
void set_pointer_routines(PointerHandlerFn handler, PointerHideFn hide, PointerHideFn show);
void hide_pointer();
void show_pointer();

// ---- Exits and handlers -------------------------------------------------------
void install_break_handlers();
[[noreturn]] void exit_program(int code);
int16_t probe_drive(int drive);

// ---- Memory and files -------------------------------------------------------------
void* allocate(uint32_t bytes);
void release(void* pointer);
uint32_t heap_free();  // bytes left in the heap budget
// 48 KB for the program's blocks beside the row buffer (kScratchSize), which
// is taken from the heap when the program starts.
constexpr uint32_t kHeapBudget = 49152 + 32760;
// The size of the row buffer the program takes from the heap when it
// starts: kScratchSize; in a run given memory beyond the usual heap (the
// batch conversion) kWidestRowBytes, the longest true-colour row a picture
// can have, and the heap budget grows by the difference.
constexpr uint32_t kWidestRowBytes = 32767u * 8;  // 16-bit RGBA samples
uint32_t row_buffer_bytes();
uint16_t dos_alloc(uint16_t paragraphs);  // segment, or 0 (none)
uint16_t dos_largest_free();
int16_t dos_free(uint16_t segment);
int16_t open_file(const char* name, int mode);  // handle, 0 on failure
void close_file(int16_t handle);
int32_t read_file(int16_t handle, void* buffer, uint16_t bytes);
int32_t write_file(int16_t handle, const void* buffer, uint16_t bytes);
// whence 0 from the start, 1 from the current position, 2 from the end.
int32_t seek_file(int16_t handle, int32_t offset, int whence);  // position or -1
int16_t delete_file(const char* name);
// The resume record `record` was just written, naming the picture file
// `named_file`: the machine notes which host file that name leads to.
void note_resume_record(const char* record, const char* named_file);
// 0 when the name the record holds no longer leads to the host file noted
// when it was written (renamed, replaced, changed or removed since); 1 when it
// does, or when nothing was noted for this record.
int16_t resume_record_holds(const char* record, const char* named_file);
// Directory search (the DTA of find first/next) and the current directory.
using FindData = mach::DosFind;
constexpr uint8_t kAttrHidden = mach::kAttrHidden, kAttrSystem = mach::kAttrSystem,
                  kAttrDirectory = mach::kAttrDirectory;
int16_t find_first(const char* pattern, uint8_t attributes, FindData& found);  // 0 or -1
int16_t find_next(FindData& found);                                            // 0 or -1
int16_t current_drive();  // 0 = A
// The current directory of `drive` (0 current, 1 A, ...), without the drive
// and the leading backslash. 0, or -1 when the drive does not answer.
int16_t current_directory(int drive, char* out, int size);
int16_t copy_file(const char* source, const char* destination);
// Why the last delete_file, copy_file or rename_file that failed failed: a
// DOS error code (mach::kErrAccessDenied, mach::kErrDiskFull, ...).
int16_t last_file_error();

// The big working buffers and what release_resources frees by flag bit.
struct WorkBuffers {
  uint8_t* decode;          // 01h
  uint8_t* lzw;             // 04h
  uint8_t* aux;             // 08h: the GIF comment text
  uint16_t file_list_seg;   // 10h: the menu's file list block
  int16_t picture_file;     // 20h, 40h: the open picture file
  uint16_t saved_rect_seg;  // 80h with the preload block
};
extern WorkBuffers work_buffers;
constexpr uint8_t kReleaseDecode = 0x01, kReleaseLzw = 0x04, kReleaseAux = 0x08,
                  kReleaseFileList = 0x10, kReleaseFile = 0x60, kReleasePreload = 0x80;
void release_resources(uint8_t mask);

// ---- Display hardware ---------------------------------------------------------------
struct BiosRegs {
  uint16_t ax, bx, cx, dx, si, di, es;
  bool carry;
  void* buffer;  // ES:DI of calls that pass a buffer of the caller's
};
void video_bios(BiosRegs& r);       // INT 10h, VESA functions included
void mouse_driver(BiosRegs& r);     // INT 33h
void interface_8514(BiosRegs& r);   // INT 7Fh
uint8_t port_read(uint16_t port);
void port_write(uint16_t port, uint8_t value);
void port_write_index(uint16_t port, uint8_t index, uint8_t value);  // index then data
uint8_t port_read_index(uint16_t port, uint8_t index);
uint8_t far_peek(uint16_t segment, uint16_t offset);
uint16_t far_peek16(uint16_t segment, uint16_t offset);
uint32_t far_peek32(uint16_t segment, uint16_t offset);
void far_poke(uint16_t segment, uint16_t offset, uint8_t value);
// Planar pixels in write mode 2 along a line, each one as the bit mask
// write (the graphics controller's index on the bit mask), the read that
// loads the latches and the write of the pixel would make it; the mask
// starts at `mask` and rotates right, the offset steps on as it wraps.
// Returns the pixels drawn: fewer than `count` when the line reaches the
// end of the segment (the next bank goes on from its offset 0).
uint32_t planar_pixel_run(uint16_t segment, uint16_t offset, uint8_t mask, const uint8_t* pixels, uint32_t count);
void far_copy_in(uint16_t segment, uint16_t offset, const void* source, uint32_t bytes);
void far_copy_out(uint16_t segment, uint16_t offset, void* destination, uint32_t bytes);
void far_set(uint16_t segment, uint16_t offset, uint8_t value, uint32_t bytes);
uint8_t bios_char_height();      // 0040:0085
// The program's built-in 8 x 16 code page 437 font (4096 bytes, bit 7 left).
const uint8_t* program_font();
uint32_t bios_vector(uint8_t n);  // segment << 16 | offset
void disable_interrupts();
void enable_interrupts();

// ---- 8514/A adapter interface entries ------------------------------------------------
// Calls entry `entry` of the interface whose entry table the last successful
// interface_8514 call (AX=0105h) returned in CX:DX, through the far pointer
// the table holds for it. `block` is the parameter block as the interface
// lays it out (little-endian; the first word is the number of bytes that
// follow); the fields an entry returns (entry 31's size, entry 8's return
// byte) are written into it. `data`, when not null, stands in for the far
// data pointer of a transfer (entry 24) or palette (entry 19) block, so that
// rows and records in the program's own buffers need no emulated memory;
// with null the block's offset and segment are used. 0, or -1 when the
// interface was not found or the entry does not exist.
int16_t call_8514(int entry, void* block, void* data = nullptr);

// ---- Keyboard and clock -------------------------------------------------------------------
bool key_available();
uint16_t key_read();  // scan << 8 | ASCII; waits
int16_t key_unget(uint8_t scan_code);  // the console's one-key push-back
uint32_t tick_count();
// The same clock read, taken to note when something starts: it is no wait,
// so the machine lets no input arrive at it.
uint32_t tick_count_noted();
// A wait loop found nothing and will check again: the machine may let input
// arrive (a decoder's check between rows is no wait and does not call it).
void wait_idle();

// ---- Far calls into the video BIOS ---------------------------------------------------
// Calls the routine at the far address `segoff` (segment << 16 | offset) with
// the registers in `r`, as a far CALL would; the bank routine that the EVBIOS
// video BIOS hands out (AX=7000h, BX=4: ES:DI) takes the bank in DL. With no
// routine at that address nothing happens and carry is set.
void call_far(uint32_t segoff, BiosRegs& r);
