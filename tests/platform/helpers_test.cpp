// The random generator: small, but every replay leans on it.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>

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

}  // namespace
}  // namespace vexo
