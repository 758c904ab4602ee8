#pragma once
// Numbers as the game writes and reads them: whole numbers without a fraction part,
// others in the shortest form that reads back to the same value; independent of locale.
#include <string>
#include <string_view>

namespace vexo {

std::string format_number(double v);
void append_number(std::string& out, double v);

// Reads a decimal number (optional sign, digits, fraction, exponent). Leading and trailing
// blanks are allowed. Returns false for anything else and for values that are not finite.
bool parse_number(std::string_view text, double& out);

// The value text rule: a text that is not a finite decimal number reads as 0.
double number_or_zero(std::string_view text);

}  // namespace vexo
