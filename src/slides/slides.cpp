// Slide files: DOS text, one picture a line, with delay lines, a picture
// directory line and end entries; and the player that shows the list.
#include "slides/slides.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "state/results.h"
#include "state/state.h"
#include "display/messages.h"
#include "state/viewing.h"
#include "decode/gif.h"
#include "display/display.h"
#include "display/mode_choice.h"
#include "display/palette.h"
#include "display/poll.h"
#include "platform/platform.h"

namespace {

constexpr char kEndMarker = 0x1A;
constexpr int16_t kDefaultDelay = 5;
constexpr int16_t kCycleSpeedDefault = 8;
constexpr int kNameMax = 13;
constexpr int kLongNameSize = 64;

bool line_end(char c) { return c == 0 || c == kEndMarker; }

// A name stops at ";" and at control, blank and non-ASCII bytes.
bool name_char(char c) {
  const uint8_t u = uint8_t(c);
  return c != ';' && u > 0x20 && u < 0x80;
}

// "A name has an extension": a "." whose tail is at most three characters.
bool has_extension(const char* name) {
  const char* dot = std::strrchr(name, '.');
  return dot && std::strlen(dot + 1) <= 3;
}

bool has_extension_n(const char* p, int n) {
  char name[kLongNameSize];
  std::snprintf(name, sizeof name, "%.*s", n, p);
  return has_extension(name);
}

// Picture directory line: the path runs to the end of the line, a blank or
// a ";", and always ends in a backslash.
void read_directory_line(const char* p, char* picture_dir, int dir_size) {
  char path[kPathBuf];
  int n = 0;
  while (!line_end(p[n]) && p[n] != ' ' && p[n] != ';' && n < kPathBuf - 2) {
    path[n] = p[n];
    ++n;
  }
  if (n > 0 && path[n - 1] != '\\') path[n++] = '\\';
  path[n] = 0;
  std::snprintf(picture_dir, size_t(dir_size), "%s", path);
}

// The options after a picture's name: mode numbers and "A" cycling. Text
// outside that syntax (a zero, a number run into ";" or ",", other letters)
// is passed over a blank-separated word at a time, so nothing can loop.
void read_picture_options(const char* p, SlideEntry& entry) {
  for (;;) {
    const char* word = skip_blanks(p);
    if (line_end(*word) || *word == ';') return;
    if (*word == 'A') {
      const int16_t speed = parse_slide_number(word + 1);
      entry.cycle_speed = uint8_t(speed > 0 ? speed : kCycleSpeedDefault);
    } else {
      const int16_t number = parse_slide_number(word);
      if (number > 0) entry.mode_number = uint8_t(number);
    }
    p = word;
    while (!line_end(*p) && *p != ' ') ++p;
  }
}

// Picture names too long for an entry (a long host name rather than its
// 8.3 alias): they are not shown, and are named when the show ends.
constexpr int kLongNamesMax = kSlideEntriesMax;
char long_names[kLongNamesMax][kLongNameSize];
int long_name_count = 0;

void note_long_name(const char* p, int n) {
  if (long_name_count >= kLongNamesMax) return;
  std::snprintf(long_names[long_name_count++], kLongNameSize, "%.*s", n, p);
}

// A picture line; false when it yields no entry (a name that does not fit).
bool read_picture_line(const char* p, int16_t delay, SlideEntry& entry) {
  entry = SlideEntry{};
  int n = 0;
  while (name_char(p[n])) ++n;
  // A name longer than the record holds would open some other file: the
  // line is passed over, and the name told when the show ends.
  if (n == 0) return false;
  if (n > kNameMax || (n + 4 > kNameMax && !has_extension_n(p, n))) {
    note_long_name(p, n);
    return false;
  }
  std::memcpy(entry.name, p, size_t(n));
  entry.name[n] = 0;
  if (std::strcmp(entry.name, "QUIT") == 0) return true;
  if (!has_extension(entry.name)) std::memcpy(entry.name + n, ".GIF", 5);
  entry.delay = delay;
  read_picture_options(p + n, entry);
  return true;
}

}  // namespace

void prepare_slide_text(char* text, int length) {
  for (int i = 0; i < length; ++i) {
    if (text[i] == '\r' || text[i] == '\n') text[i] = 0;
    text[i] = char(std::toupper(uint8_t(text[i])));
  }
  std::memset(text + length, kEndMarker, kEndMarkerBytes);
}

const char* skip_blanks(const char* text) {
  while (*text == ' ') ++text;
  return text;
}

const char* skip_digits(const char* position) {
  while (*position >= '0' && *position <= '9') ++position;
  return position;
}

int16_t parse_slide_number(const char* text) {
  if (*text < '0' || *text > '9') return kSlideNoNumber;
  int16_t base = 10;
  if (text[0] == '0' && text[1] == 'X') {
    base = 16;
    text += 2;
  }
  uint16_t value = 0;  // 16-bit arithmetic that wraps
  for (; !line_end(*text) && *text != ' ' && *text != ','; ++text) {
    int digit;
    if (*text >= '0' && *text <= '9') {
      digit = *text - '0';
    } else if (*text >= 'A' && *text <= 'F') {
      digit = *text - 'A' + 10;  // in decimal too
    } else {
      return kSlideBadNumber;
    }
    value = uint16_t(value * uint16_t(base) + uint16_t(digit));
  }
  return int16_t(value);
}

int16_t parse_slide_text(const char* text, int length, SlideEntry* entries, char* picture_dir,
                         int dir_size) {
  int16_t delay = kDefaultDelay;
  int16_t count = 0;
  long_name_count = 0;
  const char* end = text + length;
  const char* line = text;
  while (line < end && *line != kEndMarker && count < kSlideEntriesMax) {
    const char* p = skip_blanks(line);
    if (line_end(*p) || *p == ';') {
      // empty or comment line
    } else if (p[0] == 'D' && p[1] == ' ') {
      const int16_t value = parse_slide_number(skip_blanks(p + 1));
      if (value == kSlideBadNumber) return kSlideBadNumber;
      delay = value;
    } else if (p[0] == 'P' && p[1] == ' ') {
      read_directory_line(skip_blanks(p + 1), picture_dir, dir_size);
    } else if (read_picture_line(p, delay, entries[count])) {
      ++count;
    }
    // The next line starts after the line's CR LF. A lone LF or CR ends a
    // line too: all the line-end bytes (NULs by now) are passed together.
    while (line < end && !line_end(*line)) ++line;
    while (line < end && *line == 0) ++line;
  }
  return count;
}

uint32_t read_ticks() { return tick_count(); }

namespace {

// The slide file's name with ".sld" when it has no "." at all, and its
// directory part (drive included) as the picture directory.
void split_slide_name(const char* name, char* path, char* picture_dir) {
  std::snprintf(path, kPathBuf, "%s%s", name, std::strchr(name, '.') ? "" : ".sld");
  const char* slash = std::strrchr(path, '\\');
  const char* colon = std::strrchr(path, ':');
  const char* cut = slash ? slash : colon;
  picture_dir[0] = 0;
  if (!cut) return;
  const int n = int(cut - path) + 1;
  std::snprintf(picture_dir, kPathBuf, "%.*s%s", n, path, slash ? "" : "\\");
}

// The slide file's full DOS path for a message: drive, directory from the
// root, name.
void full_path(const char* path, char* out, size_t size) {
  char drive = char('A' + current_drive());
  const char* rest = path;
  if (std::isalpha(uint8_t(path[0])) && path[1] == ':') {
    drive = char(std::toupper(uint8_t(path[0])));
    rest = path + 2;
  }
  char dir[kPathBuf] = "";
  if (rest[0] != '\\' && drive >= 'C') current_directory(drive - 'A' + 1, dir, kPathBuf);
  std::snprintf(out, size, "%c:%s%s%s%s", drive, rest[0] == '\\' ? "" : "\\", dir,
                dir[0] && rest[0] != '\\' ? "\\" : "", rest);
}

// Reads at most the first 3400 bytes and prepares them. Returns the byte
// count or -1.
int read_slide_text(const char* path, char* text) {
  const int16_t file = open_file(path, 0);
  if (!file) return -1;
  const int32_t got = read_file(file, text, kSlideTextMax);
  close_file(file);
  const int length = got > 0 ? int(got) : 0;
  prepare_slide_text(text, length);
  return length;
}

// The wait before the next picture: until `delay` seconds, as a 16-bit tick
// count taken as signed, have passed since `start`, or a key. Elapsed time
// is measured at every clock read, so the picture changes at its tick; a
// count that ran past midnight counts on from the day's end.
constexpr uint32_t kTicksPerDay = 0x1800B0;

// Space pauses the show: the picture stays until the next key. Returns 0
// when that key is Space again (the show goes on), else the key, which ends
// the show (the key poll has counted it as a stop key).
int16_t pause_show() {
  poll_state.slide_pause_key = 0;
  const int16_t key = poll_key(kPollSlides);
  poll_state.slide_pause_key = 0;
  clear_gif_user_input();
  return key == ' ' ? 0 : key;
}

int16_t wait_rest(int16_t delay, uint32_t start) {
  const int32_t wanted = int16_t(uint16_t(delay) * 18u);
  for (;;) {
    uint32_t now = read_ticks();
    if (now < start) now += kTicksPerDay;
    if (int32_t(now - start) >= wanted) return 0;
    const int16_t key = poll_key(kPollCheck);
    if (key == ' ') {
      // The time paused does not count: the rest of the wait follows.
      const uint32_t paused = now;
      if (const int16_t stop = pause_show()) return stop;
      uint32_t resumed = read_ticks();
      if (resumed < paused) resumed += kTicksPerDay;
      start += resumed - paused;
      continue;
    }
    if (key != 0) {
      clear_gif_user_input();
      return key;
    }
  }
}

struct Player {
  int16_t result = 1;
  bool first = true;
  bool new_start = true;
  uint32_t start = 0;
  bool done = false;
  int16_t last_delay = 0;  // the delay of the last picture entry, for an end entry
};

void build_path(const SlideEntry& e, char* path) {
  std::snprintf(path, kPathBuf, "%s%s", state.spec_dir, e.name);
}

// Step 8: the wait before the picture in memory replaces the one shown.
void wait_turn(Player& pl, int16_t delay) {
  const int16_t key = wait_rest(delay, pl.start);
  if (key == 0) return;
  pl.done = true;
  if (pl.result == kNoMemory) release_resources(0x0F);
  if (key == 27 || poll_state.slide_stop_key) pl.result = kEscape;
}

// Steps 10 to 12: the picture decoded in memory goes on the screen, or one
// that did not fit in memory is decoded straight to it.
void show_entry(Player& pl, const SlideEntry& e, const char* path) {
  if (pl.result == kNoMemory) {
    pl.result = viewing_calls.view_file(path, kStageShow, 0);
    pl.new_start = false;
    pl.start = tick_count_noted();  // the start of a picture's time: no wait
  } else {
    pl.result = viewing_calls.view_file(path, kStageShowPreloaded, 0);
  }
  if (poll_state.slide_stop_key) pl.result = kEscape;
  if (pl.result == kEscape) {
    pl.done = true;
    return;
  }
  if (const int16_t key = poll_key(kPollCheck)) {
    if (key != ' ' || pause_show() != 0) {
      pl.done = true;
      return;
    }
  }
  if (e.cycle_speed) cycle_colours(e.delay, e.cycle_speed);
}

// One entry of the list (steps 1 to 13).
void play_entry(Player& pl, const SlideEntry& e) {
  state.double_size = 0;
  if (std::strcmp(e.name, "QUIT") == 0) {
    pl.done = true;
    pl.start = tick_count_noted();  // the start of a picture's time: no wait
    wait_turn(pl, pl.last_delay);
    return;
  }
  char path[kPathBuf];
  build_path(e, path);
  if (e.mode_number >= 1 && e.mode_number <= 10) state.use_256 = 1;
  if (e.mode_number > 10) state.use_256 = 0;
  restore_256_flag();
  if (pl.new_start) {
    pl.start = tick_count_noted();  // the start of a picture's time: no wait
  } else {
    pl.new_start = true;
  }
  pl.last_delay = e.delay;
  pl.result = viewing_calls.view_file(path, kStagePreload, e.mode_number);
  if (poll_state.slide_pause_key) {
    // Paused: the key that ends the pause is counted too, so any key but
    // Space stops the show.
    poll_key(kPollSlides);
    poll_state.slide_pause_key = 0;
  }
  if (poll_state.slide_stop_key || pl.result == kEscape) {
    pl.done = true;
    wait_turn(pl, e.delay);
    return;
  }
  if (pl.result < 0 && pl.result != kNoMemory) {
    show_result_message(pl.result, path);
    // A list of pictures that all fail would otherwise spin without ever
    // reading the keyboard.
    if (poll_key(kPollCheck) != 0) {
      pl.done = true;
      pl.result = kEscape;
    }
    return;
  }
  if (!pl.first) {
    wait_turn(pl, e.delay);
    if (pl.result == kEscape) return;
  }
  pl.first = false;
  if (pl.done) return;
  show_entry(pl, e, path);
}

}  // namespace

int16_t play_slides(SlideEntry* entries, int16_t count) {
  Player pl;
  poll_state.slide_stop_key = 0;
  if (!state.opt_mode_lock) ++state.opt_auto_mode;
  while (!pl.done && count > 0) {
    for (int16_t i = 0; i < count && !pl.done; ++i) play_entry(pl, entries[i]);
  }
  release_resources(kReleasePreload);
  return pl.result;
}

int16_t run_slide_file(const char* name) {
  SlideEntry* entries = static_cast<SlideEntry*>(allocate(kSlideTextMax));
  // Room for the text, its ten end-marker bytes and a NUL after them.
  char* text = static_cast<char*>(allocate(kSlideTextMax + kEndMarkerBytes + 1));
  if (!entries || !text) {
    print_line("Not enough memory");
    exit_program(0);
  }
  std::memset(entries, 0, kSlideTextMax);
  text[kSlideTextMax + kEndMarkerBytes] = 0;
  ++state.slideshow_active;
  if (!state.opt_mode_lock) ++state.opt_auto_mode;
  char path[kPathBuf];
  split_slide_name(name, path, state.spec_dir);
  const int length = read_slide_text(path, text);
  if (length < 0) {
    char full[2 * kPathBuf];
    full_path(path, full, sizeof full);
    print_joined("Can't open ", full);
    exit_program(1);
  }
  const int16_t count = parse_slide_text(text, length, entries, state.spec_dir, kPathBuf);
  if (count == kSlideBadNumber) {
    print_line("Bad delay spec");
    exit_program(255);
  }
  release(text);
  poll_state.slide_pause_key = 0;
  const int16_t result = play_slides(entries, count);
  set_video_mode(3, 0, 0, 0);
  for (int i = 0; i < long_name_count; ++i) {
    char named[kPathBuf + kLongNameSize], full[2 * kPathBuf + kLongNameSize];
    std::snprintf(named, sizeof named, "%s%.*s", state.spec_dir, kLongNameSize, long_names[i]);
    full_path(named, full, sizeof full);
    print_joined("Can't open ", full);
  }
  poll_state.slide_stop_key = 0;
  state.slideshow_active = 0;
  release(entries);
  return result;
}
