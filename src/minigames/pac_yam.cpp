#include "minigames/pac_yam.hpp"

#include "core/type_numbers.hpp"
#include "minigames/Pac_PacMan_GrabAction.hpp"
#include "platform/renderer.hpp"
#include "platform/services.hpp"
#include "play/Vexo_Solved_Test.hpp"
#include "runtime/scene.hpp"

namespace vexo {

VEXO_TYPE(pac_yam)

namespace {
constexpr int kHeldCountdown = 5;
constexpr int kSparkColour = 4235519;  // the yam's orange
}  // namespace

void pac_yam::on_step() {
  // The solved check counts down in the timers, before this: whatever it took off is put back in
  // the same frame, so the countdown never shows running while a yam is left.
  if (auto* solved = scene().first<Vexo_Solved_Test>()) solved->my_time = kHeldCountdown;
  if (!scene().first_overlapping(*this, Pac_PacMan_GrabAction::static_type())) return;
  services().renderer().effect({.kind = EffectKind::spark, .size = effect_size::small, .x = x, .y = y, .colour = kSparkColour});
  scene().destroy(*this);
}

}  // namespace vexo
