// The buffered byte reader and the file wrappers every decoder reads through.
#include <algorithm>
#include <cstring>

#include "decode/decoder.h"
#include "platform/platform.h"

ReadBuffer reader;

int16_t file_read(void* buffer, uint16_t count, int16_t handle) {
  const int32_t n = read_file(handle, buffer, count);
  return n < 0 ? 0 : int16_t(std::min<int32_t>(n, 0x7FFF));
}

int32_t file_seek(int16_t handle, int32_t offset, int whence) {
  return seek_file(handle, offset, whence);
}

int16_t file_write(int16_t handle, const void* buffer, uint16_t count) {
  const int32_t n = write_file(handle, buffer, count);
  return n < 0 ? 0 : int16_t(std::min<int32_t>(n, 0x7FFF));
}

int16_t refill_read_buffer() {
  const uint16_t size = std::min<uint16_t>(reader.read_buffer_size, 0x7FFF);
  reader.read_pos = reader.read_buffer;
  reader.read_count = 0;
  if (!reader.read_buffer || size == 0) return 0;
  reader.read_count = file_read(reader.read_buffer, size, work_buffers.picture_file);
  return reader.read_count;
}

uint16_t take_bytes(uint8_t* destination, uint16_t count) {
  uint16_t copied = 0;
  while (copied < count && reader.read_count > 0) {
    const uint16_t n = std::min<uint16_t>(count - copied, uint16_t(reader.read_count));
    std::memcpy(destination + copied, reader.read_pos, n);
    copied += n;
    reader.read_pos += n;
    reader.read_count = int16_t(reader.read_count - n);
    if (reader.read_count == 0) refill_read_buffer();
  }
  return copied;
}
