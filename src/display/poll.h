// Waiting for and checking user input: keys, and mouse clicks turned into
// keys or codes by where they land.
#pragma once
#include <cstdint>

struct PollState {
  int16_t help_shown;  // a menu page (help, list of modes) or the viewer's help box is up
  int16_t page_first;  // list index of the first file cell on the menu page
  int16_t slide_pause_key, slide_stop_key;  // keys counted during a slideshow
  int16_t clicked;       // the last event returned was a mouse click
  int16_t button_latch;  // a click was reported; the buttons are still down
};
extern PollState poll_state;

// How poll_key waits.
constexpr int16_t kPollWait = 0;      // viewer, menu, help pages
constexpr int16_t kPollCheck = 1;     // check once (decoders)
constexpr int16_t kPollSlides = 2;    // 2 and 3: wait, counting keys for the slideshow
constexpr int16_t kPollSlides2 = 3;
constexpr int16_t kPollDrives = 4;    // wait, with the drive-list zones

// Codes besides keys.
constexpr int16_t kPollEmptyMode = 126;   // a click on an empty mode slot
constexpr int16_t kPollRedraw = 127;      // a click changed the mode or the mode policy
constexpr int16_t kPollNoZone = 1;        // a click on no zone of the menu
constexpr int16_t kPollFileCell = 2048;   // + list index: a click on a file cell

// A key (letters upper-cased), 0 (an extended key or a pushed key follows;
// with kind 1: nothing happened) or one of the codes above.
int16_t poll_key(int16_t kind);
