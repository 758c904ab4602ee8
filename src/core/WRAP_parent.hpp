#pragma once
// The editor's record base: no keys or creation of its own, but it knows the short image keys
// ("ia", "al", "ib", "xs", "ys") for every type below it that lists them.
#include "core/root_parent.hpp"

namespace vexo {

class WRAP_parent : public root_parent {
  VEXO_ENTITY(WRAP_parent, root_parent)
};

// The keys a placed piece's record starts with: its position and the short image keys, in the
// order records give them. A type's first key table: VEXO_RECORD_TYPE(T, kPlacedKeys<T>, kOwnKeys).
template <class T>
constexpr Key<T> kPlacedKeys[] = {
    {.key = "x", .tag = "real"},  {.key = "y", .tag = "real"},  {.key = "ia", .tag = "real"},
    {.key = "al", .tag = "real"}, {.key = "ib", .tag = "real"}, {.key = "xs", .tag = "real"},
    {.key = "ys", .tag = "real"},
};

}  // namespace vexo
