/*
 * Binds the five short image keys to the built-in image members they carry, and passes that table
 * to the type's record macro.
 */
#include "core/WRAP_parent.hpp"

#include "core/type_numbers.hpp"

namespace vexo {

constexpr Key<WRAP_parent> kWrapParentKeys[] = {
    {.member = VEXO_BUILT_IN(image_angle), .key = "ia"},
    {.member = VEXO_BUILT_IN(image_alpha), .key = "al"},
    {.member = VEXO_BUILT_IN(image_blend), .key = "ib"},
    {.member = VEXO_BUILT_IN(image_xscale), .key = "xs"},
    {.member = VEXO_BUILT_IN(image_yscale), .key = "ys"},
};

VEXO_RECORD_TYPE(WRAP_parent, kWrapParentKeys)

}  // namespace vexo
