// The text screen, graphics-mode text, one-line input and standard output.
#include <cstdio>
#include <cstring>

#include "state/state.h"
#include "machine/machine.h"
#include "platform/platform.h"

namespace {
// Segment of the colour text-mode screen buffer written through far_write8; each cell is a
// character byte followed by its attribute byte.
constexpr uint16_t kTextSeg = 0xB800;
// Set by set_graphics_text_renderer; while it is null, draw_text in a graphics mode draws nothing.
GraphicsTextFn graphics_text = nullptr;

// 80 two-byte cells make 160 bytes a row, so row 2, column 5 is at 2*160 + 5*2 = 330.
uint16_t cell_offset(int row, int column) { return uint16_t(row * 160 + column * 2); }
}  // namespace

// Writes straight into screen memory without moving the cursor; text past the end of a row runs on
// into the next row.
void put_text_cells(int row, int column, uint8_t attribute, const char* text) {
  uint16_t off = cell_offset(row, column);
  for (const char* p = text; *p; ++p, off += 2) {
    mach::far_write8(kTextSeg, off, uint8_t(*p));
    mach::far_write8(kTextSeg, uint16_t(off + 1), attribute);
  }
}

void clear_text_screen(uint8_t attribute) {
  set_cursor(0, 0);
  // 4000 bytes are the 80 by 25 cells of two bytes each; the cursor was already sent to the top
  // left.
  for (uint16_t off = 0; off < 4000; off += 2) {
    mach::far_write8(kTextSeg, off, ' ');
    mach::far_write8(kTextSeg, uint16_t(off + 1), attribute);
  }
}

// Video BIOS function 03h reads the cursor position; callers split the row from the high byte and
// the column from the low byte.
uint16_t get_cursor() {
  BiosRegs r{};
  r.ax = 0x0300;
  video_bios(r);
  return r.dx;  // DH row, DL column
}

void set_cursor(int row, int column) {
  BiosRegs r{};
  r.ax = 0x0200;
  // Each value is cut to a byte, so row 3, column 10 gives DX 030Ah.
  r.dx = uint16_t((row & 0xFF) << 8 | (column & 0xFF));
  video_bios(r);
}

// Keeps the cursor's scan lines and sets or clears bit 5 of the start line.
void set_cursor_visible(bool on) {
  BiosRegs r{};
  r.ax = 0x0300;
  video_bios(r);
  uint16_t shape = r.cx;
  shape = on ? (shape & ~0x2000) : (shape | 0x2000);
  // The registers are cleared again so that function 01h gets only AH and the changed shape in CX.
  r = BiosRegs{};
  r.ax = 0x0100;
  r.cx = shape;
  video_bios(r);
}

void set_graphics_text_renderer(GraphicsTextFn fn) { graphics_text = fn; }

// In text mode the colour is the cell attribute; in a graphics mode cells become pixels, so row 2,
// column 3 with char_height 14 is drawn at x 24, y 28.
void draw_text(int row, int column, uint8_t colour, const char* text) {
  if (!state.graphics_active) {
    put_text_cells(row, column, colour, text);
    return;
  }
  if (!graphics_text) return;
  // Text lands on the visible screen, not in the scrolled-off rows.
  const int16_t kept = state.virtual_rows;
  // The old value is put back after the call, so the change lasts only while the text is drawn.
  state.virtual_rows = state.screen_height;
  graphics_text(column * 8, row * state.char_height, colour, text);
  state.virtual_rows = kept;
}

// Appends to what `buffer` already holds; `typed` counts only the characters added here, so
// Backspace cannot erase earlier text. Returns 0 on Enter and 27 on Escape; the buffer needs room
// for its text, max_chars more and a NUL.
int16_t read_line(char* buffer, uint8_t attribute, int max_chars) {
  size_t len = std::strlen(buffer);
  int typed = 0;
  for (;;) {
    const uint16_t key = key_read();
    if (key == 0) return 27;  // no key at all: the input has ended, as Escape
    const uint8_t ascii = key & 0xFF;
    // The cursor is read again for each key, so the echo and the erase follow wherever the cursor
    // stands.
    const uint16_t cur = get_cursor();
    const int row = cur >> 8, col = cur & 0xFF;
    if (ascii == 13) {
      buffer[len] = 0;
      return 0;
    }
    if (ascii == 27) return 27;
    if (ascii == 0) continue;  // extended key: read and ignored
    if (ascii == 8) {
      if (typed > 0) {
        --typed;
        // The blank is drawn one column left and the cursor is moved back onto it, so the next
        // character overwrites it.
        buffer[--len] = 0;
        draw_text(row, col - 1, attribute, " ");
        set_cursor(row, col - 1);
      }
      continue;
    }
    // Once max_chars have been typed, further characters are dropped until Enter, Escape or
    // Backspace.
    if (typed >= max_chars) continue;
    const char echo[2] = {char(ascii), 0};
    draw_text(row, col, attribute, echo);
    set_cursor(row, col + 1);
    buffer[len++] = char(ascii);
    buffer[len] = 0;
    ++typed;
  }
}

// In a graphics mode the row counts from message_row and the text colour is used; in text mode the
// menu attribute's background bits are kept with foreground 12, so 1Fh gives 1Ch. Returns -1 on
// Escape, else 0.
int16_t prompt_line(const char* prompt, int row, int max_chars, char* buffer) {
  uint8_t colour;
  int at = row;
  if (state.graphics_active) {
    colour = state.text_colour;
    at = state.message_row + row;
  } else {
    colour = uint8_t((menu_attribute() & 0x70) + 12);
  }
  draw_text(at, 0, colour, prompt);
  // The cursor goes just after the prompt, so typed characters follow it on the same row.
  set_cursor(at, int(std::strlen(prompt)));
  return read_line(buffer, colour, max_chars) == 27 ? -1 : 0;
}

void print_char(char ch) { mach::dos_char_out(uint8_t(ch)); }

void print_line(const char* text) {
  for (const char* p = text; *p; ++p) mach::dos_char_out(uint8_t(*p));
  mach::dos_char_out('\r');
  mach::dos_char_out('\n');
}

void note_message(const char* text) { mach::machine_program_note(mach::ProgramNote::message, text); }
void note_usage_screen() { mach::machine_program_note(mach::ProgramNote::usage, nullptr); }
void note_picture(const char* spec) { mach::machine_program_note(mach::ProgramNote::picture_file, spec); }
// The five numbers are sent as decimal text separated by blanks.
void note_picture_shown(int width, int height, int shown_width, int shown_height, int rows_read) {
  char text[64];
  std::snprintf(text, sizeof text, "%d %d %d %d %d", width, height, shown_width, shown_height, rows_read);
  mach::machine_program_note(mach::ProgramNote::picture, text);
}

void note_picture_facts(const char* type, int width, int height, int colours, int pixel_bits, const char* info) {
  char text[192];
  std::snprintf(text, sizeof text, "%s %d %d %d %d %s", type, width, height, colours, pixel_bits, info);
  mach::machine_program_note(mach::ProgramNote::picture_facts, text);
}

// After the four numbers, each of the 768 palette bytes (256 red, green and blue triples) becomes
// two upper-case hex digits; the buffer holds the 32-byte prefix, 1536 digits and the NUL.
void note_picture_colours(int margin_x, int margin_y, const uint8_t* palette, int reduced, int palette_kind) {
  static const char kHex[] = "0123456789ABCDEF";
  char text[32 + 256 * 6];
  int n = std::snprintf(text, 32, "%d %d %d %d ", margin_x, margin_y, reduced, palette_kind);
  for (int i = 0; i < 768; ++i) {
    text[n++] = kHex[palette[i] >> 4];
    text[n++] = kHex[palette[i] & 15];
  }
  text[n] = 0;
  mach::machine_program_note(mach::ProgramNote::colours, text);
}

bool picture_rows_wanted() { return mach::machine_picture_rows_wanted(); }

// Each row is sent with the current image size, so the receiver can place it.
void note_picture_row(int x, int y, const uint8_t* rgb, int count) {
  mach::machine_picture_row(state.image_width, state.image_height, x, y, rgb, count);
}

// `op` indexes kOps: 0 from the screen, 1 save, 2 restore; values below zero or above kAreaRestore
// are ignored.
void note_picture_area(int16_t op, int x, int y, int w, int h) {
  static constexpr mach::PictureArea kOps[] = {mach::PictureArea::from_screen, mach::PictureArea::save,
                                               mach::PictureArea::restore};
  if (op < 0 || op > kAreaRestore) return;
  mach::machine_picture_area(kOps[op], state.image_width, state.image_height, x, y, w, h);
}

// Copies parts in order until `count` or the first null pointer, keeping at most size - 1
// characters and always ending with a NUL: with size 8, "Can't " and "open" give "Can't o".
char* join_parts(char* buffer, int size, const char* const* parts, int count) {
  int n = 0;
  for (int i = 0; i < count && parts[i]; ++i) {
    for (const char* p = parts[i]; *p && n < size - 1; ++p) buffer[n++] = *p;
  }
  buffer[n] = 0;
  return buffer;
}
