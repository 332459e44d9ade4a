/*
 * Turns polled input into the menu's key codes and runs the prompt on row 22; menu_run holds what
 * commands leave for the key loop between keys.
 */
#include "menu/menu_keys.h"

#include "display/poll.h"
#include "menu/menu_screen.h"
#include "platform/platform.h"

MenuRun menu_run = {true, "", false, 0};

int read_menu_key(int16_t kind) {
  const int16_t k = poll_key(kind);
  // A zero from poll_key is an extended key, so the scan code in key_read's high byte is added to
  // kExtended: scan code 48 hex gives 148 hex.
  if (k == 0) return kExtended + (key_read() >> 8);
  if (poll_state.clicked && (k == kPollNoZone || k == kPollEmptyMode)) return -1;
  return k;
}

int16_t status_prompt(const char* prompt, int max_chars, char* buffer) {
  const uint16_t cursor = get_cursor();
  clear_status(64);
  const int16_t r = prompt_line(prompt, 22, max_chars, buffer);
  set_cursor(cursor >> 8, cursor & 0xFF);
  return r;
}
