// The mouse driver: INT 33h functions, host movement and the event handler.
#include "machine/mouse.h"

#include <gtest/gtest.h>

#include <vector>

#include "machine/machine.h"
#include "machine/adapters.h"
#include "machine/video.h"

namespace mach {
namespace {

Regs call33(uint16_t ax, uint16_t cx = 0, uint16_t dx = 0, MouseHandler h = nullptr) {
  Regs r;
  r.ax = ax;
  r.bx = 0x1234;
  r.cx = cx;
  r.dx = dx;
  int33(r, h);
  return r;
}

class MouseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host_hooks() = HostHooks{};
    machine_init(MachineConfig{});
  }
};

TEST_F(MouseTest, ResetAnswersInstalledOrAbsent) {
  Regs r = call33(0x0000);
  EXPECT_EQ(r.ax, 0xFFFF);
  EXPECT_EQ(r.bx, 2);

  MachineConfig no_mouse;
  no_mouse.has_mouse = false;
  machine_init(no_mouse);
  r = call33(0x0000);
  EXPECT_EQ(r.ax, 0x0000);
  EXPECT_EQ(r.bx, 0x1234);
}

void ignore_events(uint16_t, uint16_t, int16_t, int16_t) {}

TEST_F(MouseTest, ResetCentresHidesAndClearsTheHandler) {
  call33(0x0001);
  call33(0x0007, 100, 200);
  call33(0x0004, 150, 10);
  call33(0x000C, 0x1F, 0, ignore_events);
  call33(0x0000);
  const MouseState& m = mouse();
  EXPECT_EQ(m.x, 320);
  EXPECT_EQ(m.y, 100);
  EXPECT_EQ(m.show_count, -1);
  EXPECT_EQ(m.min_x, 0);
  EXPECT_EQ(m.max_x, 639);
  EXPECT_EQ(m.min_y, 0);
  EXPECT_EQ(m.max_y, 199);
  EXPECT_EQ(m.handler, nullptr);
  EXPECT_EQ(m.handler_mask, 0);
}

TEST_F(MouseTest, ResetTakesTheRangesOfTheCurrentMode) {
  struct Case {
    uint8_t mode;
    int16_t max_x, max_y;
  };
  for (Case c : {Case{0x03, 639, 199}, Case{0x10, 639, 349}, Case{0x12, 639, 479}, Case{0x13, 639, 199}}) {
    Regs v;
    v.ax = c.mode;
    int10(v);
    call33(0x0000);
    EXPECT_EQ(mouse().max_x, c.max_x) << int(c.mode);
    EXPECT_EQ(mouse().max_y, c.max_y) << int(c.mode);
    EXPECT_EQ(mouse().x, (c.max_x + 1) / 2) << int(c.mode);
    EXPECT_EQ(mouse().y, (c.max_y + 1) / 2) << int(c.mode);
  }
}

TEST_F(MouseTest, ShowAndHideCount) {
  struct Step {
    uint16_t function;
    int show_count;
  };
  const Step steps[] = {{1, 0}, {1, 0}, {2, -1}, {2, -2}, {1, -1}, {1, 0}, {2, -1}};
  for (const Step& s : steps) {
    call33(s.function);
    EXPECT_EQ(mouse().show_count, s.show_count) << "after function " << s.function;
  }
}

TEST_F(MouseTest, SetPositionClipsToTheRanges) {
  struct Case {
    int16_t min_x, max_x, min_y, max_y, set_x, set_y, x, y;
  };
  const Case cases[] = {
      {0, 639, 0, 199, 100, 50, 100, 50},        // inside
      {0, 639, 0, 199, 700, 300, 639, 199},      // beyond the screen
      {100, 200, 20, 40, 10, 10, 100, 20},       // below the range
      {100, 200, 20, 40, 300, 100, 200, 40},     // above it
      {200, 100, 40, 20, 150, 30, 150, 30},      // limits given in reverse order
      {0, 639, 0, 199, -5, -5, 0, 0},            // negative
  };
  for (const Case& c : cases) {
    call33(0x0000);
    call33(0x0007, uint16_t(c.min_x), uint16_t(c.max_x));
    call33(0x0008, uint16_t(c.min_y), uint16_t(c.max_y));
    call33(0x0004, uint16_t(c.set_x), uint16_t(c.set_y));
    const Regs r = call33(0x0003);
    EXPECT_EQ(int16_t(r.cx), c.x) << c.set_x << "," << c.set_y;
    EXPECT_EQ(int16_t(r.dx), c.y) << c.set_x << "," << c.set_y;
  }
}

TEST_F(MouseTest, NewRangeMovesThePointerInside) {
  call33(0x0004, 600, 150);
  call33(0x0007, 0, 319);
  call33(0x0008, 0, 99);
  EXPECT_EQ(mouse().x, 319);
  EXPECT_EQ(mouse().y, 99);
}

TEST_F(MouseTest, HostMovesAndButtonsAreClippedAndReported) {
  call33(0x0007, 10, 100);
  call33(0x0008, 10, 50);
  mouse_host_move(500, 5);
  mouse_host_buttons(0x02);
  const Regs r = call33(0x0003);
  EXPECT_EQ(r.cx, 100);
  EXPECT_EQ(r.dx, 10);
  EXPECT_EQ(r.bx, 0x02);
}

TEST_F(MouseTest, HostChangesSetPendingEvents) {
  struct Case {
    const char* name;
    uint16_t buttons_before, buttons_after;
    bool move;
    uint16_t events;
  };
  const Case cases[] = {
      {"move", 0, 0, true, 0x01},
      {"left press", 0, 1, false, 0x02},
      {"left release", 1, 0, false, 0x04},
      {"right press", 0, 2, false, 0x08},
      {"right release", 2, 0, false, 0x10},
      {"both press and move", 0, 3, true, 0x0B},
      {"swap", 1, 2, false, 0x0C},
      {"no change", 1, 1, false, 0x00},
  };
  for (const Case& c : cases) {
    call33(0x0000);
    mouse_host_buttons(c.buttons_before);
    mouse_host_move(320, 100);  // where reset put it: no movement
    mouse().pending_events = 0;
    if (c.move) mouse_host_move(321, 100);
    mouse_host_buttons(c.buttons_after);
    EXPECT_EQ(mouse().pending_events, c.events) << c.name;
  }
}

struct Call {
  uint16_t events, buttons;
  int16_t x, y;
};
std::vector<Call> g_calls;
void record(uint16_t events, uint16_t buttons, int16_t x, int16_t y) { g_calls.push_back({events, buttons, x, y}); }

TEST_F(MouseTest, DispatchCallsTheHandlerWithEventsOfItsMask) {
  g_calls.clear();
  call33(0x000C, 0x02 | 0x04, 0, record);  // left press and release only
  mouse_host_move(10, 20);
  mouse_dispatch_events();
  EXPECT_TRUE(g_calls.empty()) << "movement is outside the mask";

  mouse_host_move(30, 40);
  mouse_host_buttons(0x01);
  mouse_dispatch_events();
  ASSERT_EQ(g_calls.size(), 1u);
  EXPECT_EQ(g_calls[0].events, 0x02);
  EXPECT_EQ(g_calls[0].buttons, 0x01);
  EXPECT_EQ(g_calls[0].x, 30);
  EXPECT_EQ(g_calls[0].y, 40);

  mouse_dispatch_events();  // nothing new
  EXPECT_EQ(g_calls.size(), 1u);

  mouse_host_buttons(0x00);
  machine_input_check(InputCheck::mouse_read);  // the program's input checks dispatch too
  ASSERT_EQ(g_calls.size(), 2u);
  EXPECT_EQ(g_calls[1].events, 0x04);
}

TEST_F(MouseTest, ClearedHandlerIsNotCalled) {
  g_calls.clear();
  call33(0x000C, 0x1F, 0, record);
  call33(0x000C, 0x00, 0, nullptr);
  mouse_host_move(10, 20);
  mouse_dispatch_events();
  EXPECT_TRUE(g_calls.empty());
}

TEST_F(MouseTest, AbsentDriverIgnoresFunctionsAndHost) {
  MachineConfig no_mouse;
  no_mouse.has_mouse = false;
  machine_init(no_mouse);
  call33(0x0001);
  mouse_host_move(10, 10);
  const Regs r = call33(0x0003);
  EXPECT_EQ(r.bx, 0x1234);
  EXPECT_EQ(mouse().show_count, -1);
  EXPECT_EQ(mouse().pending_events, 0);
}

}  // namespace
}  // namespace mach
