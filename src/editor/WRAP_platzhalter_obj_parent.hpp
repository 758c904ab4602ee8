#pragma once
// The placeholder base: in the editor a level is made of placeholders, one per body or other live
// entity. A placeholder shows its image, caption and id, is dragged (with the grid snap), dropped
// on the trash can and given a tool by a right click; when play starts it spawns its live entity
// one frame later, copies its looks onto it and deactivates itself.
#include <string>
#include <vector>

#include "core/WRAP_parent.hpp"
#include "platform/colour.hpp"

namespace vexo {

// What a placeholder type does to its own scales at the end of each step.
enum class SizeRule {
  none,
  square,  // the vertical scale follows the horizontal one
  one,     // both scales stay 1
};

// The forms of the spawn step. The base runs the first three; the hint, background and link
// placeholders replace the step with their own.
enum class SpawnForm {
  base,   // live entity kept, fixture rebuilt to the copied size, physics rotation set, spark
  bare,   // live entity not kept (nothing can link to it), no fixture work, no spark
  field,  // live entity (if any) kept, no fixture work, spark
  hint,   // as field, and the caption, show flags and font size go along
  background,  // no live entity: spark, the background applied
  link,   // no live entity: the join a second later
};

struct CatalogueRow;

// Destroys each entity of the list that still exists when its turn comes. The placeholders among
// them clear the link ends pointing at them in one pass over the links once all are gone, rather
// than in a pass each: clearing a level costs its size, not its size times its links.
void destroy_entities(Scene& scene, const std::vector<EntityId>& ids);

class WRAP_platzhalter_obj_parent;
// How far off a piece's image a drop still reaches it, in pixels.
inline constexpr double kDropReach = 4;
// The piece in front among those under the point or within kDropReach of it; nothing on empty
// space, so a tool dropped beside the pieces changes none of them.
WRAP_platzhalter_obj_parent* placeholder_at_drop(Scene& scene, double x, double y);

class WRAP_platzhalter_obj_parent : public WRAP_parent {
  VEXO_ENTITY(WRAP_platzhalter_obj_parent, WRAP_parent)
 public:
  static constexpr int kSpawnTimer = 0;
  static constexpr int kAllocateIdTimer = 1;
  static constexpr double kToolDepthOffset = 10;
  // The lowest placeholder id: a link end of "0" is no end.
  static constexpr int kFirstId = 1;

  std::string my_text;
  int my_color = kWhite;
  int my_id = kFirstId;
  int my_follow_mouse = 0;  // 0 idle, 1 pressed, 2 dragging
  int my_follow_device = 0;  // the pointer that pressed it: the mouse or a finger
  EntityId my_obj_while_running = kNoone;
  int WRAP_instead_of_Vexo_type = -4;
  bool my_flag_linkable = true;
  bool my_flag_editable = false;

  void on_create();
  void on_destroy();
  void on_record_timer(int timer) override;
  void on_left_press() override;
  void on_left_release() override;
  void on_mouse_leave() override;
  void on_right_release() override;
  void on_end_step() override;
  void on_draw() override;
  void on_end_draw() override;
  void on_outside_room() override;

  // Timer 0, one frame after the play start.
  virtual void spawn_live_body();
  // Timer 1, one frame after creation: the smallest id not below the current one that no other
  // active placeholder holds.
  void allocate_id();

  // The drag: follows the pointer under the grid snap while dragging; stops when no pointer
  // button is held.
  void drag_step();
  // Caption and id, as the base draws them.
  void draw_caption_and_id();
  // A coloured solid's glow as play will show it, behind the placeholder: it tells a solid from a
  // brick of the same colour, and shows how far the zone reaches.
  void draw_zone_preview();
  // A large spark at its position in its blend colour.
  void spark();
  SizeRule size_rule() const { return size_rule_; }
  SpawnForm spawn_form() const { return spawn_form_; }


 protected:
  // The live entity of the type at its position and depth, with its scales, rotation, blend
  // colour and alpha.
  Entity& create_live_entity(const TypeInfo& type);
  // The base's right-release step: the angle and size tools take turns.
  void cycle_tools();

 private:
  SizeRule size_rule_ = SizeRule::none;
  SpawnForm spawn_form_ = SpawnForm::base;
};

}  // namespace vexo
