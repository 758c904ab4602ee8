#pragma once
// Every entity type of the game, one row each: its class, its number, its name on disk (level
// text, room files, --dump), its default image ("" for none) and, for a placeholder, the live
// type it spawns ("none" for a placeholder that spawns nothing). The type numbers, the types'
// definitions (VEXO_TYPE), the placeholder catalogue's pairing and the live types' my_WRAP_type
// all come from here, so they cannot disagree.
//
// The game's records give numbers to the record types and to the live types placeholders spawn
// (and name in my_WRAP_type); those are used as given. Every other type takes one from the 1000s.
// Numbers and names are checked unique when the type registry is built.
//
//   TYPE(Class, number, "on-disk name", "image")
//   PLACEHOLDER(Class, number, "on-disk name", "image", live type's class or none)
//
// Types that exist only in tests are defined with VEXO_DEFINE_TYPE and numbers of their own.
#include <cstddef>
#include <vector>

#include "runtime/types.hpp"

// clang-format off
#define VEXO_TYPE_TABLE(TYPE, PLACEHOLDER) \
  /* ---- given: record types */ \
  TYPE(WRAP_Test_StartStop, 73, "WRAP_Test_StartStop", "spr_WRAP_Test_StartStop") \
  TYPE(WRAP_ShowHideTools, 74, "WRAP_ShowHideTools", "spr_WRAP_ShowHideTools") \
  TYPE(WRAP_UseGrid, 75, "WRAP_UseGrid", "spr_WRAP_UseGrid") \
  TYPE(S2TXT_Text2obj, 87, "S2TXT_Text2obj", "spr_S2TXT_tool") \
  TYPE(S2TXT_obj2Text, 88, "S2TXT_obj2Text", "spr_S2TXT_tool") \
  TYPE(S2TXT_MultipleSelect_Delete, 89, "S2TXT_MultipleSelect_Delete", "spr_S2TXT_tool") \
  TYPE(S2TXT_Clipboard_paste, 90, "S2TXT_Clipboard_paste", "spr_S2TXT_tool") \
  TYPE(S2TXT_Clipboard_copy, 91, "S2TXT_Clipboard_copy", "spr_S2TXT_tool") \
  TYPE(root_parent, 93, "root_parent", "") \
  TYPE(TE_Text_input_field, 95, "TE_Text_input_field", "spr_TE_Text_input_field") \
  TYPE(WRAP_platzhalter_obj_parent, 103, "WRAP_platzhalter_obj_parent", "") \
  TYPE(WRAP_platzhalter_tool_angle, 105, "WRAP_platzhalter_tool_angle", "spr_WRAP_platzhalter_tool_angle") \
  TYPE(WRAP_platzhalter_tool_size, 108, "WRAP_platzhalter_tool_size", "spr_WRAP_platzhalter_tool_size") \
  TYPE(WRAP_platzhalter_tool_link, 107, "WRAP_platzhalter_tool_link", "spr_WRAP_platzhalter_tool_link") \
  TYPE(WRAP_platzhalter_tool_BGxy, 110, "WRAP_platzhalter_tool_BGxy", "spr_WRAP_platzhalter_tool_BGxy") \
  TYPE(WRAP_platzhalter_tool_size_bg, 109, "WRAP_platzhalter_tool_size_bg", "spr_WRAP_platzhalter_tool_size_bg") \
  TYPE(WRAP_platzhalter_tool_BG_number, 106, "WRAP_platzhalter_tool_BG_number", "spr_WRAP_platzhalter_tool_BG_number") \
  PLACEHOLDER(WRAP_Vexo_Brick, 111, "WRAP_Vexo_Brick", "spr_WRAP_Vexo_Brick", Vexo_Brick) \
  PLACEHOLDER(WRAP_Vexo_Solid_square, 112, "WRAP_Vexo_Solid_square", "spr_WRAP_Vexo_Solid_square", Vexo_Solid_square) \
  PLACEHOLDER(WRAP_Vexo_Solid_round, 113, "WRAP_Vexo_Solid_round", "spr_WRAP_Vexo_Solid_round", Vexo_Solid_round) \
  PLACEHOLDER(WRAP_Vexo_MetalBrick, 114, "WRAP_Vexo_MetalBrick", "spr_WRAP_Vexo_MetalBrick", Vexo_MetalBrick) \
  PLACEHOLDER(WRAP_Vexo_IceBrick, 115, "WRAP_Vexo_IceBrick", "spr_WRAP_Vexo_IceBrick", Vexo_IceBrick) \
  PLACEHOLDER(WRAP_Vexo_create_brick, 116, "WRAP_Vexo_create_brick", "spr_WRAP_Vexo_create_brick", Vexo_create_brick) \
  PLACEHOLDER(WRAP_Vexo_Needle, 117, "WRAP_Vexo_Needle", "spr_WRAP_Vexo_Needle", Vexo_Needle) \
  PLACEHOLDER(WRAP_Vexo_screw_tool, 118, "WRAP_Vexo_screw_tool", "spr_WRAP_Vexo_screw_tool", Vexo_screw_tool) \
  PLACEHOLDER(WRAP_Vexo_MetalRing, 119, "WRAP_Vexo_MetalRing", "spr_WRAP_Vexo_MetalRing", Vexo_MetalRing) \
  PLACEHOLDER(WRAP_Vexo_screw_fix, 120, "WRAP_Vexo_screw_fix", "spr_WRAP_Vexo_screw_fix", Vexo_screw_fix) \
  PLACEHOLDER(WRAP_Vexo_gears, 121, "WRAP_Vexo_gears", "spr_WRAP_Vexo_gears", Vexo_gears) \
  PLACEHOLDER(WRAP_Vexo_Hint, 123, "WRAP_Vexo_Hint", "spr_WRAP_Vexo_Hint", Vexo_Hint) \
  PLACEHOLDER(WRAP_Vexo_Text, 124, "WRAP_Vexo_Text", "spr_WRAP_Vexo_Text", Vexo_Text) \
  PLACEHOLDER(WRAP_Vexo_GrabAction, 127, "WRAP_Vexo_GrabAction", "spr_WRAP_Vexo_GrabAction", Vexo_GrabAction) \
  PLACEHOLDER(WRAP_Vexo_rollingBrick, 128, "WRAP_Vexo_rollingBrick", "spr_WRAP_Vexo_rollingBrick", Vexo_rollingBrick) \
  PLACEHOLDER(WRAP_Vexo_Bubble, 129, "WRAP_Vexo_Bubble", "spr_WRAP_Vexo_Bubble", Vexo_Bubble) \
  PLACEHOLDER(WRAP_Vexo_Gravity, 130, "WRAP_Vexo_Gravity", "spr_WRAP_Vexo_Gravity", Vexo_Gravity) \
  PLACEHOLDER(WRAP_o_lock, 131, "WRAP_o_lock", "spr_WRAP_o_lock", o_lock) \
  PLACEHOLDER(WRAP_o_spikes, 132, "WRAP_o_spikes", "spr_WRAP_o_spikes", o_spikes) \
  PLACEHOLDER(WRAP_Vexo_Area_noclick_possable, 133, "WRAP_Vexo_Area_noclick_possable", "spr_WRAP_Vexo_Area_noclick_possable", Vexo_Area_noclick_possable) \
  PLACEHOLDER(WRAP_Background, 134, "WRAP_Background", "spr_WRAP_Background", none) \
  PLACEHOLDER(WRAP_Vexo_spikes, 135, "WRAP_Vexo_spikes", "spr_WRAP_Vexo_spikes", Vexo_spikes) \
  PLACEHOLDER(WRAP_o_lock_key, 136, "WRAP_o_lock_key", "spr_WRAP_o_lock_key", o_lock_key) \
  PLACEHOLDER(WRAP_link, 137, "WRAP_link", "spr_WRAP_link", none) \
  PLACEHOLDER(WRAP_o_herz, 138, "WRAP_o_herz", "spr_WRAP_o_herz", o_herz) \
  PLACEHOLDER(WRAP_user_is_allowed_2_edit, 140, "WRAP_user_is_allowed_2_edit", "spr_WRAP_user_is_allowed_2_edit", none) \
  TYPE(Vexo_button_after_solved_LoadLevel, 145, "Vexo_button_after_solved_LoadLevel", "spr_button_inv") \
  /* ---- given: live types */ \
  TYPE(Vexo_parent_blocking, 17, "Vexo_parent_blocking", "") \
  TYPE(Vexo_Brick, 19, "Vexo_Brick", "spr_Vexo_Brick") \
  TYPE(Vexo_IceBrick, 20, "Vexo_IceBrick", "spr_Vexo_IceBrick") \
  TYPE(Vexo_MetalRing, 21, "Vexo_MetalRing", "spr_Vexo_MetalRing") \
  TYPE(Vexo_GrabAction, 22, "Vexo_GrabAction", "spr_Vexo_GrabAction") \
  TYPE(Vexo_rollingBrick, 23, "Vexo_rollingBrick", "spr_Vexo_rollingBrick") \
  TYPE(Vexo_Bubble, 24, "Vexo_Bubble", "spr_Vexo_Bubble") \
  TYPE(Vexo_MetalBrick, 25, "Vexo_MetalBrick", "spr_Vexo_MetalBrick") \
  TYPE(Vexo_Solid_square, 26, "Vexo_Solid_square", "spr_Vexo_Solid_square") \
  TYPE(Vexo_Solid_round, 28, "Vexo_Solid_round", "spr_Vexo_Solid_round") \
  TYPE(Vexo_Area_noclick_possable, 30, "Vexo_Area_noclick_possable", "spr_Vexo_Area_noclick_possable") \
  TYPE(o_lock, 36, "o_lock", "spr_o_lock") \
  TYPE(o_spikes, 37, "o_spikes", "spr_o_spikes") \
  TYPE(o_lock_key, 38, "o_lock_key", "spr_o_lock_key") \
  TYPE(Vexo_Gravity, 42, "Vexo_Gravity", "spr_Vexo_Gravity") \
  TYPE(Vexo_Needle, 45, "Vexo_Needle", "spr_Vexo_Needle") \
  TYPE(Vexo_screw_tool, 46, "Vexo_screw_tool", "spr_Vexo_screw_tool") \
  TYPE(Vexo_screw_fix, 47, "Vexo_screw_fix", "spr_Vexo_screw_fix") \
  TYPE(Vexo_create_brick, 48, "Vexo_create_brick", "spr_Vexo_create_brick") \
  TYPE(Vexo_gears, 49, "Vexo_gears", "spr_Vexo_gears") \
  TYPE(vexo_tiles_emptyparent, 50, "vexo_tiles_emptyparent", "spr_vexo_tiles_emptyparent") \
  TYPE(Vexo_spikes, 51, "Vexo_spikes", "spr_Vexo_spikes") \
  TYPE(Vexo_Hint, 125, "Vexo_Hint", "spr_Vexo_Hint") \
  TYPE(Vexo_Text, 126, "Vexo_Text", "spr_Vexo_Hint") \
  TYPE(o_herz, 139, "o_herz", "spr_o_herz") \
  /* ---- the rest */ \
  TYPE(o_drawtext, 1001, "o_drawtext", "") \
  TYPE(o_transition_vanish, 1002, "o_transition_vanish", "") \
  TYPE(WRAP_parent, 1100, "WRAP_parent", "") \
  /* Live play bodies and their helpers. */ \
  TYPE(Vexo_parent_blocking_lockable, 1201, "Vexo_parent_blocking_lockable", "") \
  TYPE(Vexo_Solid_Influence, 1212, "Vexo_Solid_Influence", "") \
  TYPE(TW_mouseinput_pixel, 1230, "TW_mouseinput_pixel", "spr_TW_mouseinput_pixel") \
  TYPE(Vexo_Solved_Test, 1240, "Vexo_Solved_Test", "spr_Vexo_Solved_Test") \
  TYPE(button_parent, 1250, "button_parent", "") \
  TYPE(button_nextlevel, 1251, "button_nextlevel", "spr_button_nextlevel") \
  TYPE(button_Level_Restart, 1252, "button_Level_Restart", "spr_button_Level_Restart") \
  TYPE(o_button_Home, 1253, "o_button_Home", "spr_o_button_Home") \
  TYPE(o_button_LevelChoose, 1254, "o_button_LevelChoose", "spr_o_button_LevelChoose") \
  TYPE(MENU_mainbutton, 1260, "MENU_mainbutton", "spr_MENU_mainbutton") \
  TYPE(MENU_call_menu, 1261, "MENU_call_menu", "spr_MENU_call_menu") \
  TYPE(B_next_room, 1262, "B_next_room", "spr_B_next_room") \
  TYPE(B_previous_room, 1263, "B_previous_room", "spr_B_previous_room") \
  TYPE(o_restart_game, 1264, "o_restart_game", "spr_o_restart_game") \
  TYPE(MENU_setting, 1265, "MENU_setting", "spr_MENU_setting") \
  TYPE(MENU_volume, 1266, "MENU_volume", "spr_MENU_setting") \
  TYPE(MENU_fullscreen, 1267, "MENU_fullscreen", "spr_MENU_setting") \
  TYPE(MENU_show_solution, 1268, "MENU_show_solution", "") \
  /* Title screen, transitions, effects and mutators. */ \
  TYPE(TitleFadeIn__click4nextlevel, 1300, "TitleFadeIn__click4nextlevel", "spr_white_64") \
  TYPE(o_Title_bubble, 1301, "o_Title_bubble", "spr_o_Title_bubble") \
  TYPE(o_Title_text, 1302, "o_Title_text", "") \
  TYPE(o_transition_into_image, 1303, "o_transition_into_image", "spr_o_transition_into_image") \
  TYPE(morvik_fx, 1304, "morvik_fx", "spr_morvik_fx") \
  TYPE(MUTATOR_parent, 1310, "MUTATOR_parent", "spr_white_64") \
  TYPE(MUTATOR_wiggle_in_water, 1311, "MUTATOR_wiggle_in_water", "spr_white_64") \
  TYPE(MUTATOR_click_4_nextroom, 1312, "MUTATOR_click_4_nextroom", "spr_white_64") \
  /* Field objects and hazards. */ \
  TYPE(Vexo_Emitter_Air, 1401, "Vexo_Emitter_Air", "spr_Vexo_Emitter_Air") \
  TYPE(Vexo_AirParticle, 1402, "Vexo_AirParticle", "spr_Vexo_AirParticle") \
  TYPE(o_TP, 1406, "o_TP", "spr_o_TP") \
  TYPE(Vexo_Blackhole, 1407, "Vexo_Blackhole", "spr_Vexo_Blackhole") \
  TYPE(M3_ice_container, 1408, "M3_ice_container", "spr_M3_ice_container") \
  TYPE(M3_contained_token, 1409, "M3_contained_token", "spr_M3_contained_token") \
  /* Joints and mechanisms. */ \
  TYPE(Vexo_link_joint, 1455, "Vexo_link_joint", "spr_Vexo_link_joint") \
  TYPE(o_mover_o, 1456, "o_mover_o", "spr_o_mover_o") \
  TYPE(o_mover_connector, 1457, "o_mover_connector", "spr_o_mover_connector") \
  /* Touch controls. */ \
  TYPE(o_touch_controller, 1500, "o_touch_controller", "spr_o_touch_controller") \
  TYPE(o_touch_controller_pad, 1501, "o_touch_controller_pad", "spr_o_touch_controller_pad") \
  TYPE(o_touch_buttons_AB, 1502, "o_touch_buttons_AB", "spr_o_touch_buttons_AB") \
  /* Editor (1900s): the tools' common parent, the play room's level file, the palette items for labels. */ \
  TYPE(WRAP_platzhalter_tool_parent, 1900, "WRAP_platzhalter_tool_parent", "") \
  TYPE(o_level_file, 1901, "o_level_file", "") \
  TYPE(hack_WRAP_Vexo_Hint, 1902, "hack_WRAP_Vexo_Hint", "spr_hack_WRAP_Vexo_Hint") \
  /* The editor workspace; its record types keep their record numbers (the Play/Edit button 73, the */ \
  /* show/hide button 74, the grid button 75). */ \
  TYPE(o_rgb_choose, 14, "o_rgb_choose", "spr_o_rgb_choose") \
  TYPE(o_rgb_singlebutton, 15, "o_rgb_singlebutton", "spr_o_rgb_singlebutton") \
  TYPE(WRAP_EditorButton_choose_tile, 76, "WRAP_EditorButton_choose_tile", "spr_WRAP_EditorButton_choose_tile") \
  TYPE(WRAP_Trashcan, 77, "WRAP_Trashcan", "spr_WRAP_Trashcan") \
  TYPE(WRAP_button_Copy, 79, "WRAP_button_Copy", "spr_WRAP_button_Copy") \
  TYPE(o_editor_first_hint, 1910, "o_editor_first_hint", "") \
  TYPE(o_editor_panel, 1911, "o_editor_panel", "") \
  /* Undo and redo: the history keeper and its two buttons. */ \
  TYPE(o_editor_history, 1912, "o_editor_history", "") \
  TYPE(o_editor_undo_button, 1913, "o_editor_undo_button", "spr_o_editor_undo_button") \
  TYPE(o_editor_redo_button, 1914, "o_editor_redo_button", "spr_o_editor_redo_button") \
  TYPE(o_editor_restore_button, 1915, "o_editor_restore_button", "spr_o_editor_restore_button") \
  /* Text workbench. */ \
  TYPE(S2TXT_MultipleSelect, 1600, "S2TXT_MultipleSelect", "spr_S2TXT_MultipleSelect") \
  /* Mini-games: invaders and the chase rooms. */ \
  TYPE(SI_alien, 1700, "SI_alien", "spr_SpaceInvaders_alien1") \
  TYPE(Si_timer, 1701, "Si_timer", "") \
  TYPE(SI_alienshot, 1702, "SI_alienshot", "spr_SI_alienshot") \
  TYPE(o_button_LevelChoose_SpaceInvader, 1703, "o_button_LevelChoose_SpaceInvader", "spr_o_button_LevelChoose_SpaceInvader") \
  TYPE(Pac_PacMan_GrabAction, 1710, "Pac_PacMan_GrabAction", "spr_Pac_PacMan_GrabAction") \
  TYPE(pac_yam, 1711, "pac_yam", "spr_pac_yam") \
  TYPE(Pac_Ghost, 1712, "Pac_Ghost", "spr_Pac_Ghost") \
  TYPE(o_button_LevelChoose_Pacman, 1713, "o_button_LevelChoose_Pacman", "spr_o_button_LevelChoose_Pacman") \
  /* Widgets: proportional buttons, text images, sliders, level choosers and the level select. */ \
  TYPE(o_button, 1800, "o_button", "spr_o_button") \
  TYPE(o_text_image_parent, 1801, "o_text_image_parent", "") \
  TYPE(o_text2spr, 1802, "o_text2spr", "") \
  TYPE(TEXT_sprite_from_text, 1803, "TEXT_sprite_from_text", "spr_TEXT_sprite_from_text") \
  TYPE(TM_slider_parent, 1810, "TM_slider_parent", "spr_TM_slider") \
  TYPE(TM_slider, 1811, "TM_slider", "spr_TM_slider") \
  TYPE(TM_slider_circular, 1812, "TM_slider_circular", "spr_TM_slider_circular") \
  TYPE(EDIT_slider, 1813, "EDIT_slider", "spr_TM_slider") \
  TYPE(TM_slider_grab, 1814, "TM_slider_grab", "spr_TM_slider_grab") \
  TYPE(o_button_LevelChoose_Editor, 1820, "o_button_LevelChoose_Editor", "spr_o_button_LevelChoose_Editor") \
  TYPE(o_level_grid, 1821, "o_level_grid", "") \
  TYPE(o_level_solved_mark, 1822, "o_level_solved_mark", "spr_o_level_solved_mark") \
  /* Level storage: the local-file buttons and the store buttons. */ \
  TYPE(WRAP_LoadSave_local_parent, 2100, "WRAP_LoadSave_local_parent", "spr_WRAP_LoadSave_local") \
  TYPE(WRAP_Save_local, 2101, "WRAP_Save_local", "spr_WRAP_LoadSave_local") \
  TYPE(WRAP_Load_local, 2102, "WRAP_Load_local", "spr_WRAP_LoadSave_local") \
  TYPE(WRAP_Vexo_2_Text, 2103, "WRAP_Vexo_2_Text", "spr_WRAP_LoadSave_local") \
  TYPE(WRAP_Vexo_2_LocalFile, 2104, "WRAP_Vexo_2_LocalFile", "spr_WRAP_LoadSave_local") \
  TYPE(WRAP_button_LevelNo, 2110, "WRAP_button_LevelNo", "spr_WRAP_button_LevelNo") \
  TYPE(WRAP_Save_online, 2111, "WRAP_Save_online", "spr_WRAP_online_button") \
  TYPE(WRAP_Load_online, 2112, "WRAP_Load_online", "spr_WRAP_online_button") \
  TYPE(o_button_note, 2120, "o_button_note", "") \
  TYPE(o_online_levels, 2130, "o_online_levels", "") \
  TYPE(o_online_level, 2131, "o_online_level", "")

// clang-format on

namespace vexo {

// A type's row as its definition takes it.
struct TypeRow {
  int number;
  const char* name;
  const char* sprite;
};

namespace type_number {
#define VEXO_TYPE_NUMBER(Class, number, name, sprite) inline constexpr int Class = number;
#define VEXO_PLACEHOLDER_NUMBER(Class, number, name, sprite, live) inline constexpr int Class = number;
VEXO_TYPE_TABLE(VEXO_TYPE_NUMBER, VEXO_PLACEHOLDER_NUMBER)
#undef VEXO_TYPE_NUMBER
#undef VEXO_PLACEHOLDER_NUMBER
}  // namespace type_number

namespace type_row {
#define VEXO_TYPE_ROW(Class, number, name, sprite) inline constexpr TypeRow Class{number, name, sprite};
#define VEXO_PLACEHOLDER_ROW(Class, number, name, sprite, live) inline constexpr TypeRow Class{number, name, sprite};
VEXO_TYPE_TABLE(VEXO_TYPE_ROW, VEXO_PLACEHOLDER_ROW)
#undef VEXO_TYPE_ROW
#undef VEXO_PLACEHOLDER_ROW
}  // namespace type_row

// A placeholder type and the live type it spawns.
struct PlaceholderPair {
  int placeholder;
  const char* name;  // the placeholder's on-disk name
  int live;          // -4 for none
};

namespace type_table_detail {
using namespace type_number;
inline constexpr int none = -4;
}  // namespace type_table_detail

// Every placeholder of the table, in table order.
inline constexpr PlaceholderPair kPlaceholderPairs[] = {
#define VEXO_NO_PAIR(Class, number, name, sprite)
#define VEXO_PAIR(Class, number, name, sprite, live) {number, name, type_table_detail::live},
    VEXO_TYPE_TABLE(VEXO_NO_PAIR, VEXO_PAIR)
#undef VEXO_NO_PAIR
#undef VEXO_PAIR
};

// The placeholder that stands for a live type in the editor; -4 when none does.
constexpr int placeholder_of(int live) {
  if (live == -4) return -4;
  for (const PlaceholderPair& p : kPlaceholderPairs)
    if (p.live == live) return p.placeholder;
  return -4;
}

// The pair of a placeholder type number; null when the number is no placeholder's.
constexpr const PlaceholderPair* placeholder_pair(int placeholder) {
  for (const PlaceholderPair& p : kPlaceholderPairs)
    if (p.placeholder == placeholder) return &p;
  return nullptr;
}

namespace type_table_detail {
constexpr bool one_placeholder_per_live_type() {
  constexpr std::size_t n = sizeof kPlaceholderPairs / sizeof kPlaceholderPairs[0];
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = i + 1; j < n; ++j)
      if (kPlaceholderPairs[i].live != -4 && kPlaceholderPairs[i].live == kPlaceholderPairs[j].live) return false;
  return true;
}
static_assert(one_placeholder_per_live_type(), "two placeholders spawn the same live type");
}  // namespace type_table_detail

// The placeholder of the type or of its nearest ancestor that has one (a live type without a
// placeholder of its own is written as its family's); `otherwise` when none has.
inline int placeholder_of(const TypeInfo& type, int otherwise) {
  if (type.index < 0) {  // before the registry is built
    for (const TypeInfo* t = &type; t; t = t->parent)
      if (const int p = placeholder_of(t->number); p != -4) return p;
    return otherwise;
  }
  static std::vector<int> by_index;  // -5: not looked up yet; types are made on the game's thread
  const auto i = static_cast<std::size_t>(type.index);
  if (i >= by_index.size()) by_index.resize(i + 1, -5);
  if (by_index[i] == -5) {
    by_index[i] = -4;
    for (const TypeInfo* t = &type; t && by_index[i] == -4; t = t->parent) by_index[i] = placeholder_of(t->number);
  }
  return by_index[i] == -4 ? otherwise : by_index[i];
}

}  // namespace vexo

// Defines a type of the table in its source file, with its key tables if it has any (see
// runtime/types.hpp): VEXO_TYPE(Vexo_Brick, kBrickKeys, kFixtureKeys<Vexo_Brick>). Needs runtime/entity.hpp.
#define VEXO_TYPE(Self, ...)                                                                                    \
  VEXO_DEFINE_TYPE(Self, ::vexo::type_row::Self.number, ::vexo::type_row::Self.name, ::vexo::type_row::Self.sprite \
                   __VA_OPT__(, __VA_ARGS__))
