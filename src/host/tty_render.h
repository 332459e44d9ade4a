// Terminal output: the text screen and the graphics frame as terminal cells
// in 24-bit colour, or as terminal graphics commands.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace host {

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
