#pragma once
// Numbers as text: the one place the game writes and reads them. Nothing here depends on the
// process locale.
//
// One writer, write_number(), in two forms, because two kinds of text already on disk and in
// tools' hands differ and both must keep every byte:
// - NumberForm::plain, level text (the record protocol's values, so level files, the store's
//   payloads, the clipboard, autosaves): plain decimals, never an exponent, so that any reader of
//   level text, down to a hand-typed one, takes the value; an infinity is written as the largest
//   finite double's 309 digits, which reads back finite.
// - NumberForm::shortest, dumps (`--dump` lines), messages and field tables: the shortest text
//   that reads back, with an exponent where that is shorter ("1e-05", "6.02214076e+23"); an
//   infinity is "1e308" or "-1e308".
// Both write whole numbers (below 2^53 plain, below 10^18 shortest) as their digits, every other
// finite number with the fewest digits that read back to the same double, NaN as "0", and no "-0".
//
// Two readers: the strict one, parse_number(), tells a number from anything else; the lenient
// ones, read_number_value() and the readers built on it, take what is not a number as 0, so that
// hand-typed level text cannot break an entity.
#include <cfloat>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vexo {

enum class NumberForm { plain, shortest };

// Room enough for any number in either form (the largest double's plain decimals), and for any
// whole number.
inline constexpr std::size_t kNumberTextRoom = DBL_MAX_10_EXP + 32;

// ---- the writer
// Writes v at `at`, which has room for kNumberTextRoom characters; returns the end of the text.
char* write_number(char* at, double v, NumberForm form);
// Whole numbers, the same in both forms.
char* write_whole_value(char* at, std::int64_t v);
void append_number(std::string& out, double v, NumberForm form);

// Level text's values.
inline char* write_number_value(char* at, double v) { return write_number(at, v, NumberForm::plain); }
inline void append_number_value(std::string& out, double v) { append_number(out, v, NumberForm::plain); }
std::string number_value(double v);
inline std::string flag_value(bool v) { return v ? "1" : "0"; }
// Dumps' and messages' numbers.
std::string format_number(double v);

// ---- the strict reader
// A decimal number (optional sign, digits, fraction, exponent), blanks and tabs allowed either
// side. False for anything else and for values that are not finite ("inf", "nan", "1e999").
bool parse_number(std::string_view text, double& out);

// ---- the lenient readers
// The strict reading, and 0 for any text that is not a finite decimal number.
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
