#pragma once
// Switches drawing between multiplying blending (each drawn pixel becomes source × destination,
// alpha included, so a white source only scales the destination's alpha) and normal alpha
// blending.
namespace vexo {

class Renderer;

void script_onlyalpha(Renderer& renderer, bool flag);

}  // namespace vexo
