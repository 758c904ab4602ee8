#include "base/number_text.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>

namespace vexo {

void append_number(std::string& out, double v) {
  char buf[64];
  if (v == 0) v = 0;  // no "-0"
  if (std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 1e18) {
    auto r = std::to_chars(buf, buf + sizeof buf, static_cast<long long>(v));
    out.append(buf, r.ptr);
    return;
  }
  if (!std::isfinite(v)) {
    out += std::isnan(v) ? "0" : (v > 0 ? "1e308" : "-1e308");
    return;
  }
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr);
}

std::string format_number(double v) {
  std::string s;
  append_number(s, v);
  return s;
}

bool parse_number(std::string_view t, double& out) {
  while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
  while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  if (t.empty()) return false;
  // from_chars would accept "inf" and "nan"; only plain decimal text is a number here.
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
  double v = 0;
  auto r = std::from_chars(t.data(), t.data() + t.size(), v);
  if (r.ec != std::errc() || r.ptr != t.data() + t.size() || !std::isfinite(v)) return false;
  out = v;
  return true;
}

double number_or_zero(std::string_view text) {
  double v = 0;
  return parse_number(text, v) ? v : 0.0;
}

}  // namespace vexo
