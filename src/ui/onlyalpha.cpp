/*
 * Maps a flag to the renderer's blend mode: true multiplies, false is normal.
 */
#include "ui/onlyalpha.hpp"

#include "platform/renderer.hpp"

namespace vexo {

void script_onlyalpha(Renderer& renderer, bool flag) {
  renderer.set_blend_mode(flag ? BlendMode::multiply : BlendMode::normal);
}

}  // namespace vexo
