// Keyboard BIOS: a queue of (scan code << 8 | ASCII) words.
#pragma once
#include <cstdint>

namespace mach {

constexpr int kKeyQueueSize = 15;  // as the BIOS buffer holds

void kbd_reset();
// Host side: a key arrives. False when the buffer is full (the key is lost).
bool kbd_push(uint16_t key);
// Program side (INT 16h): available and peek do not remove; read waits.
bool kbd_available();  // AH=01h
uint16_t kbd_peek();   // the word kbd_read would return; 0 when none
uint16_t kbd_read();   // AH=00h; blocks through the host's input check
// The one-key push-back: the key is read next, before anything queued.
bool kbd_push_back(uint16_t key);
int kbd_count();  // keys waiting, push-back included

}  // namespace mach
