// Widgets: the proportional button, the two text images, the sliders with their knob and the
// editor's level chooser.
#include <gtest/gtest.h>
#include <SDL.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/sprites.hpp"
#include "base/direction.hpp"
#include "platform/text_image.hpp"
#include "ui/o_button.hpp"
#include "ui/o_button_LevelChoose_Editor.hpp"
#include "ui/TM_slider_parent.hpp"
#include "ui/o_text_image_parent.hpp"
#include "ui/ui_game.hpp"

namespace vexo {
namespace test {

// An input slider's owner: a number field my_value and a count of apply_value calls.
class widget_owner : public Entity, public SliderValueOwner {
  VEXO_ENTITY(widget_owner, Entity)
 public:
  double my_value = 0;
  int applied = 0;
  void apply_value() override { ++applied; }
};

// The same with its value as text.
class widget_text_owner : public Entity, public SliderValueOwner {
  VEXO_ENTITY(widget_text_owner, Entity)
 public:
  std::string my_value = "0";
  int applied = 0;
  void apply_value() override { ++applied; }
};

constexpr Key<widget_owner> kWidgetOwnerKeys[] = {{.member = VEXO_MEMBER(my_value)}};
VEXO_DEFINE_TYPE(widget_owner, 991600, "widget_owner", "", kWidgetOwnerKeys)
constexpr Key<widget_text_owner> kWidgetTextOwnerKeys[] = {{.member = VEXO_MEMBER(my_value)}};
VEXO_DEFINE_TYPE(widget_text_owner, 991601, "widget_text_owner", "", kWidgetTextOwnerKeys)

// The widgets' images at simple sizes: a slider track 200 wide, a circular slider 100 x 60.
class WidgetGame : public UiGame {
 public:
  static constexpr int kTrack = 20, kRing = 21, kKnob = 22, kTextFrame = 23, kButton = 24, kEditorChooser = 25;
  WidgetGame() {
    add_sprite("spr_TM_slider", kTrack, 200, 20, 100, 10);
    add_sprite("spr_TM_slider_circular", kRing, 100, 60, 50, 30);
    add_sprite("spr_TM_slider_grab", kKnob, 20, 20, 10, 10);
    add_sprite("spr_TEXT_sprite_from_text", kTextFrame, 100, 20, 50, 10);
    add_sprite("spr_o_button", kButton, 64, 32, 32, 16);
    add_sprite("spr_o_button_LevelChoose_Editor", kEditorChooser, 48, 48, 24, 24);
  }
  // Holds the left button at `from`, moves to `to`, releases there: one frame each.
  void drag(double fx, double fy, double tx, double ty, int dev = 0) {
    press(fx, fy, Button::left, dev);
    step();
    move(tx, ty, dev);
    step();
    release(tx, ty, Button::left, dev);
    step();
  }
};

}  // namespace test

namespace {

using test::WidgetGame;

// ---------------------------------------------------------------- proportional button

TEST(ProportionalButton, KeepsItsPlaceAndSizeRelativeToTheRoom) {
  WidgetGame game;
  game.add_room("room small\nsize 640 400\nentity o_button 320 100 persistent=1\n", "small.room");
  game.add_room("room big\nsize 960 600\n", "big.room");
  game.start();
  auto& b = game.first<o_button>();
  EXPECT_EQ(b.init_pcx, 0.5);
  EXPECT_EQ(b.init_pcy, 0.25);
  game.scene().goto_room(1);
  game.step();
  EXPECT_EQ(game.scene().room_width(), 960);
  EXPECT_DOUBLE_EQ(b.x, 480);
  EXPECT_DOUBLE_EQ(b.y, 150);
  EXPECT_DOUBLE_EQ(b.image_xscale, 1.5);
  EXPECT_DOUBLE_EQ(b.image_yscale, 1.5);
  // Back in the room it was made in, it stands as it was made.
  game.scene().goto_room(0);
  game.step();
  EXPECT_DOUBLE_EQ(b.x, 320);
  EXPECT_DOUBLE_EQ(b.image_xscale, 1);
}

TEST(ProportionalButton, TimerOneSendsItToSleepAndOnlyAnotherEntityWakesIt) {
  WidgetGame game;
  game.add_rooms("entity o_button 100 100\n");
  game.start();
  auto& b = game.first<o_button>();
  const EntityId id = b.id();
  b.set_timer(1, 2);
  b.set_timer(0, 5);
  game.step(2);
  EXPECT_FALSE(game.scene().exists(id));
  game.step(10);  // its timer 0 is frozen with it
  EXPECT_FALSE(game.scene().exists(id));
  game.scene().activate(id);
  game.step(2);
  EXPECT_TRUE(game.scene().exists(id));
  game.step(2);  // timer 0 fires now, activating what is active already
  EXPECT_TRUE(game.scene().exists(id));
}

// ---------------------------------------------------------------- text images

TEST(TextImages, OTextToSpriteShowsItsTextFromTheSecondFrameUntilClicked) {
  WidgetGame game;
  game.add_rooms("entity o_text2spr 100 50 image_alpha=0.3 image_xscale=4 my_txt=\"Hello\"\n");
  game.start();
  auto& t = game.first<o_text2spr>();
  EXPECT_EQ(t.my_spr, -1);  // not before the next frame
  EXPECT_EQ(t.image_alpha, 1);
  EXPECT_EQ(t.image_xscale, 1);
  game.step();
  ASSERT_GE(t.my_spr, kFirstMadeImage);
  EXPECT_EQ(t.sprite_index, t.my_spr);
  const SpriteInfo* info = game.host.sprites.get(t.my_spr);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->xorigin, 0);
  EXPECT_EQ(info->yorigin, 0);
  EXPECT_EQ(t.image_xscale, 1);
  // A click on it ends it and its image.
  const int image = t.my_spr;
  game.click(105, 55);
  game.step();
  EXPECT_EQ(game.scene().count<o_text2spr>(), 0);
  EXPECT_EQ(game.host.sprites.get(image), nullptr);
}

TEST(TextImages, OTextToSpriteEndsWithItsTimerEleven) {
  WidgetGame game;
  game.add_rooms("entity o_text2spr 100 50\n");
  game.start();
  game.first<o_text2spr>().set_timer(o_text2spr::kEndTimer, 3);
  game.step(2);
  EXPECT_EQ(game.scene().count<o_text2spr>(), 1);
  game.step();
  EXPECT_EQ(game.scene().count<o_text2spr>(), 0);
}

TEST(TextImages, TextSpriteIsFittedToThePlacedWidthAndCentredWhereItStood) {
  WidgetGame game;
  // The placed image is 100 wide: at scale 3 it is drawn 300 wide.
  game.add_rooms("entity TEXT_sprite_from_text 400 300 image_xscale=3 image_yscale=0.5\n");
  game.start();
  auto& t = game.first<TEXT_sprite_from_text>();
  EXPECT_EQ(t.my_text, "default Text");
  EXPECT_EQ(t.image_alpha, 0);  // hidden until its image exists
  game.step();
  ASSERT_GE(t.my_spr, kFirstMadeImage);
  const SpriteInfo* info = game.host.sprites.get(t.my_spr);
  ASSERT_NE(info, nullptr);
  const TextSize size = game.drawn().measure_text("default Text", "font0");
  EXPECT_EQ(info->width, std::ceil(size.width));
  EXPECT_EQ(info->xorigin, info->width / 2.0);
  EXPECT_EQ(info->yorigin, info->height / 2.0);
  EXPECT_NEAR(t.display_width(), 300, 1e-9);
  EXPECT_EQ(t.image_yscale, t.image_xscale);  // the text's own proportions
  EXPECT_EQ(t.image_alpha, 1);
  const auto drawn = game.drawn().find_sprite(t.my_spr);
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0]->x, 400);
  EXPECT_EQ(drawn[0]->y, 300);
  // Made once: later frames draw the same image.
  const int image = t.my_spr;
  game.step(5);
  EXPECT_EQ(t.my_spr, image);
  EXPECT_EQ(game.drawn().find(DrawKind::text_image).size(), 0u);
  // Released at room end, and again harmlessly when destroyed.
  game.scene().goto_next_room();
  game.step();
  EXPECT_EQ(game.host.sprites.get(image), nullptr);
}

TEST(TextImages, AnEmptyTextMakesNoImage) {
  WidgetGame game;
  game.add_rooms("entity TEXT_sprite_from_text 100 100 my_text=\"\"\nentity o_text2spr 100 200 my_txt=\"\"\n");
  game.step(3);
  EXPECT_EQ(game.first<TEXT_sprite_from_text>().my_spr, -1);
  EXPECT_EQ(game.first<TEXT_sprite_from_text>().image_alpha, 0);
  EXPECT_EQ(game.first<o_text2spr>().my_spr, -1);
  EXPECT_EQ(game.first<o_text2spr>().sprite_index, -1);
}

TEST(TextImages, GreenGroundIsRemovedAndItsEdgesSmoothedOnlyForTheTextSprite) {
  WidgetGame game;
  game.add_rooms("entity TEXT_sprite_from_text 100 100 my_text=\"Vexo\"\nentity o_text2spr 100 200 my_txt=\"Vexo\"\n");
  game.start();
  game.drawn().set_colour(255);  // the current colour: red
  // Counts, over the image: pixels still of the ground's exact colour; pixels next to a removed
  // (transparent) one that still look green; partly transparent pixels; red pixels.
  const auto pixels = [](const TextImageDesc& d, int& ground, int& green_rim, int& partial, int& reddish,
                         Uint32& corner) {
    SDL_Surface* s = render_text_image(d);
    ASSERT_NE(s, nullptr);
    const auto at = [s](int x, int y) {
      return reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch)[x];
    };
    const auto next_to_removed = [&](int x, int y) {
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          const int nx = x + dx, ny = y + dy;
          if (nx >= 0 && ny >= 0 && nx < s->w && ny < s->h && at(nx, ny) >> 24 == 0) return true;
        }
      return false;
    };
    ground = green_rim = partial = reddish = 0;
    for (int y = 0; y < s->h; ++y)
      for (int x = 0; x < s->w; ++x) {
        const Uint32 v = at(x, y);
        const int a = v >> 24, r = (v >> 16) & 255, g = (v >> 8) & 255, b = v & 255;
        if (a == 255 && r == 0 && g == 128 && b == 0) ++ground;
        if (a > 0 && g > r + 40 && g > b + 40 && next_to_removed(x, y)) ++green_rim;
        if (a > 0 && a < 255) ++partial;
        if (a > 0 && r > 200 && g < 60 && b < 60) ++reddish;
      }
    corner = at(0, s->h - 1);
    SDL_FreeSurface(s);
  };
  int ground = 0, rim = 0, partial = 0, red = 0;
  Uint32 corner = 1;
  const TextImageDesc sprite_desc = game.first<TEXT_sprite_from_text>().text_image_desc();
  EXPECT_EQ(sprite_desc.background, 32768);
  EXPECT_EQ(sprite_desc.colour, 16777215);
  pixels(sprite_desc, ground, rim, partial, red, corner);
  EXPECT_EQ(corner, 0u);   // the green of the bottom-left corner is gone
  EXPECT_EQ(ground, 0);    // and so is every pixel of that colour
  EXPECT_EQ(rim, 0);       // the glyph edges beside it fade out instead of keeping a green rim
  EXPECT_GT(partial, 20);
  EXPECT_EQ(red, 0);       // white text, whatever the current colour

  const TextImageDesc plain = game.first<o_text2spr>().text_image_desc();
  EXPECT_FALSE(plain.remove_background);
  EXPECT_FALSE(plain.smooth);
  EXPECT_FALSE(plain.centre_origin);
  pixels(plain, ground, rim, partial, red, corner);
  EXPECT_EQ(corner >> 24, 0u);  // transparent black ground
  EXPECT_GT(red, 20);           // the text in the current colour
}

// ---------------------------------------------------------------- linear slider

class LinearSliderTest : public ::testing::Test {
 protected:
  // A slider at x = 100 drawn 200 wide (or mirrored).
  TM_slider& start(double xscale = 1) {
    game.add_rooms("entity TM_slider 100 300 image_xscale=" + std::to_string(xscale) + "\n");
    game.start();
    return game.first<TM_slider>();
  }
  TM_slider_grab& knob(const TM_slider_parent& s) { return *game.scene().find<TM_slider_grab>(s.my_o); }
  WidgetGame game;
};

TEST_F(LinearSliderTest, ValueRunsFromTheRightEndToTheLeftAndStopsAtBoth) {
  TM_slider& s = start();
  TM_slider_grab& k = knob(s);
  EXPECT_EQ(k.x, 100);  // before the first drag: at the centre, value 0
  EXPECT_EQ(s.my_value, 0);
  EXPECT_EQ(k.my_owner, s.id());
  struct Case {
    double to_x, to_y;
    double value, knob_x;
  };
  double at = 100;
  for (Case c : {Case{200, 300, 0, 200}, Case{0, 280, 255, 0}, Case{100, 340, 127.5, 100}, Case{-50, 300, 255, 0},
                 Case{350, 310, 0, 200}}) {
    SCOPED_TRACE(c.to_x);
    game.drag(at, 300, c.to_x, c.to_y);
    EXPECT_DOUBLE_EQ(s.my_value, c.value);
    EXPECT_DOUBLE_EQ(k.x, c.knob_x);  // put back at the end it went past
    EXPECT_EQ(k.y, 300);               // on the track, wherever the pointer was
    EXPECT_FALSE(k.my_active);
    at = k.x;
  }
}

TEST_F(LinearSliderTest, AMirroredSliderGrowsFromLeftToRight) {
  TM_slider& s = start(-1);
  game.drag(100, 300, 200, 300);
  EXPECT_DOUBLE_EQ(s.my_value, 255);
  game.drag(200, 300, 0, 300);
  EXPECT_DOUBLE_EQ(s.my_value, 0);
}

TEST_F(LinearSliderTest, TheKnobShowsTheRoundedValueWhileDragged) {
  TM_slider& s = start();
  game.press(100, 300);
  game.step();
  game.move(100, 360);
  game.step();
  EXPECT_DOUBLE_EQ(s.my_value, 127.5);
  const DrawCall* text = game.drawn().first_text("128");
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->font, "Impact12");
  EXPECT_EQ(text->x, 100);
  EXPECT_EQ(text->y, (300 + 360) / 2.0);  // halfway between knob and pointer
  game.release(100, 360);
  game.step();
  EXPECT_TRUE(game.drawn().texts().empty());
}

// ---------------------------------------------------------------- circular slider

TEST(CircularSlider, ReadsTheKnobsDirectionAndPutsItOnTheEllipse) {
  WidgetGame game;
  game.add_rooms("entity TM_slider_circular 400 300 image_blend=255\n");
  game.start();
  auto& s = game.first<TM_slider_circular>();
  auto& k = *game.scene().find<TM_slider_grab>(s.my_o);
  // Made at the centre, then put on the ellipse at direction 0.
  EXPECT_EQ(s.my_value, 0);
  EXPECT_EQ(k.x, 450);
  EXPECT_EQ(k.y, 300);
  EXPECT_EQ(k.image_blend, 255);
  // Straight up from the centre: 90, at the top of the ellipse.
  game.drag(450, 300, 400, 200);
  EXPECT_DOUBLE_EQ(s.my_value, 90);
  EXPECT_DOUBLE_EQ(k.x, 400);
  EXPECT_DOUBLE_EQ(k.y, 270);
  // Across 0 the change is not corrected: 359 to 1 is -358.
  const double one = std::tan(degrees_to_radians(1)) * 100;
  game.drag(400, 270, 500, 300 + one);
  EXPECT_NEAR(s.my_value, 359, 1e-9);
  game.press(k.x, k.y);
  game.step();
  // (Taking the knob reads its direction on the ellipse afresh, a little past 359.)
  const double before = s.my_value;
  EXPECT_NEAR(before, 359, 0.5);
  game.move(500, 300 - one);
  game.step();
  EXPECT_NEAR(s.my_value, 1, 1e-9);
  EXPECT_NEAR(s.my_value_diff, 1 - before, 1e-9);
  EXPECT_LT(s.my_value_diff, -357);
  EXPECT_NEAR(k.x, 400 + 50 * std::cos(degrees_to_radians(1)), 1e-9);
  EXPECT_NEAR(k.y, 300 - 30 * std::sin(degrees_to_radians(1)), 1e-9);
  game.release(500, 300 - one);
  game.step();
  EXPECT_NEAR(s.my_value_diff, 0, 1e-9);  // the release frame's update changed nothing
}

// ---------------------------------------------------------------- input slider

TEST(InputSlider, HandsItsValueToItsOwnerFourFramesAfterTheLastChange) {
  WidgetGame game;
  game.add_rooms("entity EDIT_slider 100 300\nentity widget_owner 0 0 my_value=50\n");
  game.start();
  auto& s = game.first<EDIT_slider>();
  auto& owner = game.first<test::widget_owner>();
  EXPECT_EQ(s.my_max, 0);
  EXPECT_EQ(s.my_owner_is_inputfield, kNoone);
  s.my_owner_is_inputfield = owner.id();
  // The first update still reads with the old maximum of 0, then takes the owner's 50.
  game.press(100, 300);
  game.step();
  EXPECT_EQ(s.my_max, 50);
  game.move(0, 300);
  game.step();
  game.release(0, 300);
  game.step();
  EXPECT_DOUBLE_EQ(s.my_value, 50);
  for (int i = 1; i < EDIT_slider::kQuietFrames; ++i) {
    game.step();
    EXPECT_EQ(owner.applied, 0) << i;
  }
  game.step();
  EXPECT_EQ(owner.applied, 1);
  EXPECT_EQ(owner.my_value, 50);
  game.step(10);
  EXPECT_EQ(owner.applied, 1);
}

TEST(InputSlider, AnOwnersTextValueCountsAsANumberAndNoOwnerMeansNothing) {
  WidgetGame game;
  game.add_rooms("entity EDIT_slider 100 300\nentity widget_text_owner 0 0 my_value=\"80\"\nentity EDIT_slider 100 500\n");
  game.start();
  auto& owner = game.first<test::widget_text_owner>();
  EDIT_slider* sliders[2] = {};
  int n = 0;
  game.scene().for_each<EDIT_slider>([&](EDIT_slider& s) { sliders[n++] = &s; });
  ASSERT_EQ(n, 2);
  sliders[0]->my_owner_is_inputfield = owner.id();
  game.drag(100, 300, 100, 300);  // one update at max 0 raises the maximum
  game.drag(100, 300, 150, 300);
  game.step(EDIT_slider::kQuietFrames);
  EXPECT_DOUBLE_EQ(sliders[0]->my_value, 20);
  EXPECT_EQ(owner.my_value, "20");
  EXPECT_EQ(owner.applied, 1);  // the drags followed each other closely enough to hand over once
  // Without an owner: maximum 0, value 0, nothing handed over.
  game.drag(100, 500, 0, 500);
  game.step(EDIT_slider::kQuietFrames);
  EXPECT_EQ(sliders[1]->my_max, 0);
  EXPECT_EQ(sliders[1]->my_value, 0);
  EXPECT_EQ(owner.applied, 1);
}

TEST(Sliders, AnInputSliderTakesItsKnobAlongWhenDestroyedTheOthersLeaveIt) {
  WidgetGame game;
  game.add_rooms("entity EDIT_slider 100 100\nentity TM_slider 100 200\nentity TM_slider_circular 100 300\n");
  game.start();
  std::vector<EntityId> knobs;
  game.scene().for_each<TM_slider_parent>([&](TM_slider_parent& s) {
    knobs.push_back(s.my_o);
    game.scene().destroy(s);
  });
  game.step();
  ASSERT_EQ(knobs.size(), 3u);
  EXPECT_FALSE(game.scene().exists(knobs[0]));
  EXPECT_TRUE(game.scene().exists(knobs[1]));
  EXPECT_TRUE(game.scene().exists(knobs[2]));
}

// ---------------------------------------------------------------- the knob and touch

TEST(SliderKnob, ThreeSlidersInARowAreDraggedByThreeTouchPointsAtOnce) {
  WidgetGame game;
  game.add_rooms("");
  game.start();
  // A row 600 wide centred on 400: the centres of its thirds are 200, 400 and 600.
  const auto ids = create_slider_row(game.scene(), TM_slider::static_type(), 400, 300, 600, 3, 0.5, -7);
  ASSERT_EQ(ids.size(), 3u);
  TM_slider* s[3];
  for (int i = 0; i < 3; ++i) {
    s[i] = game.scene().find<TM_slider>(ids[i]);
    ASSERT_NE(s[i], nullptr);
    EXPECT_EQ(s[i]->x, 200 + 200 * i);
    EXPECT_EQ(s[i]->display_width(), 100);
    EXPECT_EQ(s[i]->depth, -7);
    const auto* k = game.scene().find<TM_slider_grab>(s[i]->my_o);
    EXPECT_EQ(k->image_xscale, 0.5);  // the knob takes the slider's scale
    EXPECT_EQ(k->depth, -7);
  }
  // Fingers on devices 3, 7 and 11 each take one knob and move it; the third only holds.
  const int dev[3] = {3, 7, 11};
  for (int i = 0; i < 3; ++i) game.press(s[i]->x, 300, Button::left, dev[i]);
  game.step();
  game.move(s[0]->x + 50, 300, dev[0]);  // right end: 0
  game.move(s[1]->x - 25, 300, dev[1]);  // a quarter from the left end
  game.step();
  EXPECT_DOUBLE_EQ(s[0]->my_value, 0);
  EXPECT_DOUBLE_EQ(s[1]->my_value, 191.25);
  EXPECT_DOUBLE_EQ(s[2]->my_value, 127.5);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(game.scene().find<TM_slider_grab>(s[i]->my_o)->my_device, dev[i]);
  // A finger lifts: only its knob stops following.
  game.release(s[0]->x + 50, 300, Button::left, dev[0]);
  game.step();
  game.move(s[0]->x - 50, 300, dev[0]);
  game.move(s[1]->x + 50, 300, dev[1]);
  game.step();
  EXPECT_DOUBLE_EQ(s[0]->my_value, 0);
  EXPECT_DOUBLE_EQ(s[1]->my_value, 0);
}

TEST(SliderKnob, AHeldPointerTakesItOnceOverItAndLetsGoOnRelease) {
  WidgetGame game;
  game.add_rooms("entity TM_slider 400 300\n");
  game.start();
  auto& k = *game.scene().find<TM_slider_grab>(game.first<TM_slider>().my_o);
  game.press(400, 100);
  game.step();
  EXPECT_FALSE(k.my_active);
  game.move(405, 300);  // still held, and now over the knob
  game.step();
  EXPECT_TRUE(k.my_active);
  EXPECT_EQ(k.x, 405);
  game.release(405, 300);
  game.step();
  EXPECT_FALSE(k.my_active);
  EXPECT_FALSE(k.my_show_info);
  game.move(300, 100);  // no button held: the knob stays where it was let go
  game.step();
  EXPECT_EQ(k.x, 405);
}

// ---------------------------------------------------------------- the editor's level chooser

TEST(EditorLevelChooser, SwingsTwoCopiesOverItsLabelWhileThePointerIsOverIt) {
  WidgetGame game;
  game.add_room("room R_Test\nsize 800 600\nentity o_button_LevelChoose_Editor 400 300 after my_text=\"Maze\" my_flag_active=0\n");
  game.add_room("room L_PseudoMaze\nsize 800 600\n", "maze.room");
  game.add_room("room R_Last\nsize 800 600\n", "last.room");
  game.start();
  game.step();
  auto& b = game.first<o_button_LevelChoose_Editor>();
  const int image = WidgetGame::kEditorChooser;
  const auto label = game.drawn().first_text(o_button_LevelChoose_Editor::kLabel);
  ASSERT_NE(label, nullptr);
  const TextSize size = game.drawn().measure_text("  Online", "Impact12");
  EXPECT_EQ(label->font, "Impact12");
  EXPECT_EQ(label->colour, 16777215);
  EXPECT_DOUBLE_EQ(label->x, 400 - size.width / 2);
  EXPECT_DOUBLE_EQ(label->y, 300 - size.height / 2);
  EXPECT_EQ(game.drawn().find_sprite(image).size(), 1u);  // only its own image
  EXPECT_FALSE(b.my_flag_vibrato);

  game.move(405, 305);
  game.step(30);
  EXPECT_TRUE(b.my_flag_vibrato);
  const auto drawn = game.drawn().find_sprite(image);
  ASSERT_EQ(drawn.size(), 3u);
  const double t = game.host.clock->now_ms();
  const double a = 10 * std::sin(t / 200);
  EXPECT_NEAR(drawn[1]->angle, -a, 1e-9);
  EXPECT_NEAR(drawn[2]->angle, a, 1e-9);
  // Its own image, then the label, then the two copies over it.
  const int label_at = game.drawn().index_of_text("  Online");
  EXPECT_GT(label_at, game.drawn().index_of_sprite(image));
  EXPECT_LT(label_at, drawn[1] - game.drawn().last().data());
  EXPECT_EQ(b.image_angle, 0);

  game.move(100, 100);
  game.step();
  EXPECT_FALSE(b.my_flag_vibrato);
  EXPECT_EQ(game.drawn().find_sprite(image).size(), 1u);
  // A click does what a level chooser does: the first room with its text in the name.
  game.click(400, 300);
  game.step();
  EXPECT_EQ(game.scene().room_name(), "L_PseudoMaze");
}

}  // namespace
}  // namespace vexo
