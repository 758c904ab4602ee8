#include "editor/WRAP_user_is_allowed_2_edit.hpp"

#include "core/type_numbers.hpp"
#include "runtime/scene.hpp"

namespace vexo {

// Its record carries its position only.
constexpr Key<WRAP_user_is_allowed_2_edit> kAllowedKeys[] = {
    {.key = "x", .tag = "real", .anew = true},
    {.key = "y", .tag = "real"},
};

VEXO_RECORD_TYPE(WRAP_user_is_allowed_2_edit, kAllowedKeys)

void WRAP_user_is_allowed_2_edit::on_end_step() {
  Scene& s = scene();
  s.for_each<WRAP_platzhalter_obj_parent>([](WRAP_platzhalter_obj_parent& p) { p.my_flag_editable = true; });
  if (s.count<WRAP_user_is_allowed_2_edit>() > 1) s.destroy(*this);
  WRAP_platzhalter_obj_parent::on_end_step();  // its size rule keeps both scales at 1
}

}  // namespace vexo
