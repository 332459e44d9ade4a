// The ColoRIX / EGA Paint writer: a RIX3 header and 6-bit palette then raw
// rows, or sixteen palette register values then four plane images.
#include "encode/colorix_writer.h"

#include <cstring>

#include "state/results.h"
#include "state/state.h"
#include "decode/decoder.h"
#include "display/display.h"
#include "display/boxes.h"
#include "encode/convert.h"
#include "platform/platform.h"

namespace {

constexpr uint16_t kBufferCap = 32000, kLimit = 30000;

int16_t write_ega_paint(const ColorixSize& size) {
  uint8_t registers[16];
  for (int i = 0; i < 16; ++i)
    registers[i] = state.has_dac ? ega_colour_code(dac_palette + 3 * i) : ega_palette[i];
  if (write_output(registers, 16, kFileError) < 0) return kFileError;
  const uint16_t line = uint16_t(state.bytes_per_line);
  auto* row = static_cast<uint8_t*>(allocate(line + 2u));
  if (!row) return kNoMemory;
  static const int16_t kPlaneOrder[4] = {0, 2, 1, 3};
  int16_t result = 0;
  for (int16_t plane : kPlaneOrder) {
    for (uint16_t y = 0; y < size.height && result == 0; ++y) {
      read_plane_row(int16_t(y), row, 0, int16_t(line * 8), plane);
      if (buffered_write(row, line, 0, kLimit) < 0) result = kFileError;
    }
  }
  release(row);
  return result;
}

int16_t write_rix(const ColorixSize& size, const uint8_t* header, uint16_t palette_bytes,
                  const uint8_t* palette) {
  if (write_output(header, 10, kFileError) < 0 || write_output(palette, palette_bytes, kFileError) < 0)
    return kFileError;
  const bool bytes = state.use_256 != 0;
  const uint16_t row_bytes = bytes ? size.width : uint16_t(size.width / 2);
  auto* row = static_cast<uint8_t*>(allocate(row_bytes + 8u));
  if (!row) return kNoMemory;
  int16_t result = 0;
  for (uint16_t y = 0; y < size.height && result == 0; ++y) {
    if (bytes)
      read_screen_bytes(int16_t(y), 0, 1, int16_t(size.width), row);
    else
      read_plane_rows(int16_t(y), row, 0, int16_t(size.width));
    if (buffered_write(row, row_bytes, 0, kLimit) < 0) result = kFileError;
  }
  release(row);
  return result;
}

}  // namespace

ColorixSize colorix_size(bool colours_256, int16_t width, int16_t height) {
  struct Step {
    int16_t up_to;
    uint16_t w, h;
    char letter;
  };
  static const Step k16[] = {
      {350, 640, 350, 'R'}, {480, 640, 480, 'P'}, {600, 800, 600, 'G'}, {0x7FFF, 1024, 768, 'U'}};
  static const Step k256[] = {{200, 320, 200, 'I'},  {350, 640, 350, 'W'},    {400, 640, 400, 'L'},
                              {480, 640, 480, 'F'},  {540, 720, 540, 'Y'},    {600, 800, 600, 'N'},
                              {0x7FFF, 1024, 768, 'O'}};
  const Step* table = colours_256 ? k256 : k16;
  const Step* s = table;
  while (height > s->up_to) ++s;
  ColorixSize size{s->w, s->h, {'S', 'C', s->letter, 0}};
  if (colours_256 && s->letter == 'F' && width == 360) {
    size.width = 360;
    size.extension[2] = 'Q';
  }
  return size;
}

int16_t write_colorix(char* base_path, int16_t, int16_t) {
  release_resources(0xEF);
  if (refuse_direct_colour() < 0) return kNotSupported;
  if (display.packed_16) {
    print_char(7);
    return kNotSupported;
  }
  const ColorixSize size = colorix_size(state.use_256 != 0, state.screen_width, state.screen_height);
  state.screen_width = int16_t(size.width);
  state.screen_height = int16_t(size.height);
  uint8_t header[10] = {'R', 'I', 'X', '3'};
  header[4] = uint8_t(size.width);
  header[5] = uint8_t(size.width >> 8);
  header[6] = uint8_t(size.height);
  header[7] = uint8_t(size.height >> 8);
  header[8] = 0xAF;
  // The EGA register colours, for the palette below; EGA Paint files take
  // the register values themselves.
  uint8_t rgb16[48];
  std::memcpy(rgb16, dac_palette, 48);
  if (!state.has_dac) ega_palette_to_rgb(rgb16);
  const uint16_t colours = state.use_256 ? 256 : 16;
  uint8_t palette[768];
  for (int i = 0; i < 3 * colours; ++i) palette[i] = uint8_t((i < 48 ? rgb16[i] : dac_palette[i]) / 4);

  int16_t result = begin_conversion(base_path, size.extension, kBufferCap);
  if (result == 0) {
    bool ega_paint = false;
    if (!state.use_256 && size.height <= 480)
      ega_paint = (ask_yes_no(state.message_row + 3, 0, "Do you want an EGA Paint file?  ") & 0xFF) == 'Y';
    show_packing_notice(ega_paint ? "EGA Paint" : "ColoRix");
    result = create_output_file(base_path);
    if (result == 0) {
      result = ega_paint ? write_ega_paint(size) : write_rix(size, header, uint16_t(3 * colours), palette);
      if (result == 0 && buffered_write(nullptr, 0, 1, kLimit) < 0) result = kFileError;
    }
  }
  finish_conversion(result, base_path);
  return 0;
}
