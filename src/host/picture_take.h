// The picture just shown, taken for --picture-png at its own size and with
// its own colours. `picture` and `colours` are the program's notes of it
// (mach::ProgramNote::picture and ::colours).
#pragma once
#include <cstdint>
#include <string>

#include "host/png_out.h"

namespace host {

// From the screen: an indexed picture in a 256 or 16-colour mode (its pixel
// values with the file's 8-bit colours), its samples in a 24 or 32-bit
// mode. False, with `why`, where the screen does not hold the file's own
// colours; `note` says what the picture lacks of them when it is written
// all the same.
bool screen_picture(const std::string& picture, const std::string& colours, PictureImage& out, std::string& why,
                    std::string& note);

// From the reader: one decoded true-colour row (8-bit red, green, blue)
// kept in `kept` at its place in a picture of the reader's size.
void keep_picture_row(PictureImage& kept, int width, int height, int x, int y, const uint8_t* rgb, int count);
// The kept rows at the size the picture note says was shown (moved out of
// `kept` when whole); false when no rows of this picture were kept.
bool kept_picture(PictureImage& kept, const std::string& picture, PictureImage& out);

}  // namespace host
