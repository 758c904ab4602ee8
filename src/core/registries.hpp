#pragma once
// The two registries level text relies on: the type registry (type name <-> type number) and the
// background catalogue (background name <-> image number). Both are parallel lists in Globals,
// filled by the start-up room; positions count from 0 and a lookup that finds nothing gives -1.
#include <string_view>

#include "core/globals.hpp"

namespace vexo {

// Replaces the type registry with its 26 initial entries.
void script_S2TXT_init(Globals& g);
// Appends (number, name) unless the number is registered already; the first name stays.
void script_S2TXT_init_sub1(Globals& g, int number, std::string_view name);

// Replaces the background catalogue with its 25 rows.
void script_BackGround_List_init(Globals& g);
// Appends (image, name) unless the name is present already; the first image number stays.
void script_BackGround_List_init_sub1(Globals& g, int image, std::string_view name);

// Exact, case-sensitive lookups; -1 when absent.
int type_position_of_name(const Globals& g, std::string_view name);
int type_position_of_number(const Globals& g, int number);
int background_position_of_name(const Globals& g, std::string_view name);

}  // namespace vexo
