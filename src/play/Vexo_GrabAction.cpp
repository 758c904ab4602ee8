#include "play/Vexo_GrabAction.hpp"

#include "core/type_numbers.hpp"
#include "platform/scene.hpp"
#include "platform/services.hpp"
#include "play/pause.hpp"

namespace vexo {

VEXO_DEFINE_TYPE(Vexo_GrabAction, type_number::Vexo_GrabAction, "Vexo_GrabAction", "spr_Vexo_GrabAction")

namespace {
constexpr FixtureRules kGrabRules{.rounded_edge_box = false, .circle_equal_scales = false};
}

void Vexo_GrabAction::on_create() {
  my_WRAP_type = 127;
  my_bricktype = "grab";
  set_material("circle", 1, 0.2);
  rebuild_fixture();
}

void Vexo_GrabAction::rebuild_fixture() { rebuild_body_fixture(*this, *this, kGrabRules); }

void Vexo_GrabAction::handle_pointer_message() {
  if (physics_pause_flag(scene())) return;
  const std::string kept = my_data4user_event_0;
  if (my_data4user_event_0 != "mk_right_released") my_data4user_event_0.clear();
  Vexo_parent_blocking_lockable::handle_pointer_message();
  my_data4user_event_0 = kept;
}

void Vexo_GrabAction::fields(FieldList<Vexo_GrabAction>& f) {
  f.add("my_bricktype", &Vexo_GrabAction::my_bricktype);
  add_fixture_fields(f);
}

}  // namespace vexo
