/*
 * Ties a token to the container under it by storing each one's id in the other, after which the
 * container sets the token's position, angle and scale every step.
 */
#include "play/M3_ice_container.hpp"

#include "core/type_numbers.hpp"
#include "runtime/scene.hpp"

namespace vexo {

VEXO_TYPE(M3_ice_container)
VEXO_TYPE(M3_contained_token)

void M3_ice_container::on_step() {
  Entity* token = scene().find(my_o);
  if (!token) return;
  token->x = static_cast<double>(x);
  token->y = static_cast<double>(y);
  token->image_angle = static_cast<double>(image_angle);
  token->image_xscale = kTokenScale * image_xscale;
  token->image_yscale = kTokenScale * image_yscale;
  if (token->depth <= depth) token->depth = depth + 1;  // seen through the ice
}

void M3_contained_token::on_create() {
  my_owner = kNoone;
  set_timer(kSettleTimer, 1);
}

void M3_contained_token::on_timer(int timer) {
  if (timer != kSettleTimer) return;
  auto* container = scene().first_at<M3_ice_container>(x, y);
  if (!container) return;  // stays free
  // Tests existence, not just a stored id, so a container whose token is gone can take another.
  if (scene().exists(container->my_o)) {
    scene().destroy(*this);
    return;
  }
  container->my_o = id();
  my_owner = container->id();
}

}  // namespace vexo
