#include "core/registries.hpp"

#include <algorithm>
#include <string>

namespace vexo {
namespace {

struct Row {
  int number;
  const char* name;
};

constexpr Row kInitialTypes[] = {
    {93, "root_parent"},
    {111, "WRAP_Vexo_Brick"},
    {116, "WRAP_Vexo_create_brick"},
    {115, "WRAP_Vexo_IceBrick"},
    {114, "WRAP_Vexo_MetalBrick"},
    {119, "WRAP_Vexo_MetalRing"},
    {117, "WRAP_Vexo_Needle"},
    {118, "WRAP_Vexo_screw_tool"},
    {113, "WRAP_Vexo_Solid_round"},
    {112, "WRAP_Vexo_Solid_square"},
    {135, "WRAP_Vexo_spikes"},
    {121, "WRAP_Vexo_gears"},
    {127, "WRAP_Vexo_GrabAction"},
    {130, "WRAP_Vexo_Gravity"},
    {123, "WRAP_Vexo_Hint"},
    {134, "WRAP_Background"},
    {120, "WRAP_Vexo_screw_fix"},
    {137, "WRAP_link"},
    {131, "WRAP_o_lock"},
    {136, "WRAP_o_lock_key"},
    {128, "WRAP_Vexo_rollingBrick"},
    {132, "WRAP_o_spikes"},
    {133, "WRAP_Vexo_Area_noclick_possable"},
    {138, "WRAP_o_herz"},
    {129, "WRAP_Vexo_Bubble"},
    {124, "WRAP_Vexo_Text"},
};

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

template <class List, class V>
int position_of(const List& list, const V& v) {
  auto it = std::find(list.begin(), list.end(), v);
  return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

}  // namespace

void script_S2TXT_init(Globals& g) {
  g.global_S2TXT_list_of_types.clear();
  g.global_S2TXT_list_of_types_name.clear();
  for (const Row& r : kInitialTypes) script_S2TXT_init_sub1(g, r.number, r.name);
}

void script_S2TXT_init_sub1(Globals& g, int number, std::string_view name) {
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
