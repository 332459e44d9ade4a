// The video BIOS entry and the monitor's picture, over the adapters.
#include "machine/adapters.h"

#include "machine/adapter8514.h"
#include "machine/chips.h"
#include "machine/mouse.h"
#include "machine/vesa.h"
#include "machine/vga_core.h"
#include "machine/video.h"

namespace mach {

void int10(Regs& r) {
  if (machine_config().adapter == Adapter::none) return;
  if (chips_int10(r)) return;  // the Super VGA chip's own BIOS functions (chips.cpp)
  // VESA BIOS Extensions (vesa.cpp): all of AH=4Fh.
  if (r.ah() == 0x4F) {
    vesa_int10(r);
    return;
  }
  video_int10(r);
}

void video_scanout(Frame& f) {
  // An open 8514/A shows its own screen (adapter8514.cpp).
  if (ai_scanout(f)) return;
  video_vga_scanout(f, mouse_text_pointer_cell());
}

bool video_index_scanout(IndexFrame& f) {
  if (ai_is_open() || machine_config().adapter == Adapter::none) return false;
  return vga_index_scanout(f);
}

bool video_true_colour() {
  if (ai_is_open() || machine_config().adapter == Adapter::none) return false;
  const VgaLayout l = vga_mode().layout;
  return l == VgaLayout::direct24 || l == VgaLayout::direct32;
}

}  // namespace mach
