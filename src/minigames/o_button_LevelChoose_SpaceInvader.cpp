#include "minigames/o_button_LevelChoose_SpaceInvader.hpp"

#include "core/type_numbers.hpp"
#include "platform/colour.hpp"

namespace vexo {

VEXO_TYPE(o_button_LevelChoose_SpaceInvader)

void o_button_LevelChoose_SpaceInvader::on_create() { my_col_no = 0; }

void o_button_LevelChoose_SpaceInvader::on_begin_draw() {
  my_col_no = (my_col_no + 1) % 255;
  image_blend = hue_colour(my_col_no, 255, 255);
}

void o_button_LevelChoose_SpaceInvader::fields(FieldList<o_button_LevelChoose_SpaceInvader>& f) {
  f.add("my_col_no", &o_button_LevelChoose_SpaceInvader::my_col_no);
}

}  // namespace vexo
