#include "editor/WRAP_user_is_allowed_2_edit.hpp"

#include "core/type_numbers.hpp"
#include "runtime/scene.hpp"

namespace vexo {

VEXO_RECORD_TYPE(WRAP_user_is_allowed_2_edit)

void WRAP_user_is_allowed_2_edit::on_create() {
  list_edit_variables.clear();
  list_edit_variables_type.clear();
  add_edit_variable("x", "real");
  add_edit_variable("y", "real");
  take_catalogue_row(type_number::WRAP_user_is_allowed_2_edit);
}

void WRAP_user_is_allowed_2_edit::on_end_step() {
  Scene& s = scene();
  s.for_each<WRAP_platzhalter_obj_parent>([](WRAP_platzhalter_obj_parent& p) { p.my_flag_editable = true; });
  if (s.count<WRAP_user_is_allowed_2_edit>() > 1) s.destroy(*this);
  WRAP_platzhalter_obj_parent::on_end_step();  // its size rule keeps both scales at 1
}

}  // namespace vexo
