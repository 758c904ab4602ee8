#include "ui/TitleFadeIn__click4nextlevel.hpp"

#include "core/type_numbers.hpp"
#include "play/MENU_mainbutton.hpp"
#include "runtime/scene.hpp"

namespace vexo {

constexpr Key<TitleFadeIn__click4nextlevel> kTitleFadeInClick4nextlevelKeys[] = {
    {.member = VEXO_MEMBER(image_alpha_goal)},
    {.member = VEXO_MEMBER(my_fade_delay)},
    {.member = VEXO_MEMBER(titel_already_seen)},
};

VEXO_TYPE(TitleFadeIn__click4nextlevel, kTitleFadeInClick4nextlevelKeys)

void TitleFadeIn__click4nextlevel::on_begin_draw() {
  const double k = my_fade_delay;
  image_alpha = (image_alpha * k + image_alpha_goal) / (k + 1);
  if (image_alpha < 0.5) titel_already_seen = true;
  if (image_alpha > 0.9 && titel_already_seen) scene().goto_next_room();
}

void TitleFadeIn__click4nextlevel::on_left_release() {
  // Clicks only count once the title has shown through.
  if (!titel_already_seen) return;
  // A click on the pause menu over the title is the menu's.
  if (scene().exists<MENU_mainbutton>()) return;
  image_alpha_goal = 1;
  my_fade_delay = 10;
}

}  // namespace vexo
