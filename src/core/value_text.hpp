#pragma once
#include <cstdint>
// Value texts of the record protocol. Numbers in plain decimals: whole ones without a fraction
// part or point, others with the fewest digits that read back to the same double (never an
// exponent); flags "1"/"0". Reading is lenient: text that is not a finite decimal number reads
// as 0, so hand-typed level text cannot break an entity. Neither direction depends on the
// process locale.
#include <string>
#include <string_view>

namespace vexo {

std::string number_value(double v);
void append_number_value(std::string& out, double v);
inline std::string flag_value(bool v) { return v ? "1" : "0"; }

double read_number_value(std::string_view text);
bool read_flag_value(std::string_view text);  // true above 0.5
// Whole numbers (colours, ids): rounded down, then held within int so that any finite number
// converts safely.
int read_whole_value(std::string_view text);
// An entity id: read rounded down, held within 64 bits.
std::int64_t read_id_value(std::string_view text);

// Captions keep to one line: every CR LF is written as the two characters "/n", and every "/n"
// is read back as CR LF.
std::string caption_value(std::string_view caption);
std::string read_caption_value(std::string_view text);

}  // namespace vexo
