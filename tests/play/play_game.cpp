/*
 * Sets up a play test in two stages. Construction puts a sound recorder into the host and
 * registers the sprites under consecutive numbers; a test then hands over its entity lines, which
 * are wrapped in room text and added as a room. The constructor adds no room, so a test has to
 * supply one itself.
 */
#include "play/play_game.hpp"

#include <memory>

namespace vexo::test {

PlayGame::PlayGame() {
  auto audio = std::make_unique<RecordingAudio>();
  // Taken before the move, which leaves the local pointer null. The host owns the recorder from
  // then on, so audio() is valid only while the host keeps it.
  audio_ = audio.get();
  host.audio = std::move(audio);
  // One counter runs through both tables and the two single calls: the first table takes 300 to
  // 325, the pointer sprite 326. Inserting a row shifts every later number.
  int n = 300;
  // The first row spells out std::tuple so that the list's element type can be deduced; the bare
  // braces after it convert to that type.
  for (auto [name, w, h] : {std::tuple{"spr_Vexo_Brick", 64, 32}, {"spr_Vexo_IceBrick", 64, 32},
                            {"spr_Vexo_MetalBrick", 64, 32}, {"spr_Vexo_MetalRing", 32, 32},
                            {"spr_Vexo_rollingBrick", 32, 32}, {"spr_Vexo_Bubble", 32, 32},
                            {"spr_Vexo_GrabAction", 32, 32}, {"spr_Vexo_Solid_square", 64, 64},
                            {"spr_Vexo_Solid_round", 64, 64}, {"spr_o_herz", 32, 32}, {"spr_o_spikes", 64, 64},
                            {"spr_Vexo_Area_noclick_possable", 64, 64}, {"spr_locked", 24, 24},
                            {"spr_boss_cannonball", 12, 12}, {"spr_Vexo_Solved_Test", 64, 64},
                            {"spr_button_nextlevel", 96, 96}, {"spr_vexo_tiles_emptyparent", 32, 32},
                            {"spr_B_next_room", 48, 48}, {"spr_B_previous_room", 48, 48},
                            {"spr_button_Level_Restart", 48, 48}, {"spr_o_button_Home", 48, 48},
                            {"spr_o_button_LevelChoose", 48, 48}, {"spr_MENU_mainbutton", 280, 112},
                            {"spr_MENU_call_menu", 48, 48}, {"spr_o_restart_game", 48, 48},
                            {"spr_MENU_setting", 280, 44}})
    add_sprite(name, n++, w, h, w / 2.0, h / 2.0);
  // Outside the tables because its origin is (3, 3), not the centre (16, 16) they would give it.
  add_sprite("spr_TW_mouseinput_pixel", n++, 32, 32, 3, 3);
  add_sprite("spr_colour_cue", n++, 16, 16, 8, 8, 7);
  for (auto [name, w, h] : {std::tuple{"spr_Vexo_Gravity", 48, 48}, {"spr_o_lock", 32, 32}, {"spr_o_lock_key", 32, 32},
                            {"spr_Vexo_spikes", 64, 16}, {"spr_Vexo_Emitter_Air", 64, 64},
                            {"spr_Vexo_AirParticle", 16, 16}, {"spr_o_TP", 64, 64}, {"spr_Vexo_Blackhole", 96, 96},
                            {"spr_M3_ice_container", 48, 48}, {"spr_M3_contained_token", 32, 32},
                            {"spr_Vexo_Needle", 64, 16}, {"spr_Vexo_screw_tool", 32, 32}, {"spr_Vexo_screw_fix", 16, 16},
                            {"spr_Vexo_gears", 64, 64}, {"spr_Vexo_create_brick", 64, 64},
                            {"spr_Vexo_link_joint", 64, 12}, {"spr_o_mover_o", 48, 48},
                            {"spr_o_mover_connector", 64, 12}, {"spr_o_touch_controller", 128, 128},
                            {"spr_o_touch_controller_pad", 128, 128}, {"spr_o_touch_buttons_AB", 160, 80}})
    add_sprite(name, n++, w, h, w / 2.0, h / 2.0);
}

void PlayGame::add_level(std::string_view entities, double gravity_y) {
  // std::to_string writes six decimals, so the default gravity reads "0 10.000000".
  std::string text = "room L_Test\nsize 800 600\ngravity 0 " + std::to_string(gravity_y) + "\n";
  text += "entity TW_mouseinput_pixel 0 0 dev=0 persistent=1\n";
  text += "entity TW_mouseinput_pixel 0 0 dev=3 persistent=1\n";
  text += "entity Vexo_Solved_Test 16 16\n";
  // Appended as given, so the caller supplies the line breaks between entities.
  text += entities;
  add_room(text, "L_Test.room");
}

}  // namespace vexo::test
