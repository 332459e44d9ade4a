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
#include "display/boxes.h"
#include "display/output_name.h"
#include "platform/platform.h"

ConvertState convert_state;

namespace {

constexpr uint32_t kLeastBuffer = 5000;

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
      std::snprintf(text, sizeof text, "%s", "Not enough memory");
    } else if (result == kCantWrite) {
      join(text, sizeof text, "Can't open ", path);
    } else if (result == kFileError) {
      std::snprintf(text, sizeof text, "%s", "File error, disk probably full");
    }
    if (result == kNoMemory || result == kCantWrite || result == kFileError) {
      // The host hears of the failure too (batch conversion says why).
      note_message(text);
      show_message_line(state.message_row, 0, text);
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

int16_t buffered_write_row(const uint8_t* data, uint32_t length, uint16_t limit) {
  for (uint32_t done = 0; done < length;) {
    const uint16_t piece = uint16_t(std::min<uint32_t>(length - done, 0x8000));
    if (buffered_write(data + done, piece, 0, limit) < 0) return kFileError;
    done += piece;
  }
  return 0;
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
