// The 8514/A adapter interface, carried out natively: the ROM holds only the
// vector's target, the entry table and one return stub per entry, so that
// the far addresses the program reads are real ones; ai_call does the work
// an entry's code would do.
#include "machine/adapter8514.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "machine/bus.h"

namespace mach {
namespace {

constexpr int kMemWidth = 1024, kMemHeight = 1024;  // the adapter's memory, one byte per pixel
constexpr uint8_t kBitsPerPixel = 8;

struct AiState {
  bool open = false;
  int width = 0, height = 0;
  uint16_t task_state = 0;  // segment given by entry 48
  std::vector<uint8_t> mem;
  std::array<std::array<uint8_t, 3>, 256> palette{};  // 8-bit red, green, blue
  // The image transfer that entry 21 or 23 started and entry 24 continues.
  bool transfer_active = false, transfer_write = false;
  int tx = 0, ty = 0, tw = 0, th = 0;
  uint32_t done = 0;  // pixels transferred so far
};

AiState& st() {
  static AiState s;
  return s;
}

bool present() { return machine_config().has_8514 && machine_config().adapter == Adapter::vga; }

uint32_t rom_pointer(uint16_t off) { return (uint32_t(kAiRomSegment) << 16) | off; }

uint16_t word(const uint8_t* b, int at) { return uint16_t(b[at] | (b[at + 1] << 8)); }
void set_word(uint8_t* b, int at, uint16_t v) {
  b[at] = uint8_t(v);
  b[at + 1] = uint8_t(v >> 8);
}

// The default palette after open: the 16 standard text colours, then a grey ramp.
void default_palette(AiState& s) {
  static constexpr uint8_t kCga[16][3] = {
      {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
      {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
      {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
      {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF}};
  for (int i = 0; i < 256; ++i) {
    const uint8_t grey = uint8_t(i);
    s.palette[i] = i < 16 ? std::array<uint8_t, 3>{kCga[i][0], kCga[i][1], kCga[i][2]}
                          : std::array<uint8_t, 3>{grey, grey, grey};
  }
}

// Entry 8: {3, flags, adapter mode, return}. Mode 0 is 1024 x 768, mode 1
// 640 x 480, both 256 colours; the screen is cleared.
void open(uint8_t* b) {
  AiState& s = st();
  const uint8_t mode = b[3];
  if (mode > 1) {
    b[4] = 1;
    return;
  }
  s.open = true;
  s.width = mode == 0 ? 1024 : 640;
  s.height = mode == 0 ? 768 : 480;
  s.mem.assign(size_t(kMemWidth) * kMemHeight, 0);
  s.transfer_active = false;
  default_palette(s);
  b[4] = 0;
  machine_note_draw();
}

void close() {
  AiState& s = st();
  s.open = false;
  s.transfer_active = false;
  s.width = s.height = 0;
  machine_note_draw();
}

// Entry 19: {10, 0, first index, count, offset, segment} of 4-byte records
// red, blue, green, unused (8-bit values).
void load_palette(const uint8_t* b, void* data) {
  AiState& s = st();
  const int first = word(b, 4), count = std::min<int>(word(b, 6), 256 - std::min(first, 256));
  if (count <= 0) return;
  std::vector<uint8_t> rec(size_t(count) * 4);
  if (data) std::memcpy(rec.data(), data, rec.size());
  else far_read_block(word(b, 10), word(b, 8), rec.data(), uint32_t(rec.size()));
  for (int i = 0; i < count; ++i) s.palette[first + i] = {rec[i * 4], rec[i * 4 + 2], rec[i * 4 + 1]};
  machine_note_draw();
}

// Entries 21 ({10, 8, width, height, x, y}) and 23 ({12, 8, width, height,
// 0, x, y}) start a transfer of a width x height image at (x, y), row by row.
bool start_image(const uint8_t* b, bool write) {
  AiState& s = st();
  const int at = write ? 8 : 10;
  if (word(b, 2) != kBitsPerPixel) return false;
  s.transfer_active = true;
  s.transfer_write = write;
  s.tw = word(b, 4);
  s.th = word(b, 6);
  s.tx = int16_t(word(b, at));
  s.ty = int16_t(word(b, at + 2));
  s.done = 0;
  return true;
}

// Entry 24: {6, offset, segment, byte count}. Continues the image transfer;
// pixels outside the adapter's memory are dropped on writes and read as 0.
// Bytes beyond the image's end are not transferred.
void transfer(const uint8_t* b, void* data) {
  AiState& s = st();
  if (!s.transfer_active || s.tw == 0) return;
  const uint64_t total = uint64_t(s.tw) * s.th;
  const uint32_t count = uint32_t(std::min<uint64_t>(word(b, 6), total - s.done));
  if (count == 0) return;
  const uint16_t off = word(b, 2), seg = word(b, 4);
  std::vector<uint8_t> buf(count);
  if (s.transfer_write) {
    if (data) std::memcpy(buf.data(), data, count);
    else far_read_block(seg, off, buf.data(), count);
  }
  for (uint32_t i = 0; i < count; ++i, ++s.done) {
    const int x = s.tx + int(s.done % s.tw), y = s.ty + int(s.done / s.tw);
    const bool inside = x >= 0 && x < kMemWidth && y >= 0 && y < kMemHeight;
    uint8_t* cell = inside ? &s.mem[size_t(y) * kMemWidth + x] : nullptr;
    if (s.transfer_write) {
      if (cell) *cell = buf[i];
    } else {
      buf[i] = cell ? *cell : 0;
    }
  }
  if (s.transfer_write) {
    machine_note_draw();
  } else {
    if (data) std::memcpy(data, buf.data(), count);
    else far_write_block(seg, off, buf.data(), count);
  }
}

uint8_t widen6(uint8_t v) { return uint8_t((v << 2) | (v >> 4)); }

}  // namespace

void ai_reset() {
  st() = AiState{};
  if (!present()) {
    vector_set(0x7F, 0);
    return;
  }
  uint8_t* rom = ram() + (uint32_t(kAiRomSegment) << 4);
  rom[kAiVectorOff] = 0xCF;  // IRET
  for (int k = 0; k < kAiEntries; ++k) {
    const uint32_t entry = rom_pointer(uint16_t(kAiEntryStubOff + k));
    uint8_t* p = rom + kAiTableOff + k * 4;
    p[0] = uint8_t(entry);
    p[1] = uint8_t(entry >> 8);
    p[2] = uint8_t(entry >> 16);
    p[3] = uint8_t(entry >> 24);
    rom[kAiEntryStubOff + k] = 0xCB;  // RETF
  }
  vector_set(0x7F, rom_pointer(kAiVectorOff));
}

void int7f(Regs& r) {
  if (!present() || r.ax != 0x0105) {
    r.carry = true;
    return;
  }
  r.cx = kAiRomSegment;
  r.dx = kAiTableOff;
  r.carry = false;
}

int ai_entry_at(uint32_t segoff) {
  if (!present() || (segoff >> 16) != kAiRomSegment) return -1;
  const int k = int(segoff & 0xFFFF) - kAiEntryStubOff;
  return k >= 0 && k < kAiEntries ? k : -1;
}

bool ai_call(int entry, void* block, void* data) {
  if (!present() || !block) return false;
  auto* b = static_cast<uint8_t*>(block);
  const uint16_t length = word(b, 0);
  AiState& s = st();
  switch (entry) {
    case kAiQuerySize:
      if (length < 6) return false;
      set_word(b, 2, kAiTaskStateBytes);
      return true;
    case kAiOpen:
      if (length < 3) return false;
      open(b);
      return true;
    case kAiInit:
      if (length < 2) return false;
      s.task_state = word(b, 2);
      return true;
    case kAiClose:
      close();
      return true;
    case kAiPalette:
      if (length < 10 || !s.open) return false;
      load_palette(b, data);
      return true;
    case kAiWriteImage:
    case kAiReadImage:
      if (length < (entry == kAiWriteImage ? 10 : 12) || !s.open) return false;
      return start_image(b, entry == kAiWriteImage);
    case kAiTransfer:
      if (length < 6 || !s.open) return false;
      transfer(b, data);
      return true;
    default: return false;
  }
}

bool ai_is_open() { return st().open; }
int ai_width() { return st().open ? st().width : 0; }
int ai_height() { return st().open ? st().height : 0; }

uint8_t ai_pixel(int x, int y) {
  const AiState& s = st();
  if (s.mem.empty() || x < 0 || x >= kMemWidth || y < 0 || y >= kMemHeight) return 0;
  return s.mem[size_t(y) * kMemWidth + x];
}

void ai_palette_get(int index, uint8_t& r, uint8_t& g, uint8_t& b) {
  const auto& e = st().palette[index & 0xFF];
  r = e[0];
  g = e[1];
  b = e[2];
}

// The adapter's DAC takes the top six bits of each 8-bit component.
bool ai_scanout(Frame& f) {
  const AiState& s = st();
  if (!s.open) return false;
  f.width = s.width;
  f.height = s.height;
  const int n = f.channels;
  f.rgb.resize(size_t(f.width) * f.height * n);  // every pixel is written
  std::array<std::array<uint8_t, 4>, 256> lut{};
  for (int i = 0; i < 256; ++i) {
    for (int c = 0; c < 3; ++c) lut[i][c] = widen6(uint8_t(s.palette[i][c] >> 2));
    lut[i][3] = 255;
  }
  for (int y = 0; y < f.height; ++y) {
    const uint8_t* row = &s.mem[size_t(y) * kMemWidth];
    uint8_t* out = &f.rgb[size_t(y) * f.width * n];
    for (int x = 0; x < f.width; ++x, out += n) std::copy(lut[row[x]].begin(), lut[row[x]].begin() + n, out);
  }
  return true;
}

}  // namespace mach
