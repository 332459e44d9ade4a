// The PCX writer: the 128-byte header, the rows plane by plane, run-length
// encoded, and after a 256-colour screen's rows the 0Ch marker and palette.
// 256 colours in one plane, 16 in four, true colour in three (red, green,
// blue). Option /S saves a resumed screen this way.
#include "encode/pcx_writer.h"

#include <cstdio>
#include <cstring>

#include "state/results.h"
#include "state/state.h"
#include "decode/decoder.h"
#include "decode/row_source.h"
#include "display/display.h"
#include "display/pixels.h"
#include "display/boxes.h"
#include "encode/convert.h"
#include "platform/platform.h"

namespace {

constexpr uint16_t kRowLimit = 10000;
constexpr uint16_t kLongestRun = 63;
constexpr uint16_t kResumedBuffer = 13000, kResumedBufferSize = 12000;
constexpr uint16_t kBufferCap = 10010;

enum class Form { colours256, colours16, colours24 };

void put16(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}

uint16_t plane_line_bytes(Form form) {
  const uint16_t w = uint16_t(state.shown_width);
  const uint16_t bytes = form != Form::colours16 ? w : uint16_t((w + 7u) / 8u);
  return uint16_t((bytes + 1u) & ~1u);
}

uint16_t plane_count(Form form) {
  return form == Form::colours256 ? 1 : form == Form::colours24 ? 3 : 4;
}

// True colour: the row's colours red first, then every third byte from
// byte p into plane p.
void read_colour_planes(RowSource& s, uint8_t* colours, uint8_t* planes, uint16_t bpl) {
  if (desc->mode_kind <= 1) {
    // A palette screen: each plane straight from the palette entries. A
    // line of 32768 bytes (a screen of 32767 pixels, padded) is more than a
    // 16-bit count: its last, padding byte is entry 0.
    const uint16_t count = std::min<uint16_t>(bpl, 0x7FFF);
    read_screen_indexes(s, colours, count);
    if (count < bpl) colours[count] = 0;
    s.top = uint16_t(s.top + 1);
    for (uint16_t i = 0; i < bpl; ++i) {
      const uint8_t* e = dac_palette + 3 * colours[i];
      planes[i] = e[0];
      planes[bpl + i] = e[1];
      planes[2 * bpl + i] = e[2];
    }
    return;
  }
  read_screen_colours(s, colours, bpl, kRgb24, 1);
  s.top = uint16_t(s.top + 1);
  for (uint16_t p = 0; p < 3; ++p) {
    uint8_t* plane = planes + p * bpl;
    for (uint16_t i = 0; i < bpl; ++i) plane[i] = colours[3u * i + p];
  }
}

// The planes of picture row `row` into `planes`, bytes per plane `bpl`.
void read_row_planes(Form form, int16_t row, uint8_t* planes, uint16_t bpl) {
  const int16_t y = int16_t(state.margin_y + row);
  if (form == Form::colours256) {
    // A line of 32768 bytes (a screen of 32767 pixels, padded) is more than
    // a 16-bit count: its last, padding byte is zero.
    const uint16_t count = std::min<uint16_t>(bpl, 0x7FFF);
    read_screen_bytes(y, state.margin_x, 1, int16_t(count), planes);
    if (count < bpl) planes[count] = 0;
    return;
  }
  if (display.packed_16 || display.ai_open) {
    // One byte a pixel first, then one bit plane per colour bit.
    read_screen_bytes(y, state.margin_x, 1, state.shown_width, state.scratch_buffer);
    for (uint8_t p = 0; p < 4; ++p) {
      uint8_t* plane = planes + p * bpl;
      std::memset(plane, 0, bpl);
      extract_bit_plane(uint8_t(1 << p), state.scratch_buffer, plane);
    }
    return;
  }
  for (int16_t p = 0; p < 4; ++p)
    read_plane_row(y, planes + p * bpl, state.margin_x, int16_t(bpl * 8), p);
}

int16_t write_contents(const char* path, Form form) {
  if (create_output_file(path) < 0) return kCantWrite;
  const uint16_t bpl = plane_line_bytes(form);
  const uint16_t planes_per_row = plane_count(form);
  if (!state.has_dac) ega_palette_to_rgb(dac_palette);
  uint8_t header[128] = {0x0A, 5, 1};
  header[3] = form == Form::colours16 ? 1 : 8;
  put16(header + 8, uint16_t(state.shown_width - 1));
  put16(header + 10, uint16_t(state.shown_virtual_rows - 1));
  put16(header + 12, uint16_t(state.shown_width));
  put16(header + 14, uint16_t(state.shown_virtual_rows));
  std::memcpy(header + 16, dac_palette, 48);
  header[65] = uint8_t(planes_per_row);
  put16(header + 66, bpl);
  if (write_output(header, 128, kCantWrite) < 0) end_with_cannot_write(path);

  // The row's planes, their encoding (at most twice as long), and for true
  // colour the row's colours (room for four bytes a pixel while converting).
  const uint32_t plane_bytes = uint32_t(bpl) * planes_per_row;
  const uint32_t colour_bytes = form == Form::colours24 ? 4u * bpl : 0;
  auto* work = static_cast<uint8_t*>(allocate(plane_bytes * 3 + colour_bytes));
  if (!work) return kNoMemory;
  uint8_t* planes = work;
  uint8_t* encoded = work + plane_bytes;
  uint8_t* colours = encoded + 2 * plane_bytes;
  if (form == Form::colours24) prepare_screen_row_source();
  int16_t result = 0;
  for (int16_t row = 0; row < state.shown_virtual_rows && result >= 0; ++row) {
    if (form == Form::colours24)
      read_colour_planes(*row_source, colours, planes, bpl);
    else
      read_row_planes(form, row, planes, bpl);
    const uint32_t length = encode_pcx_planes(planes, encoded, bpl, planes_per_row);
    result = buffered_write_row(encoded, length, kRowLimit);
  }
  release(work);
  if (result < 0) return result;
  if (desc->mode_kind == 1) {
    const uint8_t marker = 0x0C;
    if (buffered_write(&marker, 1, 1, kRowLimit) < 0) return kFileError;
    if (buffered_write(dac_palette, 768, 0, kRowLimit) < 0) return kFileError;
  }
  return buffered_write(nullptr, 0, 1, kRowLimit) < 0 ? kFileError : 0;
}

}  // namespace

uint32_t encode_pcx_planes(const uint8_t* source, uint8_t* dest, uint16_t bytes_per_plane,
                           uint16_t planes) {
  uint8_t* out = dest;
  for (uint16_t p = 0; p < planes; ++p) {
    const uint8_t* plane = source + uint32_t(p) * bytes_per_plane;
    uint16_t i = 0;
    while (i < bytes_per_plane) {
      const uint8_t b = plane[i];
      uint16_t run = 1;
      while (i + run < bytes_per_plane && plane[i + run] == b && run < kLongestRun) ++run;
      if (run > 1) {
        *out++ = uint8_t(0xC0 + run);
        *out++ = b;
      } else if (b >= 0xC0) {
        *out++ = 0xC1;
        *out++ = b;
      } else {
        *out++ = b;
      }
      i = uint16_t(i + run);
    }
  }
  return uint32_t(out - dest);
}

int16_t write_pcx_resumed(char* path) {
  release_resources(0xEF);
  convert_state.write_buffer_fresh = 1;
  work_buffers.decode = static_cast<uint8_t*>(allocate(kResumedBuffer));
  if (!work_buffers.decode) return kNoMemory;
  reader.read_buffer = work_buffers.decode;
  reader.read_buffer_size = kResumedBufferSize;
  const Form form = desc->mode_kind == 0 ? Form::colours16 : Form::colours256;
  int16_t result = write_contents(path, form);
  if (result < 0 && work_buffers.picture_file) {
    close_file(work_buffers.picture_file);
    work_buffers.picture_file = 0;
    delete_file(path);
  }
  release_resources(0xEF);
  reader.read_buffer = nullptr;
  reader.read_buffer_size = 0;
  return result;
}

int16_t write_pcx(char* base_path, int16_t, int16_t) {
  release_resources(0xEF);
  int16_t result = begin_conversion(base_path, "PCX", kBufferCap);
  if (result == 0) {
    Form form = Form::colours24;
    const char* name = "PCX 24 bit, 3 plane";
    if (desc->mode_kind == 0) {
      form = Form::colours16;
      name = "PCX 16 color, 4 plane";
    } else if (desc->mode_kind == 1 &&
               (ask_yes_no(state.message_row + 3, 0, "Do you want a 24 bit PCX file? ") & 0xFF) != 'Y') {
      form = Form::colours256;
      name = "PCX";
    }
    show_packing_notice(name);
    result = write_contents(base_path, form);
  }
  finish_conversion(result, base_path);
  return 0;
}
