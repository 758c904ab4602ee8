#include "core/WRAP_parent.hpp"

#include "core/type_numbers.hpp"

namespace vexo {

constexpr RecordKey<WRAP_parent> kWrapParentKeys[] = {
    {"ia", "", &WRAP_parent::image_angle, RecordKind::number},
    {"al", "", &WRAP_parent::image_alpha, RecordKind::number},
    {"ib", "", &WRAP_parent::image_blend, RecordKind::whole},
    {"xs", "", &WRAP_parent::image_xscale, RecordKind::number},
    {"ys", "", &WRAP_parent::image_yscale, RecordKind::number},
};

VEXO_RECORD_TYPE(WRAP_parent, kWrapParentKeys)

}  // namespace vexo
