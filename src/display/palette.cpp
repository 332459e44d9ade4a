// Loading, adjusting and cycling the palette of the picture on the screen.
#include "display/palette.h"

#include <cstring>

#include "state/state.h"
#include "display/display.h"
#include "platform/platform.h"

int16_t palette_pending = 0;

namespace {
constexpr uint16_t kInputStatus = 0x3DA;
constexpr uint8_t kRetraceBit = 0x08;
constexpr int kPaletteRegisters = 17;  // 16 attribute palette values and the overscan

// The 6-bit values of the last block sent to the DAC; also the 8514/A's
// record buffer is built from a block like it.
uint8_t dac_block[768];

void load_dac_block(const uint8_t* rgb6) {
  BiosRegs r{};
  r.ax = 0x1012;
  r.bx = 0;
  r.cx = 256;
  r.buffer = const_cast<uint8_t*>(rgb6);
  video_bios(r);
}

void load_palette_registers(const uint8_t* registers) {
  uint8_t block[kPaletteRegisters];
  std::memcpy(block, registers, sizeof block);
  BiosRegs r{};
  r.ax = 0x1002;
  r.buffer = block;
  video_bios(r);
}

// The 8514/A takes 256 unscaled entries as 4-byte records (first, third,
// second component, 0) through its palette entry.
void load_palette_8514(const uint8_t* rgb) {
  uint8_t* records = state.scratch_buffer;
  for (int i = 0; i < 256; ++i) {
    records[i * 4] = rgb[i * 3];
    records[i * 4 + 1] = rgb[i * 3 + 2];
    records[i * 4 + 2] = rgb[i * 3 + 1];
    records[i * 4 + 3] = 0;
  }
  // {bytes that follow, 0, first index, count, records' offset and segment}
  uint16_t block[6] = {10, 0, 0, 256, 0, 0};
  call_8514(19, block, records);
}

// The work array's random colours: a small generator of the program's own.
uint32_t random_seed = 1;
uint8_t random_byte() {
  random_seed = random_seed * 1103515245u + 12345u;
  return uint8_t(random_seed >> 16);
}

// One step of a channel in the EGA palette registers' four levels.
struct EgaChannel {
  uint8_t primary, secondary;
  uint8_t levels[6];
};
constexpr EgaChannel kEgaChannels[3] = {
    {0x04, 0x20, {0x00, 0x00, 0x20, 0x04, 0x24, 0x24}},  // red: F1, F2
    {0x02, 0x10, {0x00, 0x00, 0x10, 0x02, 0x12, 0x12}},  // green: F3, F4
    {0x01, 0x08, {0x00, 0x00, 0x08, 0x01, 0x09, 0x09}},  // blue: F5, F6
};

void step_ega_channel(const EgaChannel& c, bool up) {
  for (int i = 0; i < 16; ++i) {
    uint8_t& reg = ega_palette[i];
    const int position = 1 + ((reg & c.primary) ? 2 : 0) + ((reg & c.secondary) ? 1 : 0);
    const uint8_t level = c.levels[up ? position + 1 : position - 1];
    reg = uint8_t((reg & ~(c.primary | c.secondary)) | level);
  }
}

// Every component of the 256 DAC palette entries, or one channel of them.
template <typename F>
void for_components(int channel, F f) {
  for (int i = 0; i < 256; ++i) {
    for (int c = 0; c < 3; ++c) {
      if (channel < 0 || channel == c) dac_palette[i * 3 + c] = f(dac_palette[i * 3 + c]);
    }
  }
}

uint8_t down4(uint8_t v) { return v > 3 ? uint8_t(v - 4) : v; }
uint8_t up4(uint8_t v) { return v < 252 ? uint8_t(v + 4) : v; }

void adjust_dac(uint8_t scan_code) {
  switch (scan_code) {
    case 0x3B: case 0x3D: case 0x3F:
      for_components((scan_code - 0x3B) / 2, down4);
      break;
    case 0x3C: case 0x3E: case 0x40:
      for_components((scan_code - 0x3C) / 2, up4);
      break;
    case 0x41:  // contrast down: towards the middle
      for_components(-1, [](uint8_t v) { return uint8_t(v - ((int(v) - 128) >> 5)); });
      break;
    case 0x42:  // contrast up: away from the middle, the ends left alone
      for_components(-1, [](uint8_t v) {
        return (v > 15 && v < 240) ? uint8_t(v - ((128 - int(v)) >> 5)) : v;
      });
      break;
    case 0x43:
      for_components(-1, down4);
      break;
    case 0x44:
      for_components(-1, up4);
      break;
    default:
      break;
  }
}

void wait_retraces(int count) {
  for (int i = 0; i < count; ++i) {
    while (port_read(kInputStatus) & kRetraceBit) {
    }
    while (!(port_read(kInputStatus) & kRetraceBit)) {
    }
  }
}

// More than `seconds` seconds since `start` by the BIOS tick count (18.2 a
// second), across midnight.
bool time_is_up(uint32_t start, int16_t seconds) {
  constexpr uint32_t kTicksPerDay = 0x1800B0;
  const uint32_t now = tick_count();
  const uint32_t ticks = now >= start ? now - start : now + kTicksPerDay - start;
  return uint64_t(ticks) * 10 > uint64_t(uint16_t(seconds)) * 182;
}

// Waits for any key (the pause of Space).
void wait_key() { key_read(); }
}  // namespace

void load_palette() {
  if (!palette_pending) return;
  if (display.ai_open) {
    load_palette_8514(dac_palette);
    return;
  }
  uint8_t registers[kPaletteRegisters] = {};
  if (state.has_dac) {
    std::memset(dac_block, 0, sizeof dac_block);
    if (display.packed_16) {
      // Two pixels a byte: colour k is reached as entry k and as entry 16 k.
      for (int k = 0; k < 16; ++k) {
        for (int c = 0; c < 3; ++c) {
          const uint8_t v = dac_palette[k * 3 + c] >> 2;
          dac_block[k * 3 + c] = v;
          dac_block[k * 16 * 3 + c] = v;
        }
      }
    } else {
      for (int i = 0; i < 768; ++i) dac_block[i] = dac_palette[i] >> 2;
    }
    load_dac_block(dac_block);
    for (int i = 0; i < 16; ++i) registers[i] = uint8_t(i);
  } else {
    std::memcpy(registers, ega_palette, 16);
  }
  if (!display.packed_16) load_palette_registers(registers);
}

void adjust_palette(uint8_t scan_code) {
  if (scan_code < 0x3B || scan_code > 0x44) return;
  // A 16-colour mode with a DAC (12h, 29h, 37h on a VGA) shows the DAC with
  // identity attribute registers: the keys move the DAC colours there too,
  // or they would change nothing on the screen.
  if ((state.use_256 && !display.temp_16_colour) || state.has_dac) {
    adjust_dac(scan_code);
  } else {
    if (scan_code > 0x40) return;  // contrast and brightness need the DAC
    const int key = scan_code - 0x3B;
    step_ega_channel(kEgaChannels[key / 2], key % 2 == 1);
  }
  load_palette();
}

int16_t cycle_colours(int16_t seconds, int16_t speed) {
  const uint32_t start = tick_count();
  constexpr int kEntries = 512;
  uint8_t* work = static_cast<uint8_t*>(allocate(kEntries * 3));
  if (!work) return -5;
  const bool dac = state.has_dac || display.ai_open;
  if (dac) {
    const int colours = state.colour_count < 0 ? 0 : state.colour_count > 256 ? 256 : state.colour_count;
    std::memcpy(work, dac_palette, size_t(colours) * 3);
    for (int i = colours * 3; i < kEntries * 3; ++i) work[i] = random_byte();
    if (!display.ai_open) {
      for (int i = 0; i < kEntries * 3; ++i) work[i] >>= 2;
    }
  } else {
    // The EGA registers' sequence: 0, the picture's 16 values, then 0 to 14.
    work[0] = 0;
    std::memcpy(work + 1, ega_palette, 16);
    for (int i = 0; i < 15; ++i) work[17 + i] = uint8_t(i);
  }
  // Attribute index = colour index, so that the DAC alone moves the colours.
  for (int i = 0; i < 16; ++i) ega_palette[i] = uint8_t(i);
  ega_palette[16] = 0;
  if (!display.ai_open) load_palette_registers(ega_palette);

  const int wrap = dac ? 256 : 16;
  int k = 0;
  int16_t result = 0;
  if (speed < 1) speed = 1;
  for (;;) {
    if (k == wrap) k = 0;
    uint8_t* window = dac ? work + (k + 1) * 3 : work + k + 1;
    uint8_t first[3] = {0, 0, 0};
    if (dac) {
      std::memcpy(first, window, 3);
      std::memset(window, 0, 3);
    } else {
      ega_palette[0] = 0;
      ega_palette[16] = 0;
      std::memcpy(ega_palette + 1, window, 15);
    }
    if (seconds != 0 && time_is_up(start, seconds)) break;
    wait_retraces(speed);
    if (dac) {
      if (display.ai_open) {
        load_palette_8514(window);
      } else {
        load_dac_block(window);
      }
      std::memcpy(window, first, 3);
    } else {
      load_palette_registers(ega_palette);
    }
    ++k;
    // Without a time limit the animation runs until the user presses a key;
    // with one, the clock read above is the wait.
    if (seconds == 0) wait_idle();
    if (!key_available()) continue;
    const uint16_t key = key_read();
    const uint8_t ascii = key & 0xFF, scan = key >> 8;
    if (ascii == 27) {
      result = 10;
      break;
    }
    if (ascii == 13) {
      if (dac) {
        std::memset(window, 0, 3);
        const int shift = display.ai_open ? 0 : 2;
        for (int i = 0; i < 768; ++i) dac_palette[i] = uint8_t(window[i] << shift);
      }
      break;
    }
    if (ascii == ' ') {
      wait_key();
    } else if (ascii == 0) {
      if (scan == 0x48) speed = speed > 1 ? int16_t(speed - 1) : int16_t(1);
      if (scan == 0x49) speed = speed > 11 ? int16_t(speed - 10) : int16_t(1);
      constexpr int16_t kSlowest = 30000;  // keeps the count from wrapping
      if (scan == 0x50 && speed < kSlowest) ++speed;
      if (scan == 0x51 && speed < kSlowest) speed = int16_t(speed + 10);
    }
  }
  release(work);
  return result;
}

uint8_t nearest_colour(const uint8_t* rgb, const uint8_t* palette, int entries,
                       uint16_t* distance) {
  uint8_t best = 0;
  uint32_t best_distance = 49152;  // a match must come closer than this
  for (int k = 0; k < entries && k < 256; ++k) {
    uint32_t sum = 0;
    for (int c = 0; c < 3; ++c) {
      const int d = int(rgb[c]) - int(palette[3 * k + c]);
      sum += uint32_t(d * d);
    }
    if (sum > 0xFFFF) continue;  // the 16-bit sum overflows: no match
    if (sum == 0) {
      best = uint8_t(k);
      best_distance = 0;
      break;
    }
    if (sum < best_distance) {
      best = uint8_t(k);
      best_distance = sum;
    }
  }
  if (distance) *distance = best_distance < 49152 ? uint16_t(best_distance) : 0xFFFF;
  return best;
}
