#include "base/number_text.hpp"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>

namespace vexo {
namespace {

// Whole numbers below this are written as their digits in the plain form (fixed notation gives the
// same digits, and no "-0").
constexpr double kPlainWhole = 0x1p53;
// And below this in the shortest form.
constexpr double kShortestWhole = 1e18;

char* put(char* at, std::string_view text) {
  std::memcpy(at, text.data(), text.size());
  return at + text.size();
}

// Any text from_chars reads whole is one parse_number takes, and to the same value: only blanks
// and a "+" need the slower look.
bool read_whole_text(std::string_view t, double& out) {
  double v = 0;
  const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
  if (r.ec != std::errc() || r.ptr != t.data() + t.size() || !std::isfinite(v)) return false;
  out = v;
  return true;
}

}  // namespace

char* write_whole_value(char* at, std::int64_t v) { return std::to_chars(at, at + kNumberTextRoom, v).ptr; }

char* write_number(char* at, double v, NumberForm form) {
  if (std::isnan(v)) v = 0;
  const double a = std::fabs(v);
  if (form == NumberForm::plain) {
    if (std::isinf(v)) v = v > 0 ? DBL_MAX : -DBL_MAX;  // the largest text that reads back finite
    if (a < kPlainWhole && v == std::trunc(v)) return write_whole_value(at, static_cast<std::int64_t>(v));
    return std::to_chars(at, at + kNumberTextRoom, v, std::chars_format::fixed).ptr;
  }
  if (std::isinf(v)) return put(at, v > 0 ? "1e308" : "-1e308");
  if (a < kShortestWhole && v == std::trunc(v)) return write_whole_value(at, static_cast<std::int64_t>(v));
  return std::to_chars(at, at + kNumberTextRoom, v).ptr;
}

void append_number(std::string& out, double v, NumberForm form) {
  char buf[kNumberTextRoom];
  out.append(buf, write_number(buf, v, form));
}

std::string number_value(double v) {
  std::string out;
  append_number(out, v, NumberForm::plain);
  return out;
}

std::string format_number(double v) {
  std::string out;
  append_number(out, v, NumberForm::shortest);
  return out;
}

bool parse_number(std::string_view t, double& out) {
  if (read_whole_text(t, out)) return true;
  while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
  while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  if (t.empty()) return false;
  // from_chars would accept "inf" and "nan" (and a second sign after the "+"); only plain decimal
  // text is a number here.
  std::size_t i = 0;
  if (t[i] == '-') ++i;
  bool digits = false;
  while (i < t.size() && t[i] >= '0' && t[i] <= '9') { ++i; digits = true; }
  if (i < t.size() && t[i] == '.') {
    ++i;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') { ++i; digits = true; }
  }
  if (!digits) return false;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    bool exp_digits = false;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') { ++i; exp_digits = true; }
    if (!exp_digits) return false;
  }
  if (i != t.size()) return false;
  return read_whole_text(t, out);
}

double read_number_value(std::string_view text) {
  double v = 0;
  return parse_number(text, v) ? v : 0.0;
}

bool read_flag_value(std::string_view text) { return read_number_value(text) > 0.5; }

int read_whole_value(std::string_view t) {
  int whole = 0;
  if (const auto r = std::from_chars(t.data(), t.data() + t.size(), whole);
      r.ec == std::errc() && r.ptr == t.data() + t.size())
    return whole;
  const double v = std::floor(read_number_value(t));
  if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
  if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
  return static_cast<int>(v);
}

std::int64_t read_id_value(std::string_view t) {
  // Exact as digits only where a double is too: larger ids read as the number they round to.
  constexpr std::int64_t kExact = std::int64_t{1} << 53;
  std::int64_t whole = 0;
  if (const auto r = std::from_chars(t.data(), t.data() + t.size(), whole);
      r.ec == std::errc() && r.ptr == t.data() + t.size() && whole < kExact && whole > -kExact)
    return whole;
  const double v = std::floor(read_number_value(t));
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
