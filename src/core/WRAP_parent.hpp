#pragma once
// The editor's record base: no keys or creation of its own, but it knows the short image keys
// ("ia", "al", "ib", "xs", "ys") for every type below it that lists them.
#include "core/root_parent.hpp"

namespace vexo {

class WRAP_parent : public root_parent {
  VEXO_ENTITY(WRAP_parent, root_parent)
};

}  // namespace vexo
