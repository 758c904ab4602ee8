// The window: its size for a room, and the room's own logical size as the game moves between
// rooms of different sizes.
#include <gtest/gtest.h>

#include <SDL.h>

#include "app/options.hpp"
#include "app/windowed.hpp"
#include "platform/sdl_renderer.hpp"
#include "support/harness.hpp"

namespace vexo {
namespace {

TEST(Window, FillsTheAreaAtTheRoomsAspect) {
  struct Case {
    int room_w, room_h, area_w, area_h;
    WindowSize want;
  };
  const Case cases[] = {
      {800, 600, 1920, 1050, {1400, 1050}},   // a wide display: the height decides
      {1280, 960, 1920, 1050, {1400, 1050}},  // the editor gets the same window, shown larger than 1:1
      {800, 600, 1024, 1200, {1024, 768}},    // a tall one: the width decides
      {800, 600, 800, 600, {800, 600}},
      {640, 480, 1366, 728, {970, 728}},      // whole pixels, never past the area
      {800, 600, 0, 0, {800, 600}},           // no display size known: the room's own
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.room_w << "x" << c.room_h << " in " << c.area_w << "x" << c.area_h);
    const WindowSize got = fit_window(c.room_w, c.room_h, c.area_w, c.area_h);
    EXPECT_EQ(got, c.want) << got.w << "x" << got.h;
  }
}

TEST(Window, OnlyAPlayersRunUsesTheSettingsAndTheWholeDisplay) {
  Options opt;
  EXPECT_TRUE(players_run(opt));
  opt.frames = 10;
  EXPECT_FALSE(players_run(opt));
  opt = {};
  opt.screenshot = "shot.png";
  EXPECT_FALSE(players_run(opt));
  opt = {};
  opt.input_file = "replay.txt";
  EXPECT_FALSE(players_run(opt));
}

// The title room is 800 x 600 and the editor 1280 x 960: each is drawn at its own logical size,
// whatever the window's size, so the editor is never cut down to the first room's area.
TEST(Window, EachRoomKeepsItsLogicalSize) {
  Host host;
  test::ready_to_play(host, "L__REM_Vexo_Titel");
  std::string error;
  auto screen = SdlRenderer::open_offscreen(800, 600, default_image_dir(), error);
  ASSERT_NE(screen, nullptr) << error;
  SDL_Renderer* sdl = screen->sdl();
  host.renderer = std::move(screen);
  host.start();
  host.frames(2);
  int w = 0, h = 0;
  SDL_RenderGetLogicalSize(sdl, &w, &h);
  EXPECT_EQ(w, 800);
  EXPECT_EQ(h, 600);
  int editor = -1;
  for (std::size_t i = 0; i < host.rooms.size(); ++i)
    if (host.rooms[i].name == "L_EDIT_load_save") editor = static_cast<int>(i);
  ASSERT_GE(editor, 0);
  host.scene().goto_room(editor);
  host.frames(2);
  SDL_RenderGetLogicalSize(sdl, &w, &h);
  EXPECT_EQ(w, 1280);
  EXPECT_EQ(h, 960);
}

}  // namespace
}  // namespace vexo
