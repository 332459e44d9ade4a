// The picture just shown, taken for --picture-png at its own size and with
// its own colours. `picture` and `colours` are the program's notes of it
// (mach::ProgramNote::picture and ::colours).
#pragma once
#include <cstdint>
#include <string>

#include "host/png_out.h"
#include "machine/board.h"

namespace host {

// From the screen: an indexed picture in a 256 or 16-colour mode (its pixel
// values with the file's 8-bit colours), its samples in a 24 or 32-bit
// mode. False, with `why`, where the screen does not hold the file's own
// colours; `note` says what the picture lacks of them when it is written
// all the same.
bool screen_picture(const std::string& picture, const std::string& colours, PictureImage& out, std::string& why,
                    std::string& note);

// A picture kept from the rows its reader hands over (RGB), whatever the
// screen makes of them.
struct KeptPicture {
  PictureImage image;
  // Composed from a palette picture's rows over a start taken from the
  // screen: written indexed when its colours fit one palette.
  bool palette_picture = false;
  PictureImage saved;  // a rectangle kept to be put back
  int saved_x = 0, saved_y = 0;
};

// From the reader: one decoded row (8-bit red, green, blue) kept at its
// place in a picture of the reader's size.
void keep_picture_row(KeptPicture& kept, int width, int height, int x, int y, const uint8_t* rgb, int count);
// For a palette picture whose colours outgrow the screen's palette: the
// picture started from the screen (its pixel values in the colours of the
// `colours` note), or a rectangle of it kept or put back.
void keep_picture_area(KeptPicture& kept, mach::PictureArea op, int width, int height, int x, int y, int w, int h,
                       const std::string& colours);
// The kept rows at the size the picture note says was shown (moved out of
// `kept` when whole), indexed when a palette picture's colours fit 256;
// false when no rows of this picture were kept.
bool kept_picture(KeptPicture& kept, const std::string& picture, PictureImage& out);

}  // namespace host
