#include "host/player.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <string>
#include <vector>

namespace host {
namespace {

using mach::InputCheck;

// A machine reduced to what the player touches, with a log of what it got.
class FakePort : public PlayerPort {
 public:
  uint32_t draws = 0;
  std::deque<uint16_t> queue;
  size_t capacity = 15;
  uint64_t now = 0;
  bool virtual_clock = true;
  std::vector<std::string> log;

  uint32_t draw_count() override { return draws; }
  int keys_waiting() override { return static_cast<int>(queue.size()); }
  bool push_key(uint16_t key) override {
    if (queue.size() >= capacity) return false;
    queue.push_back(key);
    char buf[16];
    std::snprintf(buf, sizeof buf, "key %04X", key);
    log.push_back(buf);
    return true;
  }
  void mouse_move(int x, int y) override { log.push_back("move " + std::to_string(x) + " " + std::to_string(y)); }
  void mouse_buttons(uint16_t b) override { log.push_back("buttons " + std::to_string(b)); }
  void ctrl_break() override { log.push_back("break"); }
  uint64_t now_ms() override { return now; }
  bool clock_virtual() override { return virtual_clock; }
  void advance_ms(uint64_t ms) override {
    now += ms;
    log.push_back("advance " + std::to_string(ms));
  }
  void capture_shot(const std::string& f) override { log.push_back("shot " + f + " @" + std::to_string(now)); }
  void capture_text(const std::string& f) override { log.push_back("text " + f + " @" + std::to_string(now)); }

  uint16_t read_key() {
    uint16_t k = queue.front();
    queue.pop_front();
    return k;
  }
};

class PlayerTest : public ::testing::Test {
 protected:
  void load(const std::string& script) {
    ScriptParse p = parse_key_script(script);
    ASSERT_TRUE(p.ok()) << p.error;
    player_ = std::make_unique<ScriptPlayer>(port_, p.events);
  }
  // One whole input check as the host makes it.
  CheckResult check(InputCheck kind) {
    CheckResult r = player_->check(kind);
    player_->end_check();
    return r;
  }
  // A program that blocks for a key: checks until one is queued, then takes it.
  uint16_t blocking_read(int limit = 100) {
    for (int i = 0; i < limit && port_.queue.empty(); ++i) check(InputCheck::key_read);
    return port_.queue.empty() ? 0 : port_.read_key();
  }

  FakePort port_;
  std::unique_ptr<ScriptPlayer> player_;
};

TEST_F(PlayerTest, BlockingReadsTakeOneKeyEachAndThenRunOut) {
  load("ab{Enter}");
  EXPECT_EQ(blocking_read(), 0x1E61);
  EXPECT_EQ(blocking_read(), 0x3062);
  EXPECT_EQ(blocking_read(), 0x1C0D);
  EXPECT_EQ(check(InputCheck::key_read), CheckResult::ran_out);
  EXPECT_TRUE(player_->finished());
}

TEST_F(PlayerTest, NoKeyWhileOneIsStillQueued) {
  load("ab");
  EXPECT_EQ(check(InputCheck::key_read), CheckResult::delivered);
  EXPECT_EQ(check(InputCheck::key_read), CheckResult::idle);
  EXPECT_EQ(check(InputCheck::tick_read), CheckResult::idle);
  EXPECT_EQ(port_.queue.size(), 1u);
}

TEST_F(PlayerTest, PollsBetweenDrawingGetNothingButUrgentEvents) {
  load("x{!Esc}y");
  // A decoder checking the keyboard between rows: something is drawn each time.
  for (int row = 0; row < 50; ++row) {
    port_.draws += 3;
    EXPECT_EQ(check(InputCheck::key_peek), CheckResult::idle) << row;
  }
  EXPECT_TRUE(port_.log.empty());
  // It then waits for a key: 'x' goes; the urgent Esc follows at the next check
  // even while drawing, and 'y' waits again for a wait point.
  EXPECT_EQ(blocking_read(), 0x2D78);
  port_.draws += 1;
  EXPECT_EQ(check(InputCheck::key_peek), CheckResult::delivered);
  EXPECT_EQ(port_.read_key(), 0x011B);
  port_.draws += 1;
  EXPECT_EQ(check(InputCheck::key_peek), CheckResult::idle);
  EXPECT_EQ(blocking_read(), 0x1579);
}

TEST_F(PlayerTest, APollingLoopThatDrawsNothingIsWaiting) {
  load("q");
  port_.draws = 7;
  // A decoder's check after a row that drew nothing (all transparent) is no
  // wait; only a long run of such polls is.
  EXPECT_EQ(check(InputCheck::key_peek), CheckResult::idle);  // no earlier empty check to compare
  int polls = 0;
  CheckResult r = CheckResult::idle;
  while (r == CheckResult::idle && polls < 5000) {
    r = check(polls % 2 ? InputCheck::mouse_read : InputCheck::key_peek);
    ++polls;
  }
  EXPECT_EQ(r, CheckResult::delivered);
  EXPECT_EQ(polls, kSpinChecks);
  EXPECT_EQ(port_.read_key(), 0x1071);
}

TEST_F(PlayerTest, AProgramSayingItWaitsIsWaitingAtOnce) {
  load("q");
  EXPECT_EQ(check(InputCheck::idle), CheckResult::delivered);
  EXPECT_EQ(port_.read_key(), 0x1071);
}

TEST_F(PlayerTest, DrawingBetweenPollsStartsTheCountAgain) {
  load("q");
  for (int i = 0; i < 3 * kSpinChecks; ++i) {
    if (i % (kSpinChecks / 2) == 0) ++port_.draws;  // a row drawn now and then
    ASSERT_EQ(check(InputCheck::key_peek), CheckResult::idle) << i;
  }
}

TEST_F(PlayerTest, MouseHandlerDrawingWithinACheckDoesNotCountAsDrawing) {
  load("q");
  check(InputCheck::key_peek);
  port_.draws = 10;  // the program drew
  // The host runs the mouse handler inside the check, after the player looked.
  EXPECT_EQ(player_->check(InputCheck::key_peek), CheckResult::idle);
  port_.draws = 15;
  player_->end_check();
  int polls = 0;
  CheckResult r = CheckResult::idle;
  while (r == CheckResult::idle && polls < 5000) {
    r = check(InputCheck::key_peek);
    ++polls;
  }
  EXPECT_EQ(r, CheckResult::delivered);
  EXPECT_EQ(polls, kSpinChecks);
}

TEST_F(PlayerTest, WaitAdvancesTheVirtualClockAtABlockingRead) {
  load("a{Wait 1.5}b");
  EXPECT_EQ(blocking_read(), 0x1E61);
  port_.now += 200;  // the program took some machine time
  EXPECT_EQ(blocking_read(), 0x3062);
  EXPECT_EQ(port_.now, 1500u);
  EXPECT_EQ(port_.log, (std::vector<std::string>{"key 1E61", "advance 1300", "key 3062"}));
}

TEST_F(PlayerTest, WaitUnderTheRealClockHoldsTheEventUntilItsTime) {
  port_.virtual_clock = false;
  load("{Wait 2}a");
  port_.now = 100;
  EXPECT_EQ(check(InputCheck::key_read), CheckResult::idle);
  port_.now = 1999;
  EXPECT_EQ(check(InputCheck::key_read), CheckResult::idle);
  port_.now = 2000;
  EXPECT_EQ(check(InputCheck::key_read), CheckResult::delivered);
  EXPECT_EQ(port_.log, (std::vector<std::string>{"key 1E61"}));
}

TEST_F(PlayerTest, TickReadsLetTheClockRunByItself) {
  load("{Wait 1}a");
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(check(InputCheck::tick_read), CheckResult::idle);
    port_.now += 55;  // the machine's tick passes
  }
  port_.now = 1000;
  EXPECT_EQ(check(InputCheck::tick_read), CheckResult::delivered);
  for (const std::string& line : port_.log) EXPECT_EQ(line.rfind("advance", 0), std::string::npos);
}

TEST_F(PlayerTest, ClickPressesThenReleasesAtTheNextDeliveryPoint) {
  load("{Click LR 30 40}{Wait 1}{Move 1 2}");
  EXPECT_EQ(check(InputCheck::key_read), CheckResult::delivered);
  EXPECT_EQ(check(InputCheck::key_read), CheckResult::delivered);
  port_.now += 10;
  EXPECT_EQ(check(InputCheck::key_read), CheckResult::delivered);
  EXPECT_EQ(port_.log, (std::vector<std::string>{"move 30 40", "buttons 3", "buttons 0", "advance 990", "move 1 2"}));
}

TEST_F(PlayerTest, CapturesHappenAtTheNextWaitAndTakeNoDeliveryPoint) {
  load("{Shot a.png}{Text a.txt}{Esc}{Wait 3}{Shot b.png}");
  port_.draws = 1;
  check(InputCheck::key_peek);
  port_.draws = 2;
  check(InputCheck::key_peek);
  EXPECT_TRUE(port_.log.empty());
  EXPECT_EQ(blocking_read(), 0x011B);
  EXPECT_EQ(check(InputCheck::key_read), CheckResult::ran_out);
  EXPECT_EQ(port_.log, (std::vector<std::string>{"shot a.png @0", "text a.txt @0", "key 011B", "advance 3000",
                                                 "shot b.png @3000"}));
}

TEST_F(PlayerTest, AFullKeyBufferDefersTheKey) {
  port_.capacity = 0;
  load("a");
  EXPECT_EQ(check(InputCheck::key_read), CheckResult::idle);
  port_.capacity = 1;
  EXPECT_EQ(check(InputCheck::key_read), CheckResult::delivered);
}

TEST_F(PlayerTest, CtrlBreakGoesToTheMachine) {
  load("{!Ctrl+Break}");
  port_.draws = 4;
  EXPECT_EQ(check(InputCheck::mouse_read), CheckResult::delivered);
  EXPECT_EQ(port_.log, (std::vector<std::string>{"break"}));
}

TEST_F(PlayerTest, AnEndlessPollingLoopRunsOutAfterTheLimit) {
  load("");
  int checks = 0;
  CheckResult r = CheckResult::idle;
  while (r == CheckResult::idle && checks < 5000) {
    r = check(InputCheck::key_peek);
    ++checks;
  }
  EXPECT_EQ(r, CheckResult::ran_out);
  // The first check has nothing to compare with; then kSpinChecks polls make
  // it a wait, and the limit counts from there.
  EXPECT_EQ(checks, kSpinChecks + kIdleChecksLimit);
}

TEST_F(PlayerTest, ATimedWaitRunsOutAfterTwoMinutesWithoutScript) {
  load("");
  // A slideshow delay: tick reads and polls in turn, time passing at the reads.
  int steps = 0;
  CheckResult r = CheckResult::idle;
  while (r == CheckResult::idle && steps < 100000) {
    r = check(steps % 2 ? InputCheck::key_peek : InputCheck::tick_read);
    if (steps % 2 == 0) port_.now += 55;
    ++steps;
  }
  EXPECT_EQ(r, CheckResult::ran_out);
  EXPECT_GE(port_.now, kIdleTickLimitMs);
  EXPECT_LE(port_.now, kIdleTickLimitMs + 110);
}

TEST_F(PlayerTest, DrawingAfterTheScriptNeverRunsOut) {
  load("");
  for (int i = 0; i < 3 * kIdleChecksLimit; ++i) {
    port_.draws++;
    EXPECT_EQ(check(InputCheck::key_peek), CheckResult::idle);
  }
}

TEST_F(PlayerTest, ATrailingWaitDelaysTheEnd) {
  port_.virtual_clock = false;
  load("a{Wait 1}");
  EXPECT_EQ(blocking_read(), 0x1E61);
  EXPECT_EQ(check(InputCheck::key_read), CheckResult::idle);
  EXPECT_FALSE(player_->finished());
  port_.now = 1000;
  EXPECT_EQ(check(InputCheck::key_read), CheckResult::ran_out);
}

// Events appended once the script has run out (the page's keys()) play as a
// script of their own: a Wait at their head counts from the moment they came,
// and the run runs out again after them.
TEST_F(PlayerTest, AppendedEventsPlayAfterTheScriptRanOut) {
  load("a");
  port_.virtual_clock = false;
  EXPECT_EQ(blocking_read(), 0x1E61);
  EXPECT_EQ(check(InputCheck::key_read), CheckResult::ran_out);
  port_.now = 5000;  // the user looked at the screen a while
  ScriptParse more = parse_key_script("{Wait 1}b{Esc}");
  ASSERT_TRUE(more.ok());
  player_->append(more.events);
  EXPECT_FALSE(player_->finished());
  port_.now = 5999;
  EXPECT_EQ(check(InputCheck::key_read), CheckResult::idle);
  port_.now = 6000;
  EXPECT_EQ(blocking_read(), 0x3062);
  EXPECT_EQ(blocking_read(), 0x011B);
  EXPECT_EQ(check(InputCheck::key_read), CheckResult::ran_out);
}

// Appended while the script still plays: after its last event, in order.
TEST_F(PlayerTest, EventsAppendedWhileTheScriptPlaysFollowIt) {
  load("ab");
  EXPECT_EQ(blocking_read(), 0x1E61);
  ScriptParse more = parse_key_script("c");
  ASSERT_TRUE(more.ok());
  player_->append(more.events);
  EXPECT_EQ(blocking_read(), 0x3062);
  EXPECT_EQ(blocking_read(), 0x2E63);
  EXPECT_EQ(check(InputCheck::key_read), CheckResult::ran_out);
}

}  // namespace
}  // namespace host
