/*
 * Settles the name of a file about to be written. The old extension is replaced and the user
 * confirms the conversion. A loop then settles any name clash. While an expansion is in progress,
 * the name must not resolve to the file being read; paths are compared after full_path turns them
 * into upper-case absolute paths. Otherwise an existing file prompts the question of changing the
 * name, and each new name is read over the picture. Message boxes from one round are closed before
 * the next round opens its own.
 */
#include "display/output_name.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "display/boxes.h"
#include "platform/platform.h"
#include "state/results.h"
#include "state/state.h"
#include "state/viewing.h"

namespace {

// The most characters read_line accepts for a new name.
constexpr int kTypedNameMax = 12;

bool exists_as_file(const char* path) {
  FindData found{};
  // A result of 0 from find_first means the path matched.
  return find_first(path, 0, found) == 0;
}

// `path` as drive, colon and the whole directory path from the root, upper
// case, with "." and ".." worked out.
void full_path(const char* path, char* out, size_t size) {
  int drive = current_drive();
  // "c:PIC" gives drive 2 and leaves "PIC".
  if (path[0] && path[1] == ':') {
    drive = std::toupper(uint8_t(path[0])) - 'A';
    path += 2;
  }
  char joined[2 * kPathBuf + 4] = "";
  // A relative path is joined onto that drive's current directory; current_directory numbers
  // drives from 1.
  if (path[0] != '\\') {
    char dir[kPathBuf] = "";
    if (current_directory(drive + 1, dir, sizeof dir) == 0 && dir[0])
      std::snprintf(joined, sizeof joined, "%s\\", dir);
  }
  const size_t used = std::strlen(joined);
  std::snprintf(joined + used, sizeof joined - used, "%s", path);
  std::snprintf(out, size, "%c:", 'A' + drive);
  size_t length = 2;
  // For the current directory PICS and the path ..\A.GIF on drive C, the path becomes C:\PICS,
  // then C:, then C:\A.GIF.
  for (char* part = std::strtok(joined, "\\"); part; part = std::strtok(nullptr, "\\")) {
    if (std::strcmp(part, ".") == 0) continue;
    if (std::strcmp(part, "..") == 0) {
      while (length > 2 && out[length - 1] != '\\') --length;
      if (length > 2) --length;
      out[length] = 0;
      continue;
    }
    length += size_t(std::snprintf(out + length, size - length, "\\%s", part));
    // snprintf returns the untruncated length, so length is held inside the buffer.
    if (length >= size) length = size - 1;
  }
  // Upper case makes the comparison in same_file ignore case.
  for (char* c = out; *c; ++c) *c = char(std::toupper(uint8_t(*c)));
}

// The two paths name the same file.
bool same_file(const char* a, const char* b) {
  char fa[2 * kPathBuf], fb[2 * kPathBuf];
  full_path(a, fa, sizeof fa);
  full_path(b, fb, sizeof fb);
  return std::strcmp(fa, fb) == 0;
}

void append_extension(char* path, const char* extension) {
  const size_t used = std::strlen(path);
  std::snprintf(path + used, kPathBuf - used, ".%s", extension);
}

}  // namespace

int16_t choose_output_name(char* path, const char* extension) {
  // The path is cut at the character before the extension that find_extension returns.
  if (const char* ext = find_extension(path)) path[ext - path - 1] = 0;
  append_extension(path, extension);

  char text[kPathBuf + 40];
  join(text, sizeof text, "Do you want to convert to ", extension, "? ");
  // Only a Y answer in the low byte goes on.
  if ((ask_yes_no(state.message_row, 0, text) & 0xFF) != 'Y') return kEscape;

  int last_length = 0;
  int16_t attempt_boxes[2] = {0, 0};
  bool ask_name = false;
  // ask_name sends the first round straight to reading a new name.
  if (view_flags.expand_in_progress) {
    // The expanded copy may not take the compressed file's own name.
    join(text, sizeof text, path, " exists. Must be different.");
    attempt_boxes[0] = show_message_line(state.message_row + 1, 0, text);
    last_length = int(std::strlen(text));
    ask_name = true;
  }
  for (;;) {
    if (!ask_name && view_flags.expand_in_progress && same_file(path, state.filespec)) {
      // Typed again: the copy would overwrite the file being read.
      for (int16_t& box : attempt_boxes) {
        close_box(box);
        box = 0;
      }
      join(text, sizeof text, path, " exists. Must be different.");
      attempt_boxes[0] = show_message_line(state.message_row + 1, 0, text);
      last_length = int(std::strlen(text));
      ask_name = true;
    }
    if (!ask_name) {
      // No file has this name, so it is accepted.
      if (!exists_as_file(path)) return 0;
      for (int16_t& box : attempt_boxes) {
        close_box(box);
        box = 0;
      }
      join(text, sizeof text, path, " ", "exists. Change name?  ");
      last_length = int(std::strlen(text));
      const uint16_t answer = ask_yes_no(state.message_row + 1, 0, text);
      // The high byte of the answer is the question's box, kept so that it can be closed later.
      attempt_boxes[0] = int16_t(answer >> 8);
      const uint8_t key = answer & 0xFF;
      if (key == 27) return kEscape;
      if (key == 'N') return 0;  // the file will be overwritten
    }
    ask_name = false;
    // The input box is 24 columns wider than the last message.
    attempt_boxes[1] = open_box(state.message_row + 2, 0, state.message_row + 3, last_length + 24);
    draw_text(state.message_row + 2, 0, state.text_colour, "New filename ?             ");
    set_cursor(state.message_row + 2, 15);
    // A new name starts from spec_dir unless opt_default_dir is set; the user's typing follows it.
    std::snprintf(path, kPathBuf, "%s", state.opt_default_dir ? "" : state.spec_dir);
    const size_t typed_from = std::strlen(path);
    if (read_line(path, state.text_colour, kTypedNameMax) == kEscape) return kEscape;
    // The extension is added only when the typed part has no dot; the loop then checks the new
    // name again.
    if (!std::strchr(path + typed_from, '.')) append_extension(path, extension);
  }
}
