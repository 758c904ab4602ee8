#pragma once
// Value texts of the record protocol. Numbers in plain decimals: whole ones without a fraction
// part or point, others with the fewest digits that read back to the same double (never an
// exponent); flags "1"/"0". Reading is lenient: text that is not a finite decimal number reads
// as 0, so hand-typed level text cannot break an entity. Neither direction depends on the
// process locale.
#include <cfloat>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vexo {

std::string number_value(double v);
void append_number_value(std::string& out, double v);
inline std::string flag_value(bool v) { return v ? "1" : "0"; }

// The same straight into a buffer with room for kNumberTextRoom characters (the largest double's
// plain decimals), returning the end of what was written; whole numbers as their digits, which
// need room for 24. Both may write past the end they return, within that room.
inline constexpr std::size_t kNumberTextRoom = DBL_MAX_10_EXP + 32;
char* write_number_value(char* at, double v);
char* write_whole_value(char* at, std::int64_t v);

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
