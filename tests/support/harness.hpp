#pragma once
// The headless harness: a game with the null renderer (or a recording one), the frame clock, a
// seeded random generator, scripted input and in-memory doubles. Tests step whole frames and
// look at entities, globals, log lines and drawn calls.
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "app/host.hpp"

namespace vexo::test {

// A path for a scratch file of this test process: ctest runs tests in parallel processes, which
// must not write over each other's files.
std::string scratch_path(std::string_view name);

// The names of the game's rooms that `keep` takes, in game order.
std::vector<std::string> game_rooms(bool (*keep)(const RoomDef& room));
// The rooms of the game's room order that are levels (those with a level name), in that order.
std::vector<std::string> level_rooms();

// Readies a host to play the game from its start into `room` (the start-up room's work first),
// with the game's assets, random seed 1 (or the script's seed line) and the script's events if
// given; start() plays.
void ready_to_play(Host& host, const std::string& room, const std::string* script = nullptr);

class TestGame {
 public:
  TestGame();

  // Images known to the catalogue (name, number, width, height, origin).
  void add_sprite(std::string name, int number, int width, int height, double xorigin = 0, double yorigin = 0,
                  int frames = 1);
  // Adds a room from room-file text; problems fail the test.
  void add_room(std::string_view text, std::string file = "test.room");
  // Uses the game's own rooms and art manifest from the assets directory.
  void use_game_assets();

  Scene& start();
  void step(int frames = 1);
  Scene& scene() { return host.scene(); }

  // The first existing entity of the type; throws when there is none.
  template <class T>
  T& first() {
    T* e = scene().template first<T>();
    if (!e) throw std::runtime_error("no entity of the type");
    return *e;
  }
  // Every existing entity of the type, in creation order.
  template <class T>
  std::vector<T*> all() {
    std::vector<T*> out;
    scene().template for_each<T>([&](T& e) { out.push_back(&e); });
    return out;
  }

  // Pointer and key helpers acting on the next frame (device 0 is the mouse).
  void move(double x, double y, int dev = 0);
  void press(double x, double y, Button b = Button::left, int dev = 0);
  void release(double x, double y, Button b = Button::left, int dev = 0);
  void click(double x, double y, Button b = Button::left, int dev = 0);  // press, a frame, release
  void key_press(int key);
  void key_release(int key);
  // A typed character (UTF-8), as the keyboard's text input delivers it.
  void type_text(std::string utf8);

  Host host;

 private:
  struct Pending {
    enum Kind { move, press, release, key_press, key_release, text } kind;
    int dev;
    Button button;
    double x, y;
    int key;
    std::string chars = {};
  };
  std::vector<Pending> pending_;
};

}  // namespace vexo::test
