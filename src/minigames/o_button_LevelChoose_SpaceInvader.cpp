/*
 * Tints the button with the next hue before it draws, from a counter that starts at 0.
 */
#include "minigames/o_button_LevelChoose_SpaceInvader.hpp"

#include "core/type_numbers.hpp"
#include "platform/colour.hpp"

namespace vexo {

constexpr Key<o_button_LevelChoose_SpaceInvader> kOButtonLevelChooseSpaceInvaderKeys[] = {
    {.member = VEXO_MEMBER(my_col_no)},
};

VEXO_TYPE(o_button_LevelChoose_SpaceInvader, kOButtonLevelChooseSpaceInvaderKeys)

void o_button_LevelChoose_SpaceInvader::on_create() { my_col_no = 0; }

void o_button_LevelChoose_SpaceInvader::on_begin_draw() {
  // The remainder wraps 254 to 0, keeping the counter within its range.
  my_col_no = (my_col_no + 1) % 255;
  image_blend = hue_colour(my_col_no, 255, 255);
}

}  // namespace vexo
