#include "play/Vexo_spikes.hpp"

#include "core/type_numbers.hpp"
#include "platform/random.hpp"
#include "platform/renderer.hpp"
#include "platform/services.hpp"
#include "play/Vexo_Brick.hpp"
#include "play/area_point.hpp"
#include "runtime/scene.hpp"

namespace vexo {

VEXO_TYPE(Vexo_spikes)

void Vexo_spikes::on_end_draw() {
  Random& r = services().random();
  if (r.below(100) < 5) {
    const Point p = random_point_in_area(*this, r);
    services().renderer().effect(
        {.kind = EffectKind::spark, .size = effect_size::large, .x = p.x, .y = p.y, .colour = kSparkColour});
  }
  // One a frame: a pile on the strip goes brick by brick.
  if (Entity* brick = scene().first_overlapping(*this, Vexo_Brick::static_type())) scene().destroy(*brick);
}

}  // namespace vexo
