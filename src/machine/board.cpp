// The board of the emulated PC: configuration, host hooks, the handlers a
// program installs, and the program's end and notes.
#include "machine/board.h"

#include <cstdio>
#include <cstdlib>

namespace mach {
namespace {

struct Board {
  MachineConfig config;
  HostHooks hooks;
  BreakHandler on_break = nullptr;
  CriticalHandler on_critical = nullptr;
  void (*device_poll)() = nullptr;
};

Board g_board;

}  // namespace

void board_reset(const MachineConfig& cfg) {
  g_board.config = cfg;
  g_board.on_break = nullptr;
  g_board.on_critical = nullptr;
  machine_far_clear();
}

const MachineConfig& machine_config() { return g_board.config; }
HostHooks& host_hooks() { return g_board.hooks; }
void board_on_input_check(void (*device_poll)()) { g_board.device_poll = device_poll; }

void machine_input_check(InputCheck kind) {
  if (g_board.hooks.input_check) g_board.hooks.input_check(kind);
  if (g_board.device_poll) g_board.device_poll();
}

BreakHandler break_handler_get() { return g_board.on_break; }
void break_handler_set(BreakHandler h) { g_board.on_break = h; }
CriticalHandler critical_handler_get() { return g_board.on_critical; }
void critical_handler_set(CriticalHandler h) { g_board.on_critical = h; }

void machine_ctrl_break() {
  if (g_board.on_break) {
    g_board.on_break();
    return;
  }
  // DOS's own break action: end the program.
  machine_terminate(0);
}

void machine_terminate(int code) {
  if (g_board.hooks.terminate) g_board.hooks.terminate(code);
  std::fflush(stdout);
  std::exit(code);
}

void machine_program_note(ProgramNote kind, const char* text) {
  if (g_board.hooks.program_note) g_board.hooks.program_note(kind, text);
}

bool machine_picture_rows_wanted() { return g_board.hooks.picture_row != nullptr; }

void machine_picture_row(int width, int height, int x, int y, const uint8_t* rgb, int count) {
  if (g_board.hooks.picture_row) g_board.hooks.picture_row(width, height, x, y, rgb, count);
}

void machine_picture_area(PictureArea op, int width, int height, int x, int y, int w, int h) {
  if (g_board.hooks.picture_area) g_board.hooks.picture_area(op, width, height, x, y, w, h);
}

void dos_char_out(uint8_t ch) {
  if (g_board.hooks.char_out) {
    g_board.hooks.char_out(ch);
    return;
  }
  std::fputc(ch, stdout);
}

}  // namespace mach
