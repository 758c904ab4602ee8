#pragma once
// The level the frame benchmarks play: N bricks of several colours stacked ten high on solids
// with colour zones, eight pointer entities holding their left button over the piles.
#include <box2d/box2d.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "runtime/box2d_physics.hpp"
#include "platform/colour.hpp"
#include "app/host.hpp"
#include "play/TW_mouseinput_pixel.hpp"
#include "play/Vexo_Brick.hpp"
#include "play/Vexo_Solid_square.hpp"
#include "base/direction.hpp"
#include "runtime/room_def.hpp"
#include "world_clone.hpp"

namespace vexo::bench {

constexpr int kStackHeight = 10;
constexpr int kColumnsPerSolid = 4;
constexpr int kColumnsPerShelf = 160;
constexpr double kShelfGap = 400;
constexpr double kColumnGap = 80;
constexpr int kColours[] = {255, 65280, 16711680, 16776960};
constexpr int kSettleFrames = 240;
// Settling goes on past kSettleFrames until no body is awake, up to this many frames.
constexpr int kMaxSettleFrames = 3000;

inline const b2World& world_of(Host& host) { return static_cast<Box2dPhysics&>(*host.physics).world(); }

// Steps until no body is awake (and at least `least` frames), at most kMaxSettleFrames.
template <class Step>
void settle(const b2World& world, int least, Step&& step) {
  for (int f = 0; f < kMaxSettleFrames && (f < least || awake_bodies(world) > 0); ++f) step();
}

struct Level {
  Host host;
  void step(int frames = 1) { host.frames(frames); }
};

inline std::unique_ptr<Level> make_level(int n) {
  auto level = std::make_unique<Level>();
  Host& g = level->host;
  g.physics = std::make_unique<Box2dPhysics>(2 * n + 1000);  // past the game's body limit
  g.sprites.add({"spr_Vexo_Brick", 300, 64, 32, 32, 16, 1});
  g.sprites.add({"spr_Vexo_Solid_square", 301, 64, 64, 32, 32, 1});
  g.sprites.add({"spr_TW_mouseinput_pixel", 302, 32, 32, 3, 3, 1});
  // Shelves of piles, kColumnsPerShelf piles each, one above the other (rooms are at most 16384
  // pixels on a side).
  const int columns = (n + kStackHeight - 1) / kStackHeight;
  const int shelves = (columns + kColumnsPerShelf - 1) / kColumnsPerShelf;
  const int width = static_cast<int>(std::min(columns, kColumnsPerShelf) * kColumnGap + 200);
  const int height = static_cast<int>(shelves * kShelfGap + 200);
  std::string room = "room L_Bench\nsize " + std::to_string(width) + " " + std::to_string(height) +
                     "\nentity Vexo_Solved_Test 10 10\n";
  for (int dev = 0; dev < 8; ++dev)
    room += "entity TW_mouseinput_pixel 0 0 dev=" + std::to_string(dev) + " persistent=1\n";
  std::vector<std::string> errors;
  g.rooms.push_back(parse_room(room, "bench.room", errors));
  Scene& s = g.start();
  auto pile_x = [](int c) { return 100 + (c % kColumnsPerShelf) * kColumnGap; };
  auto floor_y = [](int c) { return kShelfGap * (1 + c / kColumnsPerShelf); };
  for (int c0 = 0, k = 0; c0 < columns; c0 += kColumnsPerSolid, ++k) {
    const double w = kColumnsPerSolid * kColumnGap;
    s.create<Vexo_Solid_square>(pile_x(c0) + w / 2 - kColumnGap / 2, floor_y(c0), [&](Vexo_Solid_square& e) {
      e.image_xscale = w / 64;
      e.image_yscale = 0.5;
      e.image_blend = kColours[k % 4];
    });
  }
  int made = 0;
  for (int c = 0; c < columns; ++c)
    for (int r = 0; r < kStackHeight && made < n; ++r, ++made) {
      const int colour = (r == 0) ? kColours[(c / kColumnsPerSolid) % 4] : kWhite;
      s.create<Vexo_Brick>(pile_x(c), floor_y(c) - 32 - r * 32.0, [&](Vexo_Brick& b) { b.image_blend = colour; });
    }
  // Eight pointers holding over the piles.
  for (int dev = 0; dev < 8; ++dev) {
    const int c = (dev * columns) / 8;
    g.input.move(dev, pile_x(c), floor_y(c) - 100);
    g.input.button(dev, Button::left, true);
  }
  settle(world_of(g), kSettleFrames, [&] { level->step(); });
  return level;
}

// The bodies rebuilt from what is drawn: full-size boxes (the adapter insets its boxes by Box2D's
// skin) at the poses the game's bodies have now, settled again.
inline std::unique_ptr<b2World> redrawn_world(Scene& s) {
  using U = PhysicsUnits;
  auto world = std::make_unique<b2World>(b2Vec2(0, 10));
  auto add = [&](Entity& e, double density, double friction) {
    b2BodyDef def;
    def.type = density > 0 ? b2_dynamicBody : b2_staticBody;
    def.position.Set(static_cast<float>(e.x / U::pixels_per_metre), static_cast<float>(e.y / U::pixels_per_metre));
    def.angle = static_cast<float>(degrees_to_radians(-e.image_angle));
    def.linearDamping = 0.1f;
    def.angularDamping = 0.1f;
    b2Body* body = world->CreateBody(&def);
    b2PolygonShape box;
    box.SetAsBox(static_cast<float>(e.display_width() / 2 / U::pixels_per_metre),
                 static_cast<float>(e.display_height() / 2 / U::pixels_per_metre));
    b2FixtureDef fd;
    fd.shape = &box;
    fd.density = static_cast<float>(density);
    fd.friction = static_cast<float>(friction);
    fd.restitution = 0.1f;
    body->CreateFixture(&fd);
  };
  s.for_each<Vexo_Solid_square>([&](Vexo_Solid_square& e) { add(e, 0, 0.2); });
  s.for_each<Vexo_Brick>([&](Vexo_Brick& e) { add(e, 0.5, 0.2); });
  const float dt = static_cast<float>(1 / U::frames_per_second);
  settle(*world, kSettleFrames, [&] { world->Step(dt, U::velocity_iterations, U::position_iterations); });
  return world;
}

}  // namespace vexo::bench
