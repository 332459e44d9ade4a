#include "host/player.h"

#include <iterator>
#include <utility>

namespace host {

using mach::InputCheck;

ScriptPlayer::ScriptPlayer(PlayerPort& port, std::vector<ScriptEvent> events)
    : port_(port), events_(std::move(events)) {
  arm_waits(port_.now_ms());  // Waits at the head of the script count from the start
}

void ScriptPlayer::append(std::vector<ScriptEvent> more) {
  const bool was_over = next_ >= events_.size();
  events_.insert(events_.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
  idle_since_set_ = false;
  idle_checks_ = 0;
  if (was_over) arm_waits(port_.now_ms());
}

bool ScriptPlayer::finished() const {
  return next_ >= events_.size() && !release_pending_ && port_.now_ms() >= gate_ms_;
}

// Waiting means: a blocking key read, a tick read (a timed wait) or the
// program's own word that it waits (idle), with no key queued; or, for loops
// that say nothing, a long run of key or mouse polls that find nothing while
// nothing is drawn (a decoder checks between rows and draws in between).
bool ScriptPlayer::classify(InputCheck kind) {
  empty_check_ = port_.keys_waiting() == 0;
  if (!empty_check_) {
    spin_checks_ = 0;
    return false;
  }
  if (kind == InputCheck::key_read || kind == InputCheck::tick_read || kind == InputCheck::idle)
    return true;
  if (!have_reference_ || port_.draw_count() != reference_draws_) {
    spin_checks_ = 0;
    return false;
  }
  return ++spin_checks_ >= kSpinChecks;
}

void ScriptPlayer::end_check() {
  if (!empty_check_) return;
  reference_draws_ = port_.draw_count();
  have_reference_ = true;
}

bool ScriptPlayer::next_is_urgent() const {
  if (release_pending_) return release_urgent_;
  return next_ < events_.size() && events_[next_].urgent;
}

// A Wait counts from the delivery of the event before it.
void ScriptPlayer::arm_waits(uint64_t now) {
  while (next_ < events_.size() && events_[next_].kind == ScriptEventKind::wait) {
    gate_ms_ = (gate_ms_ > now ? gate_ms_ : now) + events_[next_].wait_ms;
    ++next_;
  }
}

CheckResult ScriptPlayer::check(InputCheck kind) {
  waiting_ = classify(kind);
  uint64_t now = port_.now_ms();
  if (!waiting_) idle_checks_ = 0;
  if (!waiting_ && !next_is_urgent()) return CheckResult::idle;
  if (now < gate_ms_) {
    // Under the virtual clock a program that waits lets the time pass at
    // once, except at tick reads, where the clock moves by itself.
    if (!waiting_ || !port_.clock_virtual() || kind == InputCheck::tick_read) return CheckResult::idle;
    port_.advance_ms(gate_ms_ - now);
    now = port_.now_ms();
  }
  if (next_ >= events_.size() && !release_pending_) return after_script(kind, now);
  return deliver(waiting_, kind);
}

CheckResult ScriptPlayer::deliver(bool waiting, InputCheck kind) {
  if (release_pending_) {
    port_.mouse_buttons(0);
    release_pending_ = false;
    arm_waits(port_.now_ms());
    return CheckResult::delivered;
  }
  while (next_ < events_.size()) {
    const ScriptEvent& e = events_[next_];
    if (!waiting && !e.urgent) return CheckResult::idle;
    if (port_.now_ms() < gate_ms_) return CheckResult::idle;
    switch (e.kind) {
      case ScriptEventKind::shot:
      case ScriptEventKind::text:
        // Captures take no delivery point: the next event may follow at once.
        ++next_;
        if (e.kind == ScriptEventKind::shot) port_.capture_shot(e.file);
        else port_.capture_text(e.file);
        arm_waits(port_.now_ms());
        continue;
      case ScriptEventKind::wait:
        arm_waits(port_.now_ms());
        continue;
      case ScriptEventKind::key:
        if (!port_.push_key(e.key)) return CheckResult::idle;  // buffer full: later
        ++next_;
        break;
      case ScriptEventKind::move:
        port_.mouse_move(e.x, e.y);
        ++next_;
        break;
      case ScriptEventKind::click:
        port_.mouse_move(e.x, e.y);
        port_.mouse_buttons(e.buttons);
        release_pending_ = true;
        release_urgent_ = e.urgent;
        ++next_;
        return CheckResult::delivered;  // the Waits after a click count from its release
      case ScriptEventKind::ctrl_break:
        ++next_;
        arm_waits(port_.now_ms());
        port_.ctrl_break();
        return CheckResult::delivered;
    }
    arm_waits(port_.now_ms());
    return CheckResult::delivered;
  }
  // Only captures were left: the script ran out at this very check.
  return after_script(kind, port_.now_ms());
}

// The script is over. A blocking key read waits for good; a program spinning
// on polls, or on the clock, is given a long while before it counts as stuck.
CheckResult ScriptPlayer::after_script(InputCheck kind, uint64_t now) {
  if (!waiting_) return CheckResult::idle;
  if (!idle_since_set_) {
    idle_since_set_ = true;
    idle_since_ms_ = now;
  }
  switch (kind) {
    case InputCheck::key_read:
    case InputCheck::idle:
      return CheckResult::ran_out;
    case InputCheck::tick_read:
      idle_checks_ = 0;
      return now - idle_since_ms_ >= kIdleTickLimitMs ? CheckResult::ran_out : CheckResult::idle;
    case InputCheck::key_peek:
    case InputCheck::mouse_read:
      return ++idle_checks_ >= kIdleChecksLimit ? CheckResult::ran_out : CheckResult::idle;
  }
  return CheckResult::idle;
}

}  // namespace host
