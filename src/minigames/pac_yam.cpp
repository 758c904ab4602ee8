#include "minigames/pac_yam.hpp"

#include "core/type_numbers.hpp"
#include "minigames/Pac_PacMan_GrabAction.hpp"
#include "platform/random.hpp"
#include "platform/renderer.hpp"
#include "platform/services.hpp"
#include "play/Vexo_Solved_Test.hpp"
#include "runtime/scene.hpp"

namespace vexo {

VEXO_DEFINE_TYPE(pac_yam, type_number::pac_yam, "pac_yam", "spr_pac_yam")

namespace {
constexpr int kMaxJitter = 5;  // frames
constexpr int kHeldCountdown = 5;
constexpr int kSparkColour = 4235519;  // the yam's orange
}  // namespace

void pac_yam::on_create() { set_timer(kHoldTimer, scene().room_speed()); }

void pac_yam::on_timer(int timer) {
  if (timer != kHoldTimer) return;
  const int jitter = static_cast<int>(services().random().below_int(kMaxJitter + 1));
  set_timer(kHoldTimer, scene().room_speed() + jitter);
  if (auto* solved = scene().first<Vexo_Solved_Test>()) solved->my_time = kHeldCountdown;
}

void pac_yam::on_step() {
  if (!scene().first_overlapping(*this, Pac_PacMan_GrabAction::static_type())) return;
  services().renderer().effect({.kind = EffectKind::spark, .size = effect_size::small, .x = x, .y = y, .colour = kSparkColour});
  scene().destroy(*this);
}

}  // namespace vexo
