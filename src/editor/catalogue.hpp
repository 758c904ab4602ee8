#pragma once
// The placeholder catalogue: one placeholder type per kind of live entity. The types here only
// name their live type, whether they can be a link end, their size rule and their spawn form;
// the hint, text, background, link and edit-permission placeholders have files of their own.
#include <span>

#include "editor/WRAP_platzhalter_obj_parent.hpp"

namespace vexo {

struct CatalogueRow {
  int number;          // placeholder type number
  const char* name;    // placeholder type name, as level text writes it
  int live_type;       // type number of the live entity, -4 for none
  bool link_end;
  SizeRule size;
  SpawnForm form;
};

// Every placeholder type, in type-number order.
std::span<const CatalogueRow> placeholder_catalogue();
// The row of a placeholder type number; null when it is none.
const CatalogueRow* catalogue_row(int number);
// The row of the type or of its nearest ancestor that has one; null when none has.
const CatalogueRow* catalogue_row_of(const TypeInfo& type);

// The placeholder base takes its type's row in its creation hook, so these need no code of
// their own but what follows the name.
#define VEXO_CATALOGUE_PLACEHOLDER(Self, ...)                 \
  class Self : public WRAP_platzhalter_obj_parent {           \
    VEXO_ENTITY(Self, WRAP_platzhalter_obj_parent)            \
   public:                                                    \
    __VA_ARGS__                                               \
  };

VEXO_CATALOGUE_PLACEHOLDER(WRAP_Vexo_Brick)
VEXO_CATALOGUE_PLACEHOLDER(WRAP_Vexo_Solid_square)
VEXO_CATALOGUE_PLACEHOLDER(WRAP_Vexo_Solid_round)
VEXO_CATALOGUE_PLACEHOLDER(WRAP_Vexo_MetalBrick)
VEXO_CATALOGUE_PLACEHOLDER(WRAP_Vexo_IceBrick)
VEXO_CATALOGUE_PLACEHOLDER(WRAP_Vexo_create_brick)
VEXO_CATALOGUE_PLACEHOLDER(WRAP_Vexo_Needle)
VEXO_CATALOGUE_PLACEHOLDER(WRAP_Vexo_screw_tool)
VEXO_CATALOGUE_PLACEHOLDER(WRAP_Vexo_MetalRing)
// The pin is drawn in front of the placeholders made at the same depth, as it will be in play.
VEXO_CATALOGUE_PLACEHOLDER(WRAP_Vexo_screw_fix, void on_create();)
VEXO_CATALOGUE_PLACEHOLDER(WRAP_Vexo_gears)
VEXO_CATALOGUE_PLACEHOLDER(WRAP_Vexo_GrabAction)
VEXO_CATALOGUE_PLACEHOLDER(WRAP_Vexo_rollingBrick)
VEXO_CATALOGUE_PLACEHOLDER(WRAP_Vexo_Bubble)
VEXO_CATALOGUE_PLACEHOLDER(WRAP_Vexo_Gravity)
VEXO_CATALOGUE_PLACEHOLDER(WRAP_o_lock)
VEXO_CATALOGUE_PLACEHOLDER(WRAP_o_spikes)
VEXO_CATALOGUE_PLACEHOLDER(WRAP_Vexo_Area_noclick_possable)
VEXO_CATALOGUE_PLACEHOLDER(WRAP_Vexo_spikes)
VEXO_CATALOGUE_PLACEHOLDER(WRAP_o_lock_key)
// The heart: the place removed and fallen bodies come back to.
VEXO_CATALOGUE_PLACEHOLDER(WRAP_o_herz)

#undef VEXO_CATALOGUE_PLACEHOLDER

}  // namespace vexo
