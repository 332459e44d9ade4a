// The keyboard BIOS: the type-ahead queue of (scan code << 8 | ASCII) words,
// and DORNEL's one-key push-back in front of it.
#include "machine/keyboard.h"

#include <array>

#include "machine/bus.h"

namespace mach {
namespace {

struct KeyboardState {
  std::array<uint16_t, kKeyQueueSize> queue{};
  int head = 0, count = 0;
  bool has_pushed_back = false;
  uint16_t pushed_back = 0;
};

KeyboardState& kbd() {
  static KeyboardState k;
  return k;
}

bool empty() { return !kbd().has_pushed_back && kbd().count == 0; }

uint16_t front() {
  const KeyboardState& k = kbd();
  if (k.has_pushed_back) return k.pushed_back;
  return k.count ? k.queue[k.head] : 0;
}

uint16_t take() {
  KeyboardState& k = kbd();
  if (k.has_pushed_back) {
    k.has_pushed_back = false;
    return k.pushed_back;
  }
  const uint16_t key = k.queue[k.head];
  k.head = (k.head + 1) % kKeyQueueSize;
  --k.count;
  return key;
}

}  // namespace

void kbd_reset() { kbd() = KeyboardState{}; }

bool kbd_push(uint16_t key) {
  KeyboardState& k = kbd();
  if (k.count == kKeyQueueSize) return false;  // the BIOS beeps and drops it
  k.queue[(k.head + k.count) % kKeyQueueSize] = key;
  ++k.count;
  return true;
}

bool kbd_available() {
  machine_input_check(InputCheck::key_peek);
  return !empty();
}

uint16_t kbd_peek() {
  machine_input_check(InputCheck::key_peek);
  return front();
}

// Waits through the host's input check, which delivers keys or ends the run.
// Without a host to wait on, an empty queue reads as 0 rather than hanging.
uint16_t kbd_read() {
  machine_input_check(InputCheck::key_read);
  while (empty()) {
    if (!host_hooks().input_check) return 0;
    machine_input_check(InputCheck::key_read);
  }
  return take();
}

bool kbd_push_back(uint16_t key) {
  KeyboardState& k = kbd();
  if (k.has_pushed_back) return false;
  k.has_pushed_back = true;
  k.pushed_back = key;
  return true;
}

int kbd_count() { return kbd().count + (kbd().has_pushed_back ? 1 : 0); }

}  // namespace mach
