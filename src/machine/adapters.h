// The display adapters as the rest of the machine sees them together: the
// video BIOS entry (INT 10h), which offers each call to the Super VGA chip,
// then the VESA BIOS, then the standard functions; and the screen the monitor
// shows: the 8514/A's while it is open, else the VGA's.
#pragma once
#include "machine/board.h"
#include "machine/frame.h"

namespace mach {

void int10(Regs& r);  // the video BIOS

// The visible screen, the mouse driver's text pointer included.
void video_scanout(Frame& f);
// The visible screen's pixel values in a 256 or 16-colour mode, before the
// palette registers and the DAC. False (and `f` untouched) in other modes
// and while the 8514/A shows.
bool video_index_scanout(IndexFrame& f);
// The mode holds 8 bits of each of red, green and blue (24 and 32-bit modes),
// so the scanout gives them as they are.
bool video_true_colour();

}  // namespace mach
