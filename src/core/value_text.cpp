#include "core/value_text.hpp"

#include <cfloat>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>

#include "runtime/number_text.hpp"

namespace vexo {

void append_number_value(std::string& out, double v) {
  if (std::isnan(v)) v = 0;
  if (std::isinf(v)) v = v > 0 ? DBL_MAX : -DBL_MAX;  // the largest text that reads back finite
  if (v == 0) v = 0;                                 // no "-0"
  // Whole numbers below 2^53 print as their integer digits, which is what fixed notation gives.
  if (v == std::trunc(v) && std::fabs(v) < 9007199254740992.0) {
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, static_cast<std::int64_t>(v));
    out.append(buf, r.ptr);
    return;
  }
  // Plain decimals only, never an exponent: fixed notation with the fewest digits that read
  // back to the same double, which for a whole number is the digits alone.
  // Below 2^31 a value with at most four decimals has one such text that reads back to it, and
  // the fewest decimals that do are what the shortest fixed notation gives.
  if (std::fabs(v) < 2147483648.0) {
    double p = 1;
    for (int d = 1; d <= 4; ++d) {
      p *= 10;
      const double m = std::nearbyint(v * p);
      if (m / p != v) continue;
      std::int64_t digits = static_cast<std::int64_t>(std::fabs(m));
      const std::int64_t scale = static_cast<std::int64_t>(p);
      char buf[24];
      char* end = buf + sizeof buf;
      char* at = end;
      for (int k = 0; k < d; ++k, digits /= 10) *--at = static_cast<char>('0' + digits % 10);
      *--at = '.';
      std::int64_t whole = static_cast<std::int64_t>(std::fabs(m)) / scale;
      do {
        *--at = static_cast<char>('0' + whole % 10);
        whole /= 10;
      } while (whole > 0);
      if (v < 0) *--at = '-';
      out.append(at, end);
      return;
    }
  }
  char buf[DBL_MAX_10_EXP + 32];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  out.append(buf, r.ptr);
}

std::string number_value(double v) {
  std::string out;
  append_number_value(out, v);
  return out;
}

double read_number_value(std::string_view text) {
  // Most values are short whole numbers: read those directly (exact below 2^53, and "-0" stays
  // negative zero as the full reading gives it); everything else takes the full reading.
  const std::size_t sign = !text.empty() && text[0] == '-';
  if (text.size() > sign && text.size() - sign <= 15) {
    std::int64_t n = 0;
    std::size_t i = sign;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) n = n * 10 + (text[i] - '0');
    if (i == text.size()) return sign ? -static_cast<double>(n) : static_cast<double>(n);
  }
  return number_or_zero(text);
}

bool read_flag_value(std::string_view text) { return read_number_value(text) > 0.5; }

int read_whole_value(std::string_view text) {
  const double v = std::floor(read_number_value(text));
  if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
  if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
  return static_cast<int>(v);
}

std::int64_t read_id_value(std::string_view text) {
  const double v = std::floor(read_number_value(text));
  if (!(v > -9.2e18)) return v != v ? 0 : INT64_MIN;
  if (v > 9.2e18) return INT64_MAX;
  return static_cast<std::int64_t>(v);
}

namespace {
std::string replace_all(std::string_view text, std::string_view from, std::string_view to) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    if (text.compare(i, from.size(), from) == 0) {
      out += to;
      i += from.size();
    } else {
      out += text[i++];
    }
  }
  return out;
}
}  // namespace

std::string caption_value(std::string_view caption) { return replace_all(caption, "\r\n", "/n"); }
std::string read_caption_value(std::string_view text) { return replace_all(text, "/n", "\r\n"); }

}  // namespace vexo
