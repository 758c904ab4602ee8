/*
 * Joins two tables into one catalogue at compile time and answers lookups in it. The type table
 * gives each placeholder its number, name and live type; kEditorColumns adds link end, size rule
 * and spawn form, matched by number. Lookup by number scans the rows. Lookup by type climbs from
 * the type through its parents to the first one with a row and remembers the result by type index.
 * A new placeholder needs an entry in both tables, or the build stops.
 */
#include "editor/catalogue.hpp"

#include <algorithm>
#include <cstddef>
#include <array>
#include <iterator>
#include <vector>

#include "core/type_table.hpp"

namespace vexo {

namespace tn = type_number;

namespace {

constexpr bool kLinkEnd = true, kNoLink = false;
using enum SizeRule;

// What the editor adds to the type table's placeholders: whether each can be a link end, its size
// rule and its spawn form. The hint, text and link placeholders set their scales in their drawing
// instead of a size rule.
struct EditorColumns {
  // The key of the join: it must equal the placeholder number of a pair in the type table.
  int number;
  bool link_end;
  SizeRule size;
  SpawnForm form;
};

// The order of these rows is free, since make_rows searches by number; the catalogue takes its
// order from the type table.
constexpr EditorColumns kEditorColumns[] = {
    {tn::WRAP_Vexo_Brick, kLinkEnd, none, SpawnForm::base},
    {tn::WRAP_Vexo_Solid_square, kLinkEnd, none, SpawnForm::base},
    {tn::WRAP_Vexo_Solid_round, kLinkEnd, square, SpawnForm::base},
    {tn::WRAP_Vexo_MetalBrick, kLinkEnd, none, SpawnForm::base},
    {tn::WRAP_Vexo_IceBrick, kLinkEnd, none, SpawnForm::base},
    {tn::WRAP_Vexo_create_brick, kNoLink, none, SpawnForm::bare},
    {tn::WRAP_Vexo_Needle, kNoLink, none, SpawnForm::bare},
    {tn::WRAP_Vexo_screw_tool, kNoLink, none, SpawnForm::bare},
    {tn::WRAP_Vexo_MetalRing, kLinkEnd, square, SpawnForm::base},
    {tn::WRAP_Vexo_screw_fix, kLinkEnd, square, SpawnForm::base},
    {tn::WRAP_Vexo_gears, kLinkEnd, square, SpawnForm::base},
    {tn::WRAP_Vexo_Hint, kLinkEnd, none, SpawnForm::hint},
    {tn::WRAP_Vexo_Text, kNoLink, none, SpawnForm::hint},
    {tn::WRAP_Vexo_GrabAction, kLinkEnd, square, SpawnForm::base},
    {tn::WRAP_Vexo_rollingBrick, kLinkEnd, square, SpawnForm::base},
    {tn::WRAP_Vexo_Bubble, kLinkEnd, square, SpawnForm::base},
    {tn::WRAP_Vexo_Gravity, kNoLink, square, SpawnForm::field},
    {tn::WRAP_o_lock, kNoLink, one, SpawnForm::field},
    {tn::WRAP_o_spikes, kNoLink, square, SpawnForm::field},
    {tn::WRAP_Vexo_Area_noclick_possable, kNoLink, none, SpawnForm::field},
    {tn::WRAP_Background, kNoLink, none, SpawnForm::background},
    {tn::WRAP_Vexo_spikes, kNoLink, none, SpawnForm::field},
    {tn::WRAP_o_lock_key, kLinkEnd, square, SpawnForm::base},
    {tn::WRAP_link, kNoLink, none, SpawnForm::link},
    {tn::WRAP_o_herz, kNoLink, none, SpawnForm::field},
    {tn::WRAP_user_is_allowed_2_edit, kNoLink, one, SpawnForm::field},
};

constexpr std::size_t kCount = std::size(kPlaceholderPairs);
// Compares counts only, which catches a surplus row. A row with a wrong or repeated number passes
// here and is caught in make_rows, where some pair is then left without columns.
static_assert(std::size(kEditorColumns) == kCount, "every placeholder of the type table has one row here");

// The catalogue in the type table's order; a placeholder without editor columns does not compile.
constexpr std::array<CatalogueRow, kCount> make_rows() {
  std::array<CatalogueRow, kCount> rows{};
  for (std::size_t i = 0; i < kCount; ++i) {
    const PlaceholderPair& pair = kPlaceholderPairs[i];
    const EditorColumns* columns = nullptr;
    for (const EditorColumns& c : kEditorColumns)
      if (c.number == pair.placeholder) columns = &c;
    // Reaching a throw while a constexpr value is computed is a compile error, so this stops the
    // build of kRows and is not a run-time exception.
    if (!columns) throw "a placeholder of the type table has no editor columns";
    rows[i] = {pair.placeholder, pair.name, pair.live, columns->link_end, columns->size, columns->form};
  }
  return rows;
}

// Lives as long as the program, so the span and the row pointers handed out below stay valid.
constexpr std::array<CatalogueRow, kCount> kRows = make_rows();

}  // namespace

std::span<const CatalogueRow> placeholder_catalogue() { return kRows; }

const CatalogueRow* catalogue_row(int number) {
  const auto* it = std::find_if(kRows.begin(), kRows.end(), [number](const CatalogueRow& r) { return r.number == number; });
  return it == kRows.end() ? nullptr : it;
}

const CatalogueRow* catalogue_row_of(const TypeInfo& type) {
  auto find = [&type] {
    const CatalogueRow* row = nullptr;
    // Stops at the first row found, so a type's own row wins over an ancestor's.
    for (const TypeInfo* t = &type; t && !row; t = t->parent) row = catalogue_row(t->number);
    return row;
  };
  // A negative index has no slot in the cache, so such a type is searched for at each call.
  if (type.index < 0) return find();
  // Shared by all calls and grown without a lock, so calls have to stay on one thread. Results are
  // kept for good: a type's index and parents must be settled before its first lookup.
  static std::vector<std::ptrdiff_t> by_index;  // row index, -1 for none, -2 not looked up yet
  const auto i = static_cast<std::size_t>(type.index);
  // Grows to fit the index: a first call with index 7 makes eight slots, all -2, and only slot 7
  // is then filled.
  if (i >= by_index.size()) by_index.resize(i + 1, -2);
  if (by_index[i] == -2) {
    const CatalogueRow* row = find();
    // A miss is stored as -1, so a type without a row does not climb its parents again.
    by_index[i] = row ? row - kRows.data() : -1;
  }
  return by_index[i] < 0 ? nullptr : &kRows[static_cast<std::size_t>(by_index[i])];
}

// A type declared through the header's macro needs its line here besides its row above. The hint,
// text, background, link and edit-permission types have rows but no line here.
VEXO_RECORD_TYPE(WRAP_Vexo_Brick)
VEXO_RECORD_TYPE(WRAP_Vexo_Solid_square)
VEXO_RECORD_TYPE(WRAP_Vexo_Solid_round)
VEXO_RECORD_TYPE(WRAP_Vexo_MetalBrick)
VEXO_RECORD_TYPE(WRAP_Vexo_IceBrick)
VEXO_RECORD_TYPE(WRAP_Vexo_create_brick)
VEXO_RECORD_TYPE(WRAP_Vexo_Needle)
VEXO_RECORD_TYPE(WRAP_Vexo_screw_tool)
VEXO_RECORD_TYPE(WRAP_Vexo_MetalRing)
VEXO_RECORD_TYPE(WRAP_Vexo_gears)
VEXO_RECORD_TYPE(WRAP_Vexo_GrabAction)
VEXO_RECORD_TYPE(WRAP_Vexo_rollingBrick)
VEXO_RECORD_TYPE(WRAP_Vexo_Bubble)
VEXO_RECORD_TYPE(WRAP_Vexo_Gravity)
VEXO_RECORD_TYPE(WRAP_o_lock)
VEXO_RECORD_TYPE(WRAP_o_spikes)
VEXO_RECORD_TYPE(WRAP_Vexo_Area_noclick_possable)
VEXO_RECORD_TYPE(WRAP_Vexo_spikes)
VEXO_RECORD_TYPE(WRAP_o_lock_key)
VEXO_RECORD_TYPE(WRAP_o_herz)
VEXO_RECORD_TYPE(WRAP_Vexo_screw_fix)

void WRAP_Vexo_screw_fix::on_create() { depth -= 10; }

}  // namespace vexo
