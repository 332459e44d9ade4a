// The terminal front end: the text screen as characters in its colours,
// graphics as half-block cells in 24-bit colour scaled to the terminal, keys
// and the mouse from the terminal's sequences.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/front.h"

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

// One terminal cell: a character (UTF-8) with 24-bit colours.
struct TtyCell {
  std::string text = " ";
  uint32_t fg = 0, bg = 0;
  bool operator==(const TtyCell&) const = default;
};

// The graphics frame (RGB, w x h) as half-block cells fitting columns x rows,
// keeping the frame's shape; the picture is centred, the rest black. Each
// cell's upper and lower halves are the mean colours of their frame areas.
void render_half_blocks(const uint8_t* rgb, int w, int h, int columns, int rows,
                        std::vector<TtyCell>& cells);

// The frame as terminal graphics commands (the kitty graphics protocol):
// RGB pixels, base64 in chunks of at most 4096 characters, image `id`,
// shown scaled over `columns` x `rows` cells from the cursor position.
std::string kitty_image_commands(const uint8_t* rgb, int w, int h, int columns, int rows, int id);

// The 80 x 25 text screen (character, attribute pairs) as cells with the
// 16 colours of the text attributes.
void render_text_cells(const uint8_t* cells80x25, std::vector<TtyCell>& cells);

}  // namespace host
