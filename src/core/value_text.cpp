#include "core/value_text.hpp"

#include <climits>
#include <cmath>

#include "platform/number_text.hpp"

namespace vexo {

std::string number_value(double v) { return format_number(v); }
void append_number_value(std::string& out, double v) { append_number(out, v); }

double read_number_value(std::string_view text) { return number_or_zero(text); }

bool read_flag_value(std::string_view text) { return read_number_value(text) > 0.5; }

int read_colour_value(std::string_view text) {
  const double v = std::floor(read_number_value(text));
  if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
  if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
  return static_cast<int>(v);
}

}  // namespace vexo
