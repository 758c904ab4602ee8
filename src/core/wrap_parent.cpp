/*
 * Lets a record's image fields be read and written as text under short keys, with number_value and
 * read_number_value converting the numbers.
 */
#include "core/wrap_parent.hpp"

#include "core/type_numbers.hpp"
#include "core/value_text.hpp"

namespace vexo {

VEXO_DEFINE_RECORD_TYPE(WRAP_parent, type_number::WRAP_parent, "WRAP_parent", "")

bool WRAP_parent::own_get_edit_variable(std::string_view key, std::string& out) const {
  // An unknown key returns false and leaves out as it was.
  if (key == "ia") out = number_value(image_angle);
  else if (key == "al") out = number_value(image_alpha);
  else if (key == "ib") out = number_value(image_blend);
  else if (key == "xs") out = number_value(image_xscale);
  else if (key == "ys") out = number_value(image_yscale);
  else return false;
  return true;
}

// True means the key was known, not that the text was valid: "xs" with "abc" stores 0 and still
// returns true.
bool WRAP_parent::own_set_edit_variable(std::string_view key, std::string_view value) {
  if (key == "ia") image_angle = read_number_value(value);
  else if (key == "al") image_alpha = read_number_value(value);
  else if (key == "ib") image_blend = read_colour_value(value);
  else if (key == "xs") image_xscale = read_number_value(value);
  else if (key == "ys") image_yscale = read_number_value(value);
  else return false;
  return true;
}

}  // namespace vexo
