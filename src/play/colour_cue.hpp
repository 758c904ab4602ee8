#pragma once
// A second cue beside colour: coloured bricks and solids carry a symbol per colour family, so
// players who cannot tell two colours apart can still match them.
namespace vexo {

class Renderer;
class Entity;

// The symbol frame of a colour's family: 0 red, 1 yellow, 2 green, 3 cyan, 4 blue, 5 magenta,
// 6 greys and black; -1 for white, which needs no cue.
int colour_cue_frame(int colour);
// Draws the symbol of `colour` at the entity's position, when the image exists.
void draw_colour_cue(const Entity& e, int cue_sprite, int colour);

}  // namespace vexo
