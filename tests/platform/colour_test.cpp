/*
 * Checks colour and direction arithmetic against values worked out by hand. Colours are packed
 * integers built from channels, hues or blends. Directions are degrees that grow anticlockwise on
 * a screen whose y grows downward, so up is 90 and a positive y gives 270.
 */
#include "platform/colour.hpp"
#include "base/direction.hpp"

#include <gtest/gtest.h>

namespace vexo {
namespace {

TEST(Colour, ChannelsRedInTheLowByte) {
  EXPECT_EQ(make_colour(255, 0, 0), 255);
  EXPECT_EQ(make_colour(0, 255, 0), 65280);
  EXPECT_EQ(make_colour(0, 0, 255), 16711680);
  EXPECT_EQ(make_colour(255, 255, 255), kWhite);
  // Channels are clamped, not wrapped: -5 counts as 0 and 300 as 255.
  EXPECT_EQ(make_colour(-5, 300, 64), make_colour(0, 255, 64));
  const int c = make_colour(12, 34, 56);
  EXPECT_EQ(colour_red(c), 12);
  EXPECT_EQ(colour_green(c), 34);
  EXPECT_EQ(colour_blue(c), 56);
}

TEST(Colour, HueCoversTheCircleOnce) {
  struct Case {
    double h, s, v;
    int r, g, b;
  };
  // The hue circle is 255 long, so a sixth is 42.5. Hues wrap: 510 + 85 equals 85, and -85 equals
  // 170. A channel of 127.5 becomes 128.
  const Case cases[] = {
      {0, 255, 255, 255, 0, 0},      {42.5, 255, 255, 255, 255, 0}, {85, 255, 255, 0, 255, 0},
      {127.5, 255, 255, 0, 255, 255}, {170, 255, 255, 0, 0, 255},    {212.5, 255, 255, 255, 0, 255},
      {255, 255, 255, 255, 0, 0},    {510 + 85, 255, 255, 0, 255, 0}, {-85, 255, 255, 0, 0, 255},
      {100, 0, 128, 128, 128, 128},  {100, 255, 0, 0, 0, 0},        {0, 127.5, 255, 255, 128, 128},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(hue_colour(c.h, c.s, c.v), make_colour(c.r, c.g, c.b)) << c.h << " " << c.s << " " << c.v;
  }
}

TEST(Colour, Merge) {
  const int a = make_colour(0, 100, 255), b = make_colour(255, 0, 55);
  EXPECT_EQ(merge_colour(a, b, 0), a);
  EXPECT_EQ(merge_colour(a, b, 1), b);
  EXPECT_EQ(merge_colour(a, b, 0.5), make_colour(128, 50, 155));
  // Amounts outside 0 to 1 are held to the nearer end.
  EXPECT_EQ(merge_colour(a, b, 7), b);
  EXPECT_EQ(merge_colour(a, b, -1), a);
}

TEST(Direction, LengthdirUpIsNinety) {
  struct Case {
    double deg, x, y;
  };
  const Case cases[] = {{0, 10, 0}, {90, 0, -10}, {180, -10, 0}, {270, 0, 10}, {-90, 0, 10}, {450, 0, -10}};
  for (const auto& c : cases) {
    // Compared exactly: plain cosine of 90 degrees in radians leaves a tiny remainder, which would
    // fail here.
    EXPECT_EQ(lengthdir_x(10, c.deg), c.x) << c.deg;
    EXPECT_EQ(lengthdir_y(10, c.deg), c.y) << c.deg;
  }
  EXPECT_NEAR(lengthdir_x(2, 60), 1, 1e-12);
  EXPECT_NEAR(lengthdir_y(2, 30), -1, 1e-12);
}

TEST(Direction, PointDirectionAndDistance) {
  EXPECT_EQ(point_direction(0, 0, 5, 0), 0);
  EXPECT_EQ(point_direction(0, 0, 0, -5), 90);  // up the screen
  EXPECT_EQ(point_direction(0, 0, -5, 0), 180);
  EXPECT_EQ(point_direction(0, 0, 0, 5), 270);
  EXPECT_NEAR(point_direction(0, 0, 1, 1), 315, 1e-12);
  EXPECT_EQ(point_direction(3, 3, 3, 3), 0);
  // The angle is a hair under 360 and could round up to 360 itself, which is outside the range.
  const double just_below = point_direction(0, 0, 1, 1e-300);
  EXPECT_GE(just_below, 0);
  EXPECT_LT(just_below, 360);
  EXPECT_EQ(point_distance(1, 2, 4, 6), 5);

  for (double deg = -720; deg <= 720; deg += 22.5) {
    const double back = point_direction(0, 0, lengthdir_x(100, deg), lengthdir_y(100, deg));
    // Compared as a difference because -720 comes back as 0.
    EXPECT_NEAR(angle_difference(back, deg), 0, 1e-9) << deg;
  }
}

TEST(Direction, AngleDifferenceRange) {
  // The range leaves out -180, so 0 against 180 gives 180 as well.
  const double cases[][3] = {{10, 350, 20}, {350, 10, -20}, {180, 0, 180}, {0, 180, 180},
                             {540, 0, 180}, {-190, 0, 170}, {90, 90, 0},   {720.5, 0, 0.5}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(angle_difference(c[0], c[1]), c[2]) << c[0] << " " << c[1];
}

}  // namespace
}  // namespace vexo
