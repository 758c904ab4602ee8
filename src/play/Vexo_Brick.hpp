#pragma once
// The brick family: white bricks are clicked away, coloured ones must rest in a zone of their
// colour. Ice and metal bricks (and the metal rings, Vexo_MetalRing.hpp) only answer a right
// release; circular bricks and bubbles are clicked like bricks, and bubbles rise. Each kind's
// material, kind name and placeholder type are one row of the kinds table in Vexo_Brick.cpp,
// applied by the brick's creation hook.
#include <string>

#include "platform/colour.hpp"
#include "play/Vexo_parent_blocking.hpp"
#include "play/fixture.hpp"
#include "runtime/scene.hpp"

namespace vexo {

class Vexo_Brick : public Vexo_parent_blocking_lockable, public FixtureFields {
  VEXO_ENTITY(Vexo_Brick, Vexo_parent_blocking_lockable)
 public:
  static constexpr int kFullOk = 5;

  // With the body's, these decide which optional hooks the brick needs (needed_hooks()).
  Tracked<int, Watch::hooks> my_color{this, kWhite};
  Tracked<int, Watch::hooks> my_ok{this, 0};
  Tracked<bool, Watch::hooks> my_failed{this, false};
  std::string my_bricktype = "normalbrick";

  void on_create();
  void on_timer(int timer) override;
  void on_step() override;
  void on_outside_room() override;
  void on_begin_draw() override;
  void on_end_draw() override;
  void handle_pointer_message() override;

  void rebuild_fixture() override;
  bool white() const;
  // A click on it while locked was refused this many frames ago at most: it flashes meanwhile.
  static constexpr int kRefusalFrames = 20;
  static constexpr int kRefusalRed = 0x3030FF;
  int refusal_frames_left() const;
  // In order: counts for the solved check.
  bool in_order() const { return my_ok >= 1; }


 protected:
  // Steps while its counter refills or spikes ride it, begins drawing once it failed, ends
  // drawing while it has markers or lines to draw.
  std::uint32_t needed_hooks() const override;
  // Drops every message but a right release, then runs the brick operation.
  void handle_right_release_only();

 private:
  void colour_read();
  void decay_tick();
  void draw_markers();
  int locked_sprite_ = -1, not_ok_sprite_ = -1, cue_sprite_ = -1;
  std::int64_t refused_until_ = -1;  // the frame its refusal flash ends
  Scene::NearCache near_zones_;  // a refilling brick asks every frame
};

class Vexo_IceBrick : public Vexo_Brick {
  VEXO_ENTITY(Vexo_IceBrick, Vexo_Brick)
 public:
  void handle_pointer_message() override;
};

class Vexo_MetalBrick : public Vexo_Brick {
  VEXO_ENTITY(Vexo_MetalBrick, Vexo_Brick)
 public:
  void handle_pointer_message() override;
};

class Vexo_rollingBrick : public Vexo_Brick {
  VEXO_ENTITY(Vexo_rollingBrick, Vexo_Brick)
};

class Vexo_Bubble : public Vexo_Brick {
  VEXO_ENTITY(Vexo_Bubble, Vexo_Brick)
 public:
  void on_destroy();
  void on_begin_step() override;
  // The upward lift of a bubble of this scale, in force units.
  double lift() const;
};

// A coloured brick has fallen out of the room with no heart to bring it back: the room can no
// longer be solved without a restart.
bool level_lost(Scene& scene);

}  // namespace vexo
