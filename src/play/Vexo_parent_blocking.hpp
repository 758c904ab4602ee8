#pragma once
// The clickable bodies: everything pointer entities deliver messages to. The base keeps the link
// lines, the attachable spikes and their joints, and leaves a heart copy and a vanishing copy
// behind when it is removed.
#include <string>
#include <string_view>
#include <vector>

#include "core/type_numbers.hpp"
#include "runtime/entity.hpp"
#include "runtime/physics.hpp"

namespace vexo {

// What a pointer entity puts into a body's my_data4user_event_0 before it runs the body's
// handle_pointer_message.
namespace pointer_message {
inline constexpr std::string_view left_released = "mk_left_released";
inline constexpr std::string_view right_released = "mk_right_released";
inline constexpr std::string_view left_down = "mk_left_down";
}  // namespace pointer_message

class Vexo_parent_blocking : public Entity {
  VEXO_ENTITY(Vexo_parent_blocking, Entity)
 public:
  // Call hooks_changed() after changing link2_list from outside.
  std::vector<EntityId> link2_list;
  // Fields that decide which of the optional hooks the body needs (needed_hooks()).
  Tracked<EntityId, Watch::hooks> link2{this, kNoone};
  Tracked<bool, Watch::hooks> my_locked{this, false};
  Tracked<EntityId, Watch::hooks> my_spikes{this, kNoone};
  Tracked<bool, Watch::hooks> my_spikes_on{this, false};
  std::vector<JointId> my_joint_list;
  int my_WRAP_type = type_number::WRAP_platzhalter_obj_parent;
  std::string my_data4user_event_0;
  EntityId my_id4user_event_0 = kNoone;

  void on_create();
  void on_destroy();
  void on_step() override;
  void on_end_draw() override;
  // Extended spikes join what the body touches after the physics step.
  void on_end_step() override;

  // Reads my_data4user_event_0 / my_id4user_event_0, set by the sender just before.
  virtual void handle_pointer_message();

  // Places, scales and turns the attached spikes.
  void update_spikes();
  // Takes link2 into the list, then draws a white line to every linked body that still exists.
  void draw_link_lines();


 protected:
  // Steps while spikes ride it, ends steps while they are out, ends drawing while it has links.
  std::uint32_t needed_hooks() const override;
  // Those of Vexo_parent_blocking's optional hooks that have nothing to do now.
  std::uint32_t idle_hooks() const;

 private:
  void join_by_spikes(EntityId other);
  // Partners already joined by spikes, beside my_joint_list, so a lasting contact joins once.
  std::vector<EntityId> joint_partners_;
  std::vector<EntityId> touching_;  // scratch
};

class Vexo_parent_blocking_lockable : public Vexo_parent_blocking {
  VEXO_ENTITY(Vexo_parent_blocking_lockable, Vexo_parent_blocking)
 public:
  void on_create();
};

// Draws a white line from (x, y) to every entity of `links` that still exists.
void draw_lines_to(const Entity& from, const std::vector<EntityId>& links);

}  // namespace vexo
