// Piles placed exactly touching rest where they are drawn, wherever they stand in the room: the
// same pile at every height settles the same, under a pixel from where it was placed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "play/Vexo_Brick.hpp"
#include "play/play_game.hpp"
#include "play/Vexo_Solid_square.hpp"

namespace vexo {
namespace {

constexpr int kPile = 10;
constexpr double kBrickH = 32;

TEST(RestingPiles, TenBrickPilesSinkUnderAPixelAtEveryHeight) {
  const std::vector<double> floors = {200, 400, 800, 1200, 1600, 2400, 3000};
  test::PlayGame game;
  std::string text = "room L_Rest\nsize 1600 3200\ngravity 0 10\nentity Vexo_Solved_Test 16 16\n";
  text += "entity TW_mouseinput_pixel 0 0 dev=0 persistent=1\n";
  for (std::size_t i = 0; i < floors.size(); ++i) {
    const double x = 100 + 200.0 * static_cast<double>(i), y = floors[i];
    // A solid 32 pixels high with its top at y - 16; bricks from y - 32 up, each on the last.
    text += "entity Vexo_Solid_square " + std::to_string(x) + " " + std::to_string(y) + " image_yscale=0.5\n";
    for (int r = 0; r < kPile; ++r)
      text += "entity Vexo_Brick " + std::to_string(x) + " " + std::to_string(y - kBrickH - r * kBrickH) + "\n";
  }
  game.add_room(text, "L_Rest.room");
  game.start();
  game.step(600);
  std::vector<Vexo_Brick*> bricks;
  game.scene().for_each<Vexo_Brick>([&](Vexo_Brick& b) { bricks.push_back(&b); });
  ASSERT_EQ(bricks.size(), floors.size() * kPile);
  const double first_top = bricks[kPile - 1]->y - (floors[0] - kBrickH * kPile);
  for (std::size_t i = 0; i < floors.size(); ++i) {
    const double y = floors[i];
    SCOPED_TRACE("floor at y = " + std::to_string(y));
    const double bottom = bricks[i * kPile]->y - (y - kBrickH);
    const double top = bricks[i * kPile + kPile - 1]->y - (y - kBrickH * kPile);
    EXPECT_GE(bottom, -0.01);  // never pushed up either
    EXPECT_LT(bottom, 0.1);
    EXPECT_LT(top, 1.0);
    EXPECT_NEAR(top, first_top, 0.05);
  }
}

}  // namespace
}  // namespace vexo
