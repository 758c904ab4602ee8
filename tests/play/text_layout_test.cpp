// The texts of every built-in level (its title, its hints, the countdown's caption) stand clear
// of the pieces and of each other when the level starts.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/host.hpp"
#include "play/Vexo_Solved_Test.hpp"
#include "play/o_drawtext.hpp"
#include "play/text_placement.hpp"
#include "support/harness.hpp"
#include "support/recording_renderer.hpp"
#include "ui/o_level_grid.hpp"

namespace vexo {
namespace {

// Coordinates are cut to whole pixels for the failure message only; the checks use the full
// values, so boxes that overlap by a fraction can print as merely touching.
std::string describe(const AreaBounds& b) {
  std::ostringstream out;
  out << '(' << static_cast<int>(b.x0) << ',' << static_cast<int>(b.y0) << ")-(" << static_cast<int>(b.x1) << ','
      << static_cast<int>(b.y1) << ')';
  return out.str();
}

class LevelTexts : public ::testing::TestWithParam<std::string> {};

TEST_P(LevelTexts, StandClearOfThePiecesAndOfEachOther) {
  const std::string room = GetParam();
  Host host;
  auto recording = std::make_unique<RecordingRenderer>();
  // Taken before the move: only the ownership passes to the host, the renderer object stays where
  // it is.
  RecordingRenderer& drawn = *recording;
  host.renderer = std::move(recording);
  test::ready_to_play(host, room);
  Scene& scene = host.start();
  // Texts are looked up among recorded draw calls, so frames must have run first. Keep the count
  // small: the title goes away after Vexo_Solved_Test::kNameFrames.
  host.frames(3);
  ASSERT_EQ(scene.room_name(), room);
  const Vexo_Solved_Test* solved = scene.first<Vexo_Solved_Test>();
  ASSERT_NE(solved, nullptr);

  std::vector<std::string> texts{solved->level_name, solved->countdown_caption()};
  scene.for_each<o_drawtext>([&](o_drawtext& hint) { texts.push_back(hint.my_text); });
  struct Drawn {
    std::string text;
    AreaBounds box;
  };
  std::vector<Drawn> boxes;
  for (const std::string& text : texts) {
    const DrawCall* c = drawn.find_text(text).empty() ? nullptr : drawn.find_text(text).back();  // the text, not its rim
    ASSERT_NE(c, nullptr) << text << " is not drawn";
    // The box comes from the font, scale and alignment of the recorded call, so it is where the
    // text was really drawn.
    const TextDraw d{.text = c->text, .font = c->font, .x = c->x, .y = c->y, .xscale = c->xscale, .yscale = c->yscale,
                     .halign = c->halign, .valign = c->valign};
    boxes.push_back({text, text_bounds(drawn, d)});
  }
  std::vector<AreaBounds> pieces;
  piece_bounds(scene, pieces);
  // Without pieces the loop over them below would pass having compared nothing.
  EXPECT_GT(pieces.size(), 0u);
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    const Drawn& t = boxes[i];
    EXPECT_GE(t.box.x0, 0) << t.text;
    EXPECT_LE(t.box.x1, scene.room_width()) << t.text;
    for (const AreaBounds& p : pieces) EXPECT_FALSE(bounds_meet(t.box, p)) << '"' << t.text << "\" " << describe(t.box) << " over a piece at " << describe(p);
    // Starting at i + 1 compares each pair once and no text with itself.
    for (std::size_t j = i + 1; j < boxes.size(); ++j)
      EXPECT_FALSE(bounds_meet(t.box, boxes[j].box)) << '"' << t.text << "\" over \"" << boxes[j].text << '"';
  }
}

// The room name becomes the end of the test name, so it must be unique and hold only what
// GoogleTest accepts there: letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(BuiltIn, LevelTexts, ::testing::ValuesIn(test::game_rooms(&listed_level)),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
}  // namespace vexo
