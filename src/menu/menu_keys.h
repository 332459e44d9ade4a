// The menu's keys and prompts, and what a command asks of the key loop.
#pragma once
#include <cstdint>

// What a command asks of the main loop.
enum Outcome { kNextKey, kRedraw, kReread, kLeave };

struct Command {
  Outcome outcome;
  int16_t result;   // a negative ResultCode to show after the redraw
  int pending_key;  // a key to carry out next (help and modes pages), or -1
};

inline Command next_key() { return {kNextKey, 0, -1}; }
inline Command redraw() { return {kRedraw, 0, -1}; }

// What the commands leave for the key loop across keys.
struct MenuRun {
  bool new_position;       // the next list read starts at the top
  char redraw_status[66];  // a message for the status line of the next redrawn screen
  bool leave_code_set;
  int16_t leave_code;
};
extern MenuRun menu_run;

// Keys as the menu handles them: characters as they are, extended keys as
// 100 hex + scan code, clicks on a file cell as kPollFileCell + index.
constexpr int kExtended = 0x100;

// Reads a key: plain characters, 100 hex + scan code for extended keys,
// mouse codes as poll_key gives them (clicks on no zone come back as -1).
int read_menu_key(int16_t kind);
// A prompt on row 22; -1 after Escape. The text cursor goes back where it was.
int16_t status_prompt(const char* prompt, int max_chars, char* buffer);
