// Slide files and the slideshow player: a list of pictures shown one after
// another, each for its delay, the next decoded into memory while the
// current one is on the screen.
#pragma once
#include <cstdint>

// One picture of a slide list: 18 bytes.
#pragma pack(push, 1)
struct SlideEntry {
  char name[14];        // NUL-terminated, relative to the picture directory; or "QUIT"
  uint8_t mode_number;  // 0 none; 1-10 256-colour table entry; 11-20 16-colour entry
  uint8_t cycle_speed;  // 0 no colour cycling; else retraces between steps
  int16_t delay;        // seconds on the screen; negative: no wait
};
#pragma pack(pop)
static_assert(sizeof(SlideEntry) == 18, "SlideEntry is an 18-byte record");

constexpr int kSlideTextMax = 3400;   // bytes of a slide file read, and of the entry block
constexpr int kSlideEntriesMax = 100;
constexpr int kEndMarkerBytes = 10;  // 1Ah bytes after the text
constexpr int16_t kSlideNoNumber = -2, kSlideBadNumber = -1;

// Reads, parses and plays the slide file `name` (the text after "/@");
// ends the program itself when it cannot.
int16_t run_slide_file(const char* name);
// Plays `count` entries until a key, an end entry, or for ever. 27 when a
// key stopped it, otherwise the last result of the viewing flow.
int16_t play_slides(SlideEntry* entries, int16_t count);

// Turns CR and LF into NULs, upper-cases the text and puts the end marker
// after it: `text` has room for length + kEndMarkerBytes bytes.
void prepare_slide_text(char* text, int length);
// Parses prepared slide text (`length` bytes, with CR and LF already
// NULs and end-marker bytes after it) into `entries`. The picture directory
// line, if any, replaces `picture_dir` (capacity `dir_size`). Returns the
// entry count, or kSlideBadNumber for an invalid delay line.
int16_t parse_slide_text(const char* text, int length, SlideEntry* entries, char* picture_dir,
                         int dir_size);
int16_t parse_slide_number(const char* text);
const char* skip_blanks(const char* text);
const char* skip_digits(const char* position);

uint32_t read_ticks();
