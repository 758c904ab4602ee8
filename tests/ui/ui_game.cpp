/*
 * Registers the prop type, equips each UiGame with a recording renderer and its images, and adds
 * the room with the entities before the empty one the tests move on to.
 */
#include "ui/ui_game.hpp"

#include <memory>

namespace vexo::test {

VEXO_DEFINE_TYPE(ui_prop, 991300, "ui_prop", "spr_old")

UiGame::UiGame() {
  auto r = std::make_unique<RecordingRenderer>();
  // The host owns the renderer; this pointer is taken before the move empties r.
  drawn_ = r.get();
  host.renderer = std::move(r);
  add_sprite("spr_first", 0, 16, 16);
  add_sprite("spr_white_64", kWhite64, 64, 64);
  add_sprite("spr_o_Title_bubble", kBubble, 64, 64, 32, 32);
  add_sprite("spr_morvik_fx", kFx, 64, 64, 32, 32);
  add_sprite("spr_o_transition_into_image", kCrossFade, 64, 64, 32, 32);
  add_sprite("spr_old", kOld, 64, 64);
  add_sprite("spr_new", kNew, 64, 64);
}

void UiGame::add_rooms(std::string_view entities) {
  add_room("room R_Test\nsize 800 600\n" + std::string(entities), "R_Test.room");
  add_room("room R_Next\nsize 800 600\n", "R_Next.room");
}

}  // namespace vexo::test
