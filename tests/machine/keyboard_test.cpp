// The keyboard BIOS queue, the one-key push-back and the waits through the
// host's input check.
#include "machine/keyboard.h"

#include <gtest/gtest.h>

#include <vector>

#include "machine/machine.h"

namespace mach {
namespace {

class KeyboardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host_hooks() = HostHooks{};
    machine_init(MachineConfig{});
  }
  void TearDown() override { host_hooks() = HostHooks{}; }
};

TEST_F(KeyboardTest, KeysComeOutInTheOrderTheyWerePushed) {
  const std::vector<uint16_t> keys = {0x1E61, 0x3062, 0x1C0D, 0x011B};
  for (uint16_t k : keys) ASSERT_TRUE(kbd_push(k));
  EXPECT_EQ(kbd_count(), 4);
  for (uint16_t k : keys) {
    EXPECT_TRUE(kbd_available());
    EXPECT_EQ(kbd_peek(), k);  // peek does not remove
    EXPECT_EQ(kbd_peek(), k);
    EXPECT_EQ(kbd_read(), k);
  }
  EXPECT_FALSE(kbd_available());
  EXPECT_EQ(kbd_peek(), 0);
  EXPECT_EQ(kbd_count(), 0);
}

TEST_F(KeyboardTest, FullBufferDropsTheSixteenthKeyAndKeepsTheFirstFifteen) {
  for (int i = 0; i < kKeyQueueSize; ++i) ASSERT_TRUE(kbd_push(uint16_t(0x1000 + i))) << i;
  EXPECT_FALSE(kbd_push(0x2222));
  EXPECT_EQ(kbd_count(), kKeyQueueSize);
  for (int i = 0; i < kKeyQueueSize; ++i) EXPECT_EQ(kbd_read(), 0x1000 + i);
  // Space again after reading: the ring wraps correctly.
  for (int i = 0; i < 20; ++i) {
    ASSERT_TRUE(kbd_push(uint16_t(i)));
    EXPECT_EQ(kbd_read(), i);
  }
}

TEST_F(KeyboardTest, PushedBackKeyIsReadBeforeQueuedKeys) {
  kbd_push(0x1E61);
  kbd_push(0x3062);
  ASSERT_TRUE(kbd_push_back(0x2E63));
  EXPECT_EQ(kbd_count(), 3);
  EXPECT_EQ(kbd_peek(), 0x2E63);
  EXPECT_EQ(kbd_read(), 0x2E63);
  EXPECT_EQ(kbd_read(), 0x1E61);
  EXPECT_EQ(kbd_read(), 0x3062);
}

TEST_F(KeyboardTest, PushBackHasOneSlot) {
  ASSERT_TRUE(kbd_push_back(0x0101));
  EXPECT_FALSE(kbd_push_back(0x0202));  // the first stays
  EXPECT_EQ(kbd_count(), 1);
  EXPECT_EQ(kbd_read(), 0x0101);
  EXPECT_EQ(kbd_count(), 0);
  EXPECT_TRUE(kbd_push_back(0x0303));  // free again once read
  EXPECT_EQ(kbd_read(), 0x0303);
}

TEST_F(KeyboardTest, PushBackWorksWithAFullQueue) {
  for (int i = 0; i < kKeyQueueSize; ++i) kbd_push(uint16_t(0x1000 + i));
  ASSERT_TRUE(kbd_push_back(0x4444));
  EXPECT_EQ(kbd_count(), kKeyQueueSize + 1);
  EXPECT_EQ(kbd_read(), 0x4444);
  EXPECT_EQ(kbd_read(), 0x1000);
}

TEST_F(KeyboardTest, ExtendedKeysReadWithAsciiZero) {
  struct Case {
    const char* name;
    uint16_t word;
  };
  const Case cases[] = {{"Up", 0x4800}, {"F1", 0x3B00}, {"Alt+X", 0x2D00}, {"PgDn", 0x5100}};
  for (const Case& c : cases) kbd_push(c.word);
  for (const Case& c : cases) {
    const uint16_t k = kbd_read();
    EXPECT_EQ(k & 0xFF, 0) << c.name;
    EXPECT_EQ(k >> 8, c.word >> 8) << c.name;
  }
}

TEST_F(KeyboardTest, ReadWithoutHostReturnsZeroWhenEmpty) { EXPECT_EQ(kbd_read(), 0); }

std::vector<InputCheck> g_checks;
int g_reads_until_key = 0;

void deliver_late(InputCheck kind) {
  g_checks.push_back(kind);
  if (kind == InputCheck::key_read && --g_reads_until_key == 0) kbd_push(0x1C0D);
}

TEST_F(KeyboardTest, ReadWaitsThroughTheInputCheckUntilAKeyArrives) {
  g_checks.clear();
  g_reads_until_key = 3;
  host_hooks().input_check = deliver_late;
  EXPECT_EQ(kbd_read(), 0x1C0D);
  EXPECT_EQ(g_checks, std::vector<InputCheck>(3, InputCheck::key_read));
}

TEST_F(KeyboardTest, PeekAndAvailableCheckInputFirst) {
  g_checks.clear();
  g_reads_until_key = -1;
  host_hooks().input_check = deliver_late;
  kbd_push(0x1E61);
  EXPECT_TRUE(kbd_available());
  EXPECT_EQ(kbd_peek(), 0x1E61);
  EXPECT_EQ(kbd_read(), 0x1E61);  // a key is waiting: one check, no more
  const std::vector<InputCheck> want = {InputCheck::key_peek, InputCheck::key_peek, InputCheck::key_read};
  EXPECT_EQ(g_checks, want);
}

}  // namespace
}  // namespace mach
