// The script player: delivers the events of a key script at the program's
// input checks. An ordinary event waits until the program waits for input;
// an urgent one ('!') goes at the very next check. One input event (key,
// mouse movement, click, button release, Ctrl+Break) per delivery point;
// captures are taken in passing and Waits gate the next event.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "host/keyscript.h"
#include "machine/machine.h"

namespace host {

// What the player needs of the machine; the host's implementation forwards to
// the emulated PC, tests give their own.
class PlayerPort {
 public:
  virtual ~PlayerPort() = default;
  virtual uint32_t draw_count() = 0;
  virtual int keys_waiting() = 0;
  virtual bool push_key(uint16_t key) = 0;  // false when the buffer is full
  virtual void mouse_move(int x, int y) = 0;
  virtual void mouse_buttons(uint16_t buttons) = 0;
  virtual void ctrl_break() = 0;
  virtual uint64_t now_ms() = 0;
  virtual bool clock_virtual() = 0;
  virtual void advance_ms(uint64_t ms) = 0;
  virtual void capture_shot(const std::string& file) = 0;
  virtual void capture_text(const std::string& file) = 0;
};

enum class CheckResult {
  idle,       // nothing delivered
  delivered,  // an input event went to the machine
  ran_out,    // the script is over and the program waits for input
};

// How long a run may go on without input once its script is over.
constexpr int kIdleChecksLimit = 1000;          // waiting checks in a row
// Polls without drawing before a program that does not say it waits counts
// as waiting: a decoder checks once a row, and a row may draw nothing (all
// transparent), so one such poll proves nothing.
constexpr int kSpinChecks = 200;
constexpr uint64_t kIdleTickLimitMs = 120000;   // machine time at tick reads

class ScriptPlayer {
 public:
  ScriptPlayer(PlayerPort& port, std::vector<ScriptEvent> events);

  // At the start of an input check, before the program looks.
  CheckResult check(mach::InputCheck kind);
  // At the end of the same check, once the host has done its own work
  // (mouse handler, presenting): notes the draw count the next check compares.
  void end_check();

  // More events after the script's last: played as if written at its end
  // (Waits at their head count from now when the script was over).
  void append(std::vector<ScriptEvent> more);

  bool last_check_waiting() const { return waiting_; }
  bool finished() const;  // every event delivered and every Wait passed
  size_t position() const { return next_; }

 private:
  bool classify(mach::InputCheck kind);
  bool next_is_urgent() const;
  CheckResult deliver(bool waiting, mach::InputCheck kind);
  CheckResult after_script(mach::InputCheck kind, uint64_t now);
  void arm_waits(uint64_t now);

  PlayerPort& port_;
  std::vector<ScriptEvent> events_;
  size_t next_ = 0;
  uint64_t gate_ms_ = 0;         // no event before this machine time
  bool release_pending_ = false;
  bool release_urgent_ = false;
  bool waiting_ = false;
  bool empty_check_ = false;     // this check found no key queued
  bool have_reference_ = false;
  uint32_t reference_draws_ = 0; // draw count at the end of the last empty check
  int spin_checks_ = 0;           // empty polls in a row with nothing drawn
  int idle_checks_ = 0;
  bool idle_since_set_ = false;
  uint64_t idle_since_ms_ = 0;
};

}  // namespace host
