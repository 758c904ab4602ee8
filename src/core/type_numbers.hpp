#pragma once
// The type numbers (type_number::Vexo_Brick): the type table's numbers column.
#include "core/type_table.hpp"
