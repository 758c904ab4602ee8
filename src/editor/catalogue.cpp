#include "editor/catalogue.hpp"

#include <algorithm>

#include "core/type_numbers.hpp"

namespace vexo {

namespace tn = type_number;

namespace {

constexpr int kNone = -4;
constexpr bool kLinkEnd = true, kNoLink = false;
using enum SizeRule;

// The hint, text and link placeholders set their scales in their drawing instead of a size rule.
constexpr CatalogueRow kRows[] = {
    {tn::WRAP_Vexo_Brick, "WRAP_Vexo_Brick", tn::Vexo_Brick, kLinkEnd, none, SpawnForm::base},
    {tn::WRAP_Vexo_Solid_square, "WRAP_Vexo_Solid_square", tn::Vexo_Solid_square, kLinkEnd, none, SpawnForm::base},
    {tn::WRAP_Vexo_Solid_round, "WRAP_Vexo_Solid_round", tn::Vexo_Solid_round, kLinkEnd, square, SpawnForm::base},
    {tn::WRAP_Vexo_MetalBrick, "WRAP_Vexo_MetalBrick", tn::Vexo_MetalBrick, kLinkEnd, none, SpawnForm::base},
    {tn::WRAP_Vexo_IceBrick, "WRAP_Vexo_IceBrick", tn::Vexo_IceBrick, kLinkEnd, none, SpawnForm::base},
    {tn::WRAP_Vexo_create_brick, "WRAP_Vexo_create_brick", tn::Vexo_create_brick, kNoLink, none, SpawnForm::bare},
    {tn::WRAP_Vexo_Needle, "WRAP_Vexo_Needle", tn::Vexo_Needle, kNoLink, none, SpawnForm::bare},
    {tn::WRAP_Vexo_screw_tool, "WRAP_Vexo_screw_tool", tn::Vexo_screw_tool, kNoLink, none, SpawnForm::bare},
    {tn::WRAP_Vexo_MetalRing, "WRAP_Vexo_MetalRing", tn::Vexo_MetalRing, kLinkEnd, square, SpawnForm::base},
    {tn::WRAP_Vexo_screw_fix, "WRAP_Vexo_screw_fix", tn::Vexo_screw_fix, kLinkEnd, square, SpawnForm::base},
    {tn::WRAP_Vexo_gears, "WRAP_Vexo_gears", tn::Vexo_gears, kLinkEnd, square, SpawnForm::base},
    {tn::WRAP_Vexo_Hint, "WRAP_Vexo_Hint", tn::Vexo_Hint, kLinkEnd, none, SpawnForm::hint},
    {tn::WRAP_Vexo_Text, "WRAP_Vexo_Text", tn::Vexo_Text, kNoLink, none, SpawnForm::hint},
    {tn::WRAP_Vexo_GrabAction, "WRAP_Vexo_GrabAction", tn::Vexo_GrabAction, kLinkEnd, square, SpawnForm::base},
    {tn::WRAP_Vexo_rollingBrick, "WRAP_Vexo_rollingBrick", tn::Vexo_rollingBrick, kLinkEnd, square, SpawnForm::base},
    {tn::WRAP_Vexo_Bubble, "WRAP_Vexo_Bubble", tn::Vexo_Bubble, kLinkEnd, square, SpawnForm::base},
    {tn::WRAP_Vexo_Gravity, "WRAP_Vexo_Gravity", tn::Vexo_Gravity, kNoLink, square, SpawnForm::field},
    {tn::WRAP_o_lock, "WRAP_o_lock", tn::o_lock, kNoLink, one, SpawnForm::field},
    {tn::WRAP_o_spikes, "WRAP_o_spikes", tn::o_spikes, kNoLink, square, SpawnForm::field},
    {tn::WRAP_Vexo_Area_noclick_possable, "WRAP_Vexo_Area_noclick_possable", tn::Vexo_Area_noclick_possable, kNoLink,
     none, SpawnForm::field},
    {tn::WRAP_Background, "WRAP_Background", kNone, kNoLink, none, SpawnForm::background},
    {tn::WRAP_Vexo_spikes, "WRAP_Vexo_spikes", tn::Vexo_spikes, kNoLink, none, SpawnForm::field},
    {tn::WRAP_o_lock_key, "WRAP_o_lock_key", tn::o_lock_key, kLinkEnd, square, SpawnForm::base},
    {tn::WRAP_link, "WRAP_link", kNone, kNoLink, none, SpawnForm::link},
    {tn::WRAP_o_herz, "WRAP_o_herz", tn::o_herz, kNoLink, none, SpawnForm::field},
    {tn::WRAP_user_is_allowed_2_edit, "WRAP_user_is_allowed_2_edit", kNone, kNoLink, one, SpawnForm::field},
};

}  // namespace

std::span<const CatalogueRow> placeholder_catalogue() { return kRows; }

const CatalogueRow* catalogue_row(int number) {
  const auto* it = std::find_if(std::begin(kRows), std::end(kRows), [number](const CatalogueRow& r) { return r.number == number; });
  return it == std::end(kRows) ? nullptr : it;
}

#define VEXO_DEFINE_CATALOGUE_PLACEHOLDER(Self)                             \
  VEXO_DEFINE_RECORD_TYPE(Self, tn::Self, #Self, "spr_" #Self)              \
  void Self::on_create() { take_catalogue_row(tn::Self); }

VEXO_DEFINE_CATALOGUE_PLACEHOLDER(WRAP_Vexo_Brick)
VEXO_DEFINE_CATALOGUE_PLACEHOLDER(WRAP_Vexo_Solid_square)
VEXO_DEFINE_CATALOGUE_PLACEHOLDER(WRAP_Vexo_Solid_round)
VEXO_DEFINE_CATALOGUE_PLACEHOLDER(WRAP_Vexo_MetalBrick)
VEXO_DEFINE_CATALOGUE_PLACEHOLDER(WRAP_Vexo_IceBrick)
VEXO_DEFINE_CATALOGUE_PLACEHOLDER(WRAP_Vexo_create_brick)
VEXO_DEFINE_CATALOGUE_PLACEHOLDER(WRAP_Vexo_Needle)
VEXO_DEFINE_CATALOGUE_PLACEHOLDER(WRAP_Vexo_screw_tool)
VEXO_DEFINE_CATALOGUE_PLACEHOLDER(WRAP_Vexo_MetalRing)
VEXO_DEFINE_CATALOGUE_PLACEHOLDER(WRAP_Vexo_gears)
VEXO_DEFINE_CATALOGUE_PLACEHOLDER(WRAP_Vexo_GrabAction)
VEXO_DEFINE_CATALOGUE_PLACEHOLDER(WRAP_Vexo_rollingBrick)
VEXO_DEFINE_CATALOGUE_PLACEHOLDER(WRAP_Vexo_Bubble)
VEXO_DEFINE_CATALOGUE_PLACEHOLDER(WRAP_Vexo_Gravity)
VEXO_DEFINE_CATALOGUE_PLACEHOLDER(WRAP_o_lock)
VEXO_DEFINE_CATALOGUE_PLACEHOLDER(WRAP_o_spikes)
VEXO_DEFINE_CATALOGUE_PLACEHOLDER(WRAP_Vexo_Area_noclick_possable)
VEXO_DEFINE_CATALOGUE_PLACEHOLDER(WRAP_Vexo_spikes)
VEXO_DEFINE_CATALOGUE_PLACEHOLDER(WRAP_o_lock_key)
VEXO_DEFINE_CATALOGUE_PLACEHOLDER(WRAP_o_herz)

#undef VEXO_DEFINE_CATALOGUE_PLACEHOLDER

// The pin is drawn in front of the placeholders made at the same depth, as it will be in play.
VEXO_DEFINE_RECORD_TYPE(WRAP_Vexo_screw_fix, tn::WRAP_Vexo_screw_fix, "WRAP_Vexo_screw_fix", "spr_WRAP_Vexo_screw_fix")
void WRAP_Vexo_screw_fix::on_create() {
  take_catalogue_row(tn::WRAP_Vexo_screw_fix);
  depth -= 10;
}

}  // namespace vexo
