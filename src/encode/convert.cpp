// The conversion framework: questions, the output name, the packing notice,
// the output buffer and the closing messages.
#include "encode/convert.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "state/results.h"
#include "state/state.h"
#include "state/viewing.h"
#include "decode/decoder.h"
#include "display/display.h"
#include "encode/boxes.h"
#include "platform/platform.h"

ConvertState convert_state;

namespace {

constexpr uint32_t kLeastBuffer = 5000;
constexpr int kTypedNameMax = 12;

void wait_one_second() {
  const uint32_t start = tick_count();
  while (tick_count() - start < 18) {
  }
}

// Drops the output buffer from the reader as release_resources frees it.
void release_all() {
  release_resources(0xEF);
  reader.read_buffer = nullptr;
  reader.read_buffer_size = 0;
  reader.read_pos = nullptr;
  reader.read_count = 0;
}

bool exists_as_file(const char* path) {
  FindData found{};
  return find_first(path, 0, found) == 0;
}

// `path` as drive, colon and the whole directory path from the root, upper
// case, with "." and ".." worked out.
void full_path(const char* path, char* out, size_t size) {
  int drive = current_drive();
  if (path[0] && path[1] == ':') {
    drive = std::toupper(uint8_t(path[0])) - 'A';
    path += 2;
  }
  char joined[2 * kPathBuf + 4] = "";
  if (path[0] != '\\') {
    char dir[kPathBuf] = "";
    if (current_directory(drive + 1, dir, sizeof dir) == 0 && dir[0])
      std::snprintf(joined, sizeof joined, "%s\\", dir);
  }
  const size_t used = std::strlen(joined);
  std::snprintf(joined + used, sizeof joined - used, "%s", path);
  std::snprintf(out, size, "%c:", 'A' + drive);
  size_t length = 2;
  for (char* part = std::strtok(joined, "\\"); part; part = std::strtok(nullptr, "\\")) {
    if (std::strcmp(part, ".") == 0) continue;
    if (std::strcmp(part, "..") == 0) {
      while (length > 2 && out[length - 1] != '\\') --length;
      if (length > 2) --length;
      out[length] = 0;
      continue;
    }
    length += size_t(std::snprintf(out + length, size - length, "\\%s", part));
    if (length >= size) length = size - 1;
  }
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

int16_t begin_conversion(char* base_path, const char* extension, uint16_t buffer_cap) {
  convert_state.write_buffer_fresh = 1;
  uint32_t size = heap_free();
  if (size < kLeastBuffer) return kNoMemory;
  if (size > 0xFFFF) size = 0xFFFF;
  if (buffer_cap && buffer_cap < size) size = buffer_cap;
  release_resources(kReleaseDecode);
  work_buffers.decode = static_cast<uint8_t*>(allocate(size));
  reader.read_buffer = work_buffers.decode;
  reader.read_buffer_size = work_buffers.decode ? uint16_t(size) : 0;
  reader.read_pos = work_buffers.decode;
  reader.read_count = 0;
  if (!work_buffers.decode) return kNoMemory;
  const int16_t r = choose_output_name(base_path, extension);
  if (r == kEscape) close_all_boxes();
  return r;
}

int16_t choose_output_name(char* path, const char* extension) {
  if (const char* ext = find_extension(path)) path[ext - path - 1] = 0;
  append_extension(path, extension);

  char text[kPathBuf + 40];
  join(text, sizeof text, "Do you want to convert to ", extension, "? ");
  if ((ask_yes_no(state.message_row, 0, text) & 0xFF) != 'Y') return kEscape;

  int last_length = 0;
  int16_t attempt_boxes[2] = {0, 0};
  bool ask_name = false;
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
      if (!exists_as_file(path)) return 0;
      for (int16_t& box : attempt_boxes) {
        close_box(box);
        box = 0;
      }
      join(text, sizeof text, path, " ", "exists. Change name?  ");
      last_length = int(std::strlen(text));
      const uint16_t answer = ask_yes_no(state.message_row + 1, 0, text);
      attempt_boxes[0] = int16_t(answer >> 8);
      const uint8_t key = answer & 0xFF;
      if (key == 27) return kEscape;
      if (key == 'N') return 0;  // the file will be overwritten
    }
    ask_name = false;
    attempt_boxes[1] = open_box(state.message_row + 2, 0, state.message_row + 3, last_length + 24);
    draw_text(state.message_row + 2, 0, state.text_colour, "New filename ?             ");
    set_cursor(state.message_row + 2, 15);
    std::snprintf(path, kPathBuf, "%s", state.opt_default_dir ? "" : state.spec_dir);
    const size_t typed_from = std::strlen(path);
    if (read_line(path, state.text_colour, kTypedNameMax) == kEscape) return kEscape;
    if (!std::strchr(path + typed_from, '.')) append_extension(path, extension);
  }
}

void draw_packing_notice(const char* format_name) {
  char text[80];
  join(text, sizeof text, "Packing data into ", format_name, " format");
  show_message_line(state.message_row, 0, text);
  show_message_line(state.message_row + 1, 0, "Please stand by.");
}

void show_packing_notice(const char* format_name) {
  close_all_boxes();
  draw_packing_notice(format_name);
  wait_one_second();
  // No box may cover the picture while it is read back.
  close_all_boxes();
}

void finish_conversion(int16_t result, const char* path) {
  if (result != kEscape) {
    char text[kPathBuf + 20];
    if (result >= 0) {
      join(text, sizeof text, "File saved as", " ", path);
      show_message_line(state.message_row, 0, text);
      ++state.files_written;
    } else if (result == kNoMemory) {
      show_message_line(state.message_row, 0, "Not enough memory");
    } else if (result == kCantWrite) {
      join(text, sizeof text, "Can't open ", path);
      show_message_line(state.message_row, 0, text);
    } else if (result == kFileError) {
      show_message_line(state.message_row, 0, "File error, disk probably full");
    }
    show_message_line(state.message_row + 1, 0, "Press Enter to continue");
  }
  // A failed or cancelled conversion leaves no partial file behind.
  if (result < 0 && work_buffers.picture_file) {
    close_file(work_buffers.picture_file);
    work_buffers.picture_file = 0;
    delete_file(path);
  }
  if (result < 0) key_read();
  release_all();
}

int16_t create_output_file(const char* path) {
  release_resources(kReleaseFile);
  work_buffers.picture_file = open_file(path, 1);
  return work_buffers.picture_file ? 0 : kCantWrite;
}

void end_with_cannot_write(const char* path) {
  close_file(work_buffers.picture_file);
  work_buffers.picture_file = 0;
  delete_file(path);
  set_video_mode(3, 0, 0, 0);
  print_joined("Can't write to ", path);
  exit_program(255);
}

int16_t write_output(const void* data, uint16_t length, int16_t failure) {
  if (!work_buffers.picture_file) return failure;
  const int32_t done = write_file(work_buffers.picture_file, data, length);
  return done == int32_t(length) ? 0 : failure;
}

uint16_t write_limit(uint16_t limit) {
  return limit < reader.read_buffer_size ? limit : reader.read_buffer_size;
}

int16_t buffered_write(const void* data, uint16_t length, int16_t flush, uint16_t limit) {
  ConvertState& c = convert_state;
  if (c.write_buffer_fresh) {
    c.write_count = 0;
    c.write_pos = reader.read_buffer;
    c.write_buffer_fresh = 0;
  }
  limit = write_limit(limit);
  int16_t written = 0;
  if (flush || uint32_t(c.write_count) + length > limit) {
    if (c.write_count && write_output(reader.read_buffer, c.write_count, kFileError) < 0)
      return kFileError;
    written = int16_t(c.write_count);
    c.write_pos = reader.read_buffer;
    c.write_count = 0;
  }
  if (length > limit) {
    // More than the buffer holds at once: straight to the file.
    if (write_output(data, length, kFileError) < 0) return kFileError;
    const uint32_t total = uint32_t(written) + length;
    return int16_t(total > 0x7FFF ? 0x7FFF : total);
  }
  if (length) std::memcpy(c.write_pos, data, length);
  c.write_pos += length;
  c.write_count = uint16_t(c.write_count + length);
  return written;
}

int16_t whole_plane_bytes_width(int16_t width) {
  return width < 8 ? int16_t(8) : int16_t(width & ~7);
}

int16_t refuse_direct_colour() {
  if (desc->mode_kind < 2) return 0;
  print_char(7);
  return kNotSupported;
}

uint8_t ega_colour_code(const uint8_t* rgb) {
  uint8_t code = 0;
  for (int s = 0; s < 3; ++s) {
    const uint8_t c = rgb[s];
    if (c >= 192) code = uint8_t(code | (0x24 >> s));
    else if (c >= 128) code = uint8_t(code | (0x04 >> s));
    else if (c >= 64) code = uint8_t(code | (0x20 >> s));
  }
  return code;
}
