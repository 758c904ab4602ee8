#include "platform/sdl_input.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace vexo {
namespace {

SDL_Event mouse_motion(int x, int y, Uint32 which = 0) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.which = which;
  e.motion.x = x;
  e.motion.y = y;
  return e;
}

SDL_Event mouse_button(bool down, Uint8 button, int x, int y, Uint32 which = 0) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.which = which;
  e.button.button = button;
  e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.button.x = x;
  e.button.y = y;
  return e;
}

SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y, SDL_TouchID touch = 7) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.touchId = touch;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

SDL_Event key_event(bool down, SDL_Keycode sym, bool repeat = false) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.keysym.sym = sym;
  e.key.repeat = repeat;
  return e;
}

// A 400 x 300 room shown 1:1, so normalised touch (0.5, 0.5) is (200, 150).
struct SdlInputTest : ::testing::Test {
  Input input;
  TouchMap touches;
  ViewTransform view = logical_view(400, 300);

  void feed(const SDL_Event& e) { feed_sdl_event(input, e, touches, view); }
  void next_frame() {
    input.begin_frame();
    touches.begin_frame(input);
  }
  void expect_at(int dev, double x, double y) {
    // Finger coordinates arrive as floats.
    EXPECT_NEAR(input.x(dev), x, 1e-4) << "device " << dev;
    EXPECT_NEAR(input.y(dev), y, 1e-4) << "device " << dev;
  }
};

TEST(ViewTransform, LetterboxMapsMouseAndTouchIntoTheRoom) {
  struct Case {
    int ww, wh, rw, rh;
    double mx, my;    // mouse event, window units
    double nx, ny;    // finger, normalised to the window
    double rx, ry;    // where both land in the room
  };
  const Case cases[] = {
      {800, 600, 800, 600, 100, 50, 0.125, 50.0 / 600, 100, 50},      // same size
      {1600, 1200, 800, 600, 200, 100, 0.125, 100.0 / 1200, 100, 50}, // twice the size
      {1000, 500, 400, 400, 300, 50, 0.3, 0.1, 40, 40},               // bars left and right
      {400, 800, 400, 400, 100, 300, 0.25, 0.375, 100, 100},          // bars above and below
      {1000, 500, 400, 400, 100, 0, 0.1, 0.0, -120, 0},               // inside a bar: outside the room
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.ww << "x" << c.wh << " room " << c.rw << "x" << c.rh);
    const ViewTransform v = letterbox_view(c.ww, c.wh, c.rw, c.rh);
    const RoomPoint m = v.from_mouse(c.mx, c.my), t = v.from_touch(c.nx, c.ny);
    EXPECT_NEAR(m.x, c.rx, 1e-9);
    EXPECT_NEAR(m.y, c.ry, 1e-9);
    EXPECT_NEAR(t.x, c.rx, 1e-9);
    EXPECT_NEAR(t.y, c.ry, 1e-9);
  }
  // A minimised window (size 0) must not divide by zero.
  const RoomPoint p = letterbox_view(0, 0, 400, 300).from_mouse(10, 20);
  EXPECT_DOUBLE_EQ(p.x, 10);
  EXPECT_DOUBLE_EQ(p.y, 20);
}

// With SDL_RenderSetLogicalSize, SDL itself converts the mouse to room pixels and the fingers to
// 0..1 of the room area; logical_view() must then land where letterbox_view() lands on the raw
// event, and applying the letterbox again would be wrong.
TEST(ViewTransform, LogicalViewMatchesWhatAnSdlRendererDelivers) {
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << SDL_GetError();
  SDL_Window* window = SDL_CreateWindow("t", 0, 0, 1000, 500, SDL_WINDOW_HIDDEN);
  SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE) : nullptr;
  if (!renderer) {
    if (window) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    GTEST_SKIP() << SDL_GetError();
  }
  SDL_RenderSetLogicalSize(renderer, 400, 400);
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);

  SDL_Event raw_finger = finger(SDL_FINGERDOWN, 1, 0.3f, 0.1f);
  raw_finger.tfinger.windowID = SDL_GetWindowID(window);
  SDL_Event raw_mouse = mouse_motion(500, 250);
  raw_mouse.motion.windowID = SDL_GetWindowID(window);
  SDL_PushEvent(&raw_finger);
  SDL_PushEvent(&raw_mouse);

  Input input;
  TouchMap touches;
  const ViewTransform view = logical_view(400, 400);
  SDL_Event e;
  while (SDL_PollEvent(&e)) feed_sdl_event(input, e, touches, view);
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);

  const ViewTransform raw = letterbox_view(1000, 500, 400, 400);
  const RoomPoint want_finger = raw.from_touch(0.3, 0.1), want_mouse = raw.from_mouse(500, 250);
  // The finger came first, before any mouse event, so it drives device 0; the mouse then
  // waits for it to lift.
  EXPECT_NEAR(input.x(0), want_finger.x, 0.01);
  EXPECT_NEAR(input.y(0), want_finger.y, 0.01);
  EXPECT_TRUE(input.held(0, Button::left));

  input.begin_frame();
  touches.begin_frame(input);
  feed_sdl_event(input, finger(SDL_FINGERUP, 1, 0.2f, 0.2f), touches, view);
  input.begin_frame();
  touches.begin_frame(input);
  feed_sdl_event(input, mouse_motion(200, 200), touches, view);
  EXPECT_NEAR(input.x(0), want_mouse.x, 0.01);
  EXPECT_NEAR(input.y(0), want_mouse.y, 0.01);
}

TEST_F(SdlInputTest, MouseDrivesDeviceZero) {
  feed(mouse_motion(30, 40));
  expect_at(0, 30, 40);
  EXPECT_TRUE(touches.mouse_in_use());

  const std::pair<Uint8, Button> buttons[] = {
      {SDL_BUTTON_LEFT, Button::left}, {SDL_BUTTON_RIGHT, Button::right}, {SDL_BUTTON_MIDDLE, Button::middle}};
  for (auto [sdl, b] : buttons) {
    next_frame();
    feed(mouse_button(true, sdl, 50, 60));
    expect_at(0, 50, 60);
    EXPECT_TRUE(input.pressed(0, b));
    EXPECT_TRUE(input.held(0, b));
    next_frame();
    feed(mouse_button(false, sdl, 70, 80));
    expect_at(0, 70, 80);
    EXPECT_TRUE(input.released(0, b));
    EXPECT_FALSE(input.held(0, b));
  }
  // Side buttons have no device button.
  next_frame();
  feed(mouse_button(true, SDL_BUTTON_X1, 5, 5));
  EXPECT_FALSE(input.any_held(0));
  expect_at(0, 70, 80);
}

TEST_F(SdlInputTest, SynthesisedEventsAreNotCountedTwice) {
  // Mouse events SDL makes out of a touch.
  feed(mouse_motion(10, 10, SDL_TOUCH_MOUSEID));
  feed(mouse_button(true, SDL_BUTTON_LEFT, 10, 10, SDL_TOUCH_MOUSEID));
  EXPECT_FALSE(input.any_held(0));
  expect_at(0, 0, 0);
  EXPECT_FALSE(touches.mouse_in_use());
  // Touch events SDL makes out of the mouse.
  feed(finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f, SDL_MOUSE_TOUCHID));
  EXPECT_FALSE(input.any_held(0));
  EXPECT_EQ(touches.device_of(SDL_MOUSE_TOUCHID, 1), -1);
  // So the first real finger still takes device 0.
  feed(finger(SDL_FINGERDOWN, 2, 0.5f, 0.5f));
  EXPECT_EQ(touches.device_of(7, 2), 0);
}

TEST_F(SdlInputTest, FingerSetsPositionAndLeftButtonOfItsDevice) {
  feed(mouse_motion(1, 1));  // a mouse is in use: fingers start at device 1
  feed(finger(SDL_FINGERDOWN, 5, 0.25f, 0.5f));
  ASSERT_EQ(touches.device_of(7, 5), 1);
  expect_at(1, 100, 150);
  EXPECT_TRUE(input.pressed(1, Button::left));
  expect_at(0, 1, 1);

  next_frame();
  feed(finger(SDL_FINGERMOTION, 5, 0.5f, 0.25f));
  expect_at(1, 200, 75);
  EXPECT_TRUE(input.held(1, Button::left));
  EXPECT_FALSE(input.pressed(1, Button::left));

  next_frame();
  feed(finger(SDL_FINGERUP, 5, 0.75f, 0.25f));
  expect_at(1, 300, 75);
  EXPECT_TRUE(input.released(1, Button::left));
  EXPECT_FALSE(input.held(1, Button::left));
  EXPECT_EQ(touches.device_of(7, 5), -1);

  // Motion and release of a finger nobody knows change nothing.
  next_frame();
  feed(finger(SDL_FINGERMOTION, 9, 0.1f, 0.1f));
  feed(finger(SDL_FINGERUP, 9, 0.1f, 0.1f));
  for (int dev = 0; dev < kPointerDevices; ++dev) EXPECT_FALSE(input.released(dev, Button::left));
}

// Without a mouse the first finger is device 0; a lifted finger's device goes to the next new
// finger; once the mouse is used it keeps device 0 and fingers start at 1.
TEST_F(SdlInputTest, FingersTakeTheLowestFreeDeviceAndDeviceZeroUntilAMouseIsUsed) {
  feed(finger(SDL_FINGERDOWN, 100, 0.1f, 0.1f));
  feed(finger(SDL_FINGERDOWN, 101, 0.2f, 0.2f));
  feed(finger(SDL_FINGERDOWN, 102, 0.3f, 0.3f, 8));  // another touch screen, same numbering
  EXPECT_EQ(touches.device_of(7, 100), 0);
  EXPECT_EQ(touches.device_of(7, 101), 1);
  EXPECT_EQ(touches.device_of(8, 102), 2);
  expect_at(0, 40, 30);

  next_frame();
  feed(finger(SDL_FINGERUP, 100, 0.1f, 0.1f));
  next_frame();
  feed(finger(SDL_FINGERDOWN, 103, 0.5f, 0.5f));
  EXPECT_EQ(touches.device_of(7, 103), 0);

  // The mouse shows up while a finger holds device 0: the finger keeps it until it lifts.
  next_frame();
  feed(mouse_motion(5, 6));
  feed(mouse_button(true, SDL_BUTTON_RIGHT, 5, 6));
  EXPECT_TRUE(touches.mouse_in_use());
  expect_at(0, 200, 150);
  EXPECT_FALSE(input.held(0, Button::right));

  next_frame();
  feed(finger(SDL_FINGERUP, 103, 0.5f, 0.5f));
  next_frame();
  feed(mouse_motion(7, 8));
  expect_at(0, 7, 8);
  feed(finger(SDL_FINGERDOWN, 104, 0.5f, 0.5f));
  EXPECT_EQ(touches.device_of(7, 104), 3);  // 1 and 2 are still held
  feed(finger(SDL_FINGERUP, 101, 0.5f, 0.5f));
  next_frame();
  feed(finger(SDL_FINGERDOWN, 105, 0.5f, 0.5f));
  EXPECT_EQ(touches.device_of(7, 105), 1);
}

TEST_F(SdlInputTest, FingersBeyondTheLastDeviceAreIgnored) {
  for (int i = 0; i < kPointerDevices; ++i) feed(finger(SDL_FINGERDOWN, i, 0.5f, 0.5f));
  for (int i = 0; i < kPointerDevices; ++i) EXPECT_EQ(touches.device_of(7, i), i);
  next_frame();
  feed(finger(SDL_FINGERDOWN, 99, 0.1f, 0.1f));
  EXPECT_EQ(touches.device_of(7, 99), -1);
  for (int dev = 0; dev < kPointerDevices; ++dev) {
    expect_at(dev, 200, 150);
    EXPECT_FALSE(input.pressed(dev, Button::left));
  }
}

// A tap that starts and ends within one frame is seen held that frame and released the next,
// and its device is not handed to another finger before then.
TEST_F(SdlInputTest, PressAndReleaseInOneFrameIsReleasedTheNextFrame) {
  feed(finger(SDL_FINGERDOWN, 1, 0.25f, 0.25f));
  feed(finger(SDL_FINGERUP, 1, 0.25f, 0.25f));
  EXPECT_TRUE(input.pressed(0, Button::left));
  EXPECT_TRUE(input.held(0, Button::left));
  EXPECT_FALSE(input.released(0, Button::left));
  feed(finger(SDL_FINGERDOWN, 2, 0.75f, 0.75f));
  EXPECT_EQ(touches.device_of(7, 2), 1);
  expect_at(0, 100, 75);

  next_frame();
  EXPECT_TRUE(input.released(0, Button::left));
  EXPECT_FALSE(input.held(0, Button::left));
  feed(finger(SDL_FINGERDOWN, 3, 0.5f, 0.5f));
  EXPECT_EQ(touches.device_of(7, 3), 0);

  next_frame();
  EXPECT_FALSE(input.released(0, Button::left));
  EXPECT_TRUE(input.held(0, Button::left));  // finger 3

  // The same for a quick mouse click.
  Input mouse_input;
  TouchMap mouse_map;
  feed_sdl_event(mouse_input, mouse_button(true, SDL_BUTTON_LEFT, 9, 9), mouse_map, view);
  feed_sdl_event(mouse_input, mouse_button(false, SDL_BUTTON_LEFT, 9, 9), mouse_map, view);
  EXPECT_TRUE(mouse_input.held(0, Button::left));
  mouse_input.begin_frame();
  mouse_map.begin_frame(mouse_input);
  EXPECT_TRUE(mouse_input.released(0, Button::left));
  EXPECT_FALSE(mouse_input.held(0, Button::left));
}

TEST_F(SdlInputTest, KeysAndText) {
  feed(key_event(true, SDLK_ESCAPE));
  EXPECT_TRUE(input.key_pressed(key::escape));
  next_frame();
  feed(key_event(true, SDLK_ESCAPE, true));
  EXPECT_TRUE(input.key_held(key::escape));
  EXPECT_FALSE(input.key_pressed(key::escape));
  feed(key_event(false, SDLK_ESCAPE));
  EXPECT_TRUE(input.key_released(key::escape));
  EXPECT_FALSE(input.key_held(key::escape));

  // A repeat with no press before it (the key was down when the window got focus) is no press.
  next_frame();
  feed(key_event(true, SDLK_PAGEDOWN, true));
  EXPECT_FALSE(input.key_held(key::page_down));

  SDL_Event t{};
  t.type = SDL_TEXTINPUT;
  std::strcpy(t.text.text, "a\xC3\xA9");  // "aé"
  feed(t);
  EXPECT_EQ(input.last_char(), "\xC3\xA9");
}

}  // namespace
}  // namespace vexo
