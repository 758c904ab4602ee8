/*
 * Checks how a path turns a fraction of its length into a point, and how room text becomes named
 * paths. The geometry tests build small outlines whose lengths can be added up by hand, then
 * compare sampled points with the expected coordinates. Closing or smoothing a path changes both
 * its length and where a given fraction lands. The parsing tests feed lines to parse_room and look
 * at both results: the paths kept and the errors collected.
 */
#include "runtime/path.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "runtime/room_def.hpp"

namespace vexo {
namespace {

void expect_point(Point p, double x, double y) {
  EXPECT_NEAR(p.x, x, 1e-9);
  EXPECT_NEAR(p.y, y, 1e-9);
}

TEST(Path, OpenPathClampsClosedPathWraps) {
  // A 100 x 50 rectangle's outline, walked from the top-left corner.
  Path open({{0, 0}, {100, 0}, {100, 50}, {0, 50}});
  EXPECT_DOUBLE_EQ(open.length(), 250);
  expect_point(open.at(0), 0, 0);
  expect_point(open.at(0.2), 50, 0);
  // Half of 250 is 125: the 100 of the top edge, then 25 down the right one.
  expect_point(open.at(0.5), 100, 25);
  expect_point(open.at(1), 0, 50);
  expect_point(open.at(1.02), 0, 50);
  expect_point(open.at(-3), 0, 0);

  Path closed = open;
  closed.set_closed(true);
  EXPECT_DOUBLE_EQ(closed.length(), 300);
  expect_point(closed.at(0.5), 100, 50);
  expect_point(closed.at(1), 0, 0);
  // 1.02 of 300 is 306, which wraps to 6 along the top edge. Below, -0.25 wraps to 0.75, or 225:
  // 100 across, 50 down, then 75 back along the bottom to x = 25.
  expect_point(closed.at(1.02), 6, 0);
  expect_point(closed.at(-0.25), 25, 50);
}

TEST(Path, RepeatedPointsAreSkipped) {
  // The repeats add no length, so the total is 20 and the fraction 0.5 falls exactly on a doubled
  // point.
  Path p({{0, 0}, {0, 0}, {10, 0}, {10, 0}, {10, 10}});
  expect_point(p.at(0.25), 5, 0);
  expect_point(p.at(0.5), 10, 0);
  expect_point(p.at(0.75), 10, 5);
}

TEST(Path, DegeneratePathsGiveARealPoint) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  Path empty;
  Path single({{7, 8}}, true);
  Path zero({{3, 4}, {3, 4}, {3, 4}}, true);
  Path line({{0, 0}, {10, 0}}, true);
  for (const Path* p : {&empty, &single, &zero, &line}) {
    // Wrapping an infinity by subtracting its floor would give NaN, so non-finite fractions are
    // tried on closed paths too.
    for (const double f : {0.0, 0.5, 1.0, 1.02, nan, inf, -inf}) {
      const Point q = p->at(f);
      EXPECT_TRUE(std::isfinite(q.x) && std::isfinite(q.y)) << f;
    }
  }
  expect_point(empty.at(0.5), 0, 0);
  expect_point(single.at(0.5), 7, 8);
  expect_point(zero.at(0.5), 3, 4);
  EXPECT_EQ(zero.length(), 0);
  expect_point(line.at(0.5), 10, 0);  // there and back again

  Path grown;
  grown.add_point({1, 1});
  grown.add_point({1, 11});
  expect_point(grown.at(0.5), 1, 6);
}

}  // namespace
}  // namespace vexo

namespace vexo {
namespace {

TEST(Path, SmoothedCornersAreRoundedAndTheEndsStay) {
  Path open({{0, 0}, {100, 0}, {100, 100}});
  const double sharp = open.length();
  open.set_smooth(true);
  expect_point(open.at(0), 0, 0);
  expect_point(open.at(1), 100, 100);
  EXPECT_LT(open.length(), sharp);  // the corner is cut
  // Halfway, by symmetry the curve's middle: a quarter of the way from the edges' middles'
  // midpoint to the corner, inside it.
  const Point m = open.at(0.5);
  // The curve runs from (50, 0) to (100, 50) with the corner as control point: x = 50/4 + 100/2 +
  // 100/4 = 87.5.
  EXPECT_NEAR(m.x, 87.5, 0.1);
  EXPECT_NEAR(m.y, 12.5, 0.1);

  // A closed square becomes a loop through its edges' middles, never touching a corner.
  Path loop({{0, 0}, {100, 0}, {100, 100}, {0, 100}}, true);
  loop.set_smooth(true);
  for (double f = 0; f < 1; f += 0.01) {
    const Point p = loop.at(f);
    // The loop passes nearest to this corner at (87.5, 87.5), about 17.7 away.
    EXPECT_GT(std::hypot(p.x - 100, p.y - 100), 17);
    EXPECT_GT(std::hypot(p.x, p.y), 17);
  }
  expect_point(loop.at(0), 0, 50);  // the middle of the closing edge
  expect_point(loop.at(1), 0, 50);
}

TEST(RoomFilePaths, AreReadByNameAndMalformedLinesAreReportedAndSkipped) {
  std::vector<std::string> errors;
  const RoomDef r = parse_room(
      "path open 0 0 10 0\n"
      "path loop smooth=1 closed=1 0 0 10 0 10 10 0 10\n"
      "path\n"
      "path odd 0 0 10\n"
      "path lone 5 5\n"
      "path flag closed=2 0 0 1 1\n"
      "path mood happy=1 0 0 1 1\n"
      "path word 0 0 x 1\n"
      "path open 0 0 1 1\n"
      "path huge 0 0 1e999 1\n",
      "rooms/p.room", errors);
  // Fatal on a mismatch, because the lines below index into the list.
  ASSERT_EQ(r.paths.size(), 2u);
  EXPECT_EQ(r.paths[0].name, "open");
  EXPECT_FALSE(r.paths[0].path.closed());
  expect_point(r.paths[0].path.at(0.5), 5, 0);
  EXPECT_EQ(r.paths[1].name, "loop");
  EXPECT_EQ(r.paths[1].line, 2);
  EXPECT_TRUE(r.paths[1].path.closed());
  EXPECT_TRUE(r.paths[1].path.smooth());
  EXPECT_EQ(r.paths[1].path.points().size(), 4u);
  ASSERT_EQ(errors.size(), 8u);
  for (size_t i = 0; i < errors.size(); ++i)
    EXPECT_EQ(errors[i].rfind("rooms/p.room:" + std::to_string(i + 3) + ": ", 0), 0u) << errors[i];
}

TEST(RoomFilePaths, AreBoundedInPointsPerPath) {
  std::string line = "path long";
  for (int i = 0; i < 4097; ++i) line += " 1 2";
  std::vector<std::string> errors;
  const RoomDef r = parse_room(line + "\npath short 0 0 1 1\n", "rooms/q.room", errors);
  // The overlong path is dropped whole, not cut short, and the next line is still read.
  ASSERT_EQ(r.paths.size(), 1u);
  EXPECT_EQ(r.paths[0].name, "short");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("too many points"), std::string::npos);
}

}  // namespace
}  // namespace vexo
