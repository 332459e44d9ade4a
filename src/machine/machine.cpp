// The power-on of the whole emulated PC: the board, the bus and every
// device, connected and reset in order.
#include "machine/machine.h"

#include "machine/adapter8514.h"
#include "machine/chips.h"
#include "machine/clock.h"
#include "machine/dos.h"
#include "machine/keyboard.h"
#include "machine/mouse.h"
#include "machine/vesa.h"
#include "machine/vga_core.h"
#include "machine/video.h"

namespace mach {

void machine_init(const MachineConfig& cfg) {
  board_reset(cfg);
  bus_reset(cfg);
  BusDevices devices;
  devices.chip_port_in = chips_port_in;
  devices.chip_port_out = chips_port_out;
  devices.adapter_port_in = video_port_in;
  devices.adapter_port_out = video_port_out;
  bus_connect(devices);
  board_on_input_check(mouse_dispatch_events);
  machine_forget_resume_record();
  clock_reset(cfg.virtual_clock);
  kbd_reset();
  vga_reset(cfg.vram_kb, cfg.adapter == Adapter::ega);
  video_reset();
  chips_power_on(cfg.chip, cfg.adapter == Adapter::vga);  // Super VGA chip personality
  vesa_reset();  // VESA BIOS tables in the video ROM
  ai_reset();    // 8514/A interface: vector 7Fh
  mouse_reset_driver(cfg.has_mouse);
  dos_reset();
}

}  // namespace mach
