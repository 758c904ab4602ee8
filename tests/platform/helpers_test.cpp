// The random generator and the animation clock: small, but every replay leans on them.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>

#include "platform/clock.hpp"
#include "platform/random.hpp"

namespace vexo {
namespace {

TEST(Random, SameSeedSameSequenceAndBelowStaysBelow) {
  Random a(42), b(42), c(43);
  bool differs = false;
  for (int i = 0; i < 100; ++i) {
    const auto x = a.next();
    EXPECT_EQ(x, b.next());
    differs = differs || x != c.next();
  }
  EXPECT_TRUE(differs);
  Random r(1);
  int counts[5] = {};
  for (int i = 0; i < 5000; ++i) {
    const double u = r.below(3);
    ASSERT_GE(u, 0);
    ASSERT_LT(u, 3);
    const auto k = r.below_int(5);
    ASSERT_GE(k, 0);
    ASSERT_LT(k, 5);
    ++counts[k];
  }
  for (int n : counts) EXPECT_GT(n, 800);  // roughly uniform
  EXPECT_EQ(r.below_int(0), 0);
}

// Held by either holder it stands still; let go by both it runs on from where it stood.
TEST(Clock, HeldItStandsStillAndLetGoItRunsOnWithoutAJump) {
  FrameClock clock(60);
  clock.on_frame(60);
  EXPECT_DOUBLE_EQ(clock.now_ms(), 1000);
  clock.hold(Clock::pause_menu, true);
  clock.on_frame(120);
  EXPECT_DOUBLE_EQ(clock.now_ms(), 1000);
  clock.hold(Clock::window_rest, true);
  clock.hold(Clock::pause_menu, false);
  clock.on_frame(180);
  EXPECT_TRUE(clock.held());
  EXPECT_DOUBLE_EQ(clock.now_ms(), 1000);
  clock.hold(Clock::window_rest, false);
  EXPECT_FALSE(clock.held());
  EXPECT_DOUBLE_EQ(clock.now_ms(), 1000);
  clock.on_frame(240);
  EXPECT_DOUBLE_EQ(clock.now_ms(), 2000);
  clock.hold(Clock::pause_menu, false);  // not held: nothing to let go
  EXPECT_DOUBLE_EQ(clock.now_ms(), 2000);
}

}  // namespace
}  // namespace vexo
