/*
 * Fills and searches the type registry and the background catalogue, two pairs of parallel lists
 * held in Globals. Each init function empties its pair and feeds a constant table through its sub1
 * function, which appends to both lists or to neither. The searches return a position that indexes
 * either list of the pair, so the two must stay equally long and in the same order.
 */
#include "core/registries.hpp"

#include <algorithm>
#include <string>

#include "core/type_numbers.hpp"

namespace vexo {
namespace {

struct Row {
  int number;
  const char* name;
};

// A type's number and its name, which is the type's own name.
#define VEXO_TYPE_ROW(type) {type_number::type, #type}
// One token gives both number and name, so they can't drift apart. Level text stores the name:
// after a rename here, records written under the old one no longer find their type.
constexpr Row kInitialTypes[] = {
    VEXO_TYPE_ROW(root_parent),
    VEXO_TYPE_ROW(WRAP_Vexo_Brick),
    VEXO_TYPE_ROW(WRAP_Vexo_create_brick),
    VEXO_TYPE_ROW(WRAP_Vexo_IceBrick),
    VEXO_TYPE_ROW(WRAP_Vexo_MetalBrick),
    VEXO_TYPE_ROW(WRAP_Vexo_MetalRing),
    VEXO_TYPE_ROW(WRAP_Vexo_Needle),
    VEXO_TYPE_ROW(WRAP_Vexo_screw_tool),
    VEXO_TYPE_ROW(WRAP_Vexo_Solid_round),
    VEXO_TYPE_ROW(WRAP_Vexo_Solid_square),
    VEXO_TYPE_ROW(WRAP_Vexo_spikes),
    VEXO_TYPE_ROW(WRAP_Vexo_gears),
    VEXO_TYPE_ROW(WRAP_Vexo_GrabAction),
    VEXO_TYPE_ROW(WRAP_Vexo_Gravity),
    VEXO_TYPE_ROW(WRAP_Vexo_Hint),
    VEXO_TYPE_ROW(WRAP_Background),
    VEXO_TYPE_ROW(WRAP_Vexo_screw_fix),
    VEXO_TYPE_ROW(WRAP_link),
    VEXO_TYPE_ROW(WRAP_o_lock),
    VEXO_TYPE_ROW(WRAP_o_lock_key),
    VEXO_TYPE_ROW(WRAP_Vexo_rollingBrick),
    VEXO_TYPE_ROW(WRAP_o_spikes),
    VEXO_TYPE_ROW(WRAP_Vexo_Area_noclick_possable),
    VEXO_TYPE_ROW(WRAP_o_herz),
    VEXO_TYPE_ROW(WRAP_Vexo_Bubble),
    VEXO_TYPE_ROW(WRAP_Vexo_Text),
};
#undef VEXO_TYPE_ROW

// Image numbers are those of the art manifest; 107 and 104 are also named by number elsewhere.
constexpr Row kBackgrounds[] = {
    {107, "spr_grid_4x4"},
    {104, "spr_perlmutt_back"},
    {34, "spr_back_BrettvonKiste"},
    {28, "spr_white_64"},
    {8, "spr_morvik_blocks_back"},
    {105, "spr_seide_back"},
    {39, "sprite109"},
    {76, "spr_Blurn11"},
    {77, "spr_Blurn111"},
    {87, "spr_textur_test"},
    {90, "spr_button_slider"},
    {116, "spr_silverblue"},
    {140, "spr_tv_alt"},
    {118, "spr_black_floor"},
    {122, "spr_metalback"},
    {123, "spr_metalback_plus"},
    {124, "spr_gras"},
    {126, "spr_back"},
    {138, "spr_zop_back_1"},
    {127, "spr_zop_block_lightgrey"},
    {128, "spr_zop_brick_lightgrey"},
    {129, "sprite_skyclouds"},
    {130, "sprite_tiledirt"},
    {131, "sprite_skyred"},
    {133, "spr_back1"},
};

// Linear search for the first match, -1 when there is none: 34 in {107, 104, 34} gives 2. Callers
// must test for -1 before indexing.
template <class List, class V>
int position_of(const List& list, const V& v) {
  auto it = std::find(list.begin(), list.end(), v);
  return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

}  // namespace

void script_S2TXT_init(Globals& g) {
  // Running this again also drops types added since through script_S2TXT_init_sub1.
  g.global_S2TXT_list_of_types.clear();
  g.global_S2TXT_list_of_types_name.clear();
  for (const Row& r : kInitialTypes) script_S2TXT_init_sub1(g, r.number, r.name);
}

void script_S2TXT_init_sub1(Globals& g, int number, std::string_view name) {
  // The number is the key: a second call with a known number changes nothing, even if its name
  // differs. New types go at the end, so positions already handed out stay valid, and the level
  // text reader can tell from the list's size that the registry has grown.
  if (type_position_of_number(g, number) >= 0) return;
  g.global_S2TXT_list_of_types.push_back(number);
  g.global_S2TXT_list_of_types_name.emplace_back(name);
}

void script_BackGround_List_init(Globals& g) {
  g.global_list_of_BackGrounds_id.clear();
  g.global_list_of_BackGrounds_name.clear();
  for (const Row& r : kBackgrounds) script_BackGround_List_init_sub1(g, r.number, r.name);
}

void script_BackGround_List_init_sub1(Globals& g, int image, std::string_view name) {
  // Here the name is the key, not the number: one image may be listed under two names, but a name
  // keeps the first image it was given.
  if (background_position_of_name(g, name) >= 0) return;
  g.global_list_of_BackGrounds_id.push_back(image);
  g.global_list_of_BackGrounds_name.emplace_back(name);
}

int type_position_of_name(const Globals& g, std::string_view name) {
  return position_of(g.global_S2TXT_list_of_types_name, name);
}

int type_position_of_number(const Globals& g, int number) { return position_of(g.global_S2TXT_list_of_types, number); }

int background_position_of_name(const Globals& g, std::string_view name) {
  return position_of(g.global_list_of_BackGrounds_name, name);
}

}  // namespace vexo
