#include "core/value_text.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cfloat>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "base/number_text.hpp"

namespace vexo {

namespace {

using u128 = unsigned __int128;

constexpr std::uint64_t kPow10[20] = {1ull,
                                      10ull,
                                      100ull,
                                      1000ull,
                                      10000ull,
                                      100000ull,
                                      1000000ull,
                                      10000000ull,
                                      100000000ull,
                                      1000000000ull,
                                      10000000000ull,
                                      100000000000ull,
                                      1000000000000ull,
                                      10000000000000ull,
                                      100000000000000ull,
                                      1000000000000000ull,
                                      10000000000000000ull,
                                      100000000000000000ull,
                                      1000000000000000000ull,
                                      10000000000000000000ull};
// The powers of ten a double holds exactly.
constexpr double kExactPow10[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
// Their inverses, rounded.
constexpr double kInversePow10[20] = {1e0,   1e-1,  1e-2,  1e-3,  1e-4,  1e-5,  1e-6,  1e-7,  1e-8,  1e-9,
                                      1e-10, 1e-11, 1e-12, 1e-13, 1e-14, 1e-15, 1e-16, 1e-17, 1e-18, 1e-19};
constexpr std::uint64_t kHidden = std::uint64_t{1} << 52;

// A positive normal double as m * 2^e, m with its hidden bit.
void split_double(double v, std::uint64_t& m, int& e) {
  const auto bits = std::bit_cast<std::uint64_t>(v);
  m = (bits & (kHidden - 1)) | kHidden;
  e = static_cast<int>(bits >> 52 & 0x7ff) - 1075;
}

// Whether the decimal scaled/2^s (exact, scaled = d * 10^k * 2^s) lies within the rounding interval of
// m * 2^-s scaled alike: half a unit of the last place either side, a quarter below when m is a power of
// two (the next double down is nearer), the ends included when m is even (they read back to it).
// Distance times four must fit in its type.
template <class Distance>
bool reads_back(Distance distance, bool below, std::uint64_t m, std::uint64_t p) {
  if (distance >= p) return false;
  const Distance x = (below && m == kHidden ? 4 : 2) * distance;
  return x < p || (x == p && (m & 1) == 0);
}

enum class Probe { none, found, unsure };

// The decimal with k fraction digits nearest |v| = m * 2^-s (1 <= s <= 61), as its digits n, when it
// reads back as v. Distances here are below 2^61.
Probe probe_fraction_digits(std::uint64_t m, int s, int k, std::uint64_t& n) {
  const std::uint64_t p = kPow10[k];
  const u128 scaled = static_cast<u128>(m) * p;
  const auto low = static_cast<std::uint64_t>(scaled);
  const std::uint64_t step = std::uint64_t{1} << s;  // one unit of the k-th decimal place, scaled
  const std::uint64_t rest = low & (step - 1);
  const std::uint64_t below = (static_cast<std::uint64_t>(scaled >> 64) << (64 - s)) | (low >> s);
  const bool down = reads_back(rest, true, m, p), up = reads_back(step - rest, false, m, p);
  if (!down && !up) return Probe::none;
  if (2 * rest == step) return Probe::unsure;  // halfway between two: left to the general conversion
  // The nearer one, unless only the other reads back (below a power of two the interval is narrower
  // under v than over it).
  const bool nearer_up = 2 * rest > step;
  n = (nearer_up ? up : !down) ? below + 1 : below;
  return Probe::found;
}

// The fewest digits after the point that are sure to find a decimal within v's rounding interval when
// one unit of v's last place is 2^-s: the first k with 10^-k <= 2^-s.
constexpr std::array<int, 64> kSureDigits = [] {
  std::array<int, 64> t{};
  for (int s = 0; s < 64; ++s) {
    int k = 0;
    while (k < 19 && kPow10[k] < (std::uint64_t{1} << s)) ++k;
    t[s] = k;
  }
  return t;
}();

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Writes the four digits of v (v < 10^4) at `at`.
inline void put4(char* at, std::uint32_t v) {
  std::memcpy(at, kDigitPairs + 2 * (v / 100), 2);
  std::memcpy(at + 2, kDigitPairs + 2 * (v % 100), 2);
}

// Writes n (n < 10^count) as exactly `count` digits, leading zeros included, ending at `end`.
char* put_digits(char* end, std::uint64_t n, int count) {
  char* at = end;
  // Blocks of eight split in halves of four: the digit pairs do not wait for each other.
  for (; count >= 8; count -= 8) {
    const auto block = static_cast<std::uint32_t>(n % 100000000);
    n /= 100000000;
    put4(at -= 4, block % 10000);
    put4(at -= 4, block / 10000);
  }
  auto rest = static_cast<std::uint32_t>(n);
  if (count >= 4) {
    put4(at -= 4, rest % 10000);
    rest /= 10000;
    count -= 4;
  }
  for (; count >= 2; count -= 2, rest /= 100) std::memcpy(at -= 2, kDigitPairs + 2 * (rest % 100), 2);
  if (count) *--at = static_cast<char>('0' + rest);
  return at;
}

// The eight decimal digits of v (v < 10^8), leading zeros included, as characters in text order.
// The halves of four digits, their pairs and the pairs' digits are split in all lanes at once; the
// multipliers divide exactly throughout that range.
inline std::uint64_t eight_digit_chars(std::uint32_t v) {
  std::uint64_t x = v;
  x += (0x100000000ull - 10000) * ((x * 0x68DB8BBull) >> 40);
  x += (0x10000ull - 100) * (((x * 0x147Bull) >> 19) & 0x0000007F0000007Full);
  x += (0x100ull - 10) * (((x * 0x67ull) >> 10) & 0x000F000F000F000Full);
  // The last digit is in the lowest byte now.
  if constexpr (std::endian::native == std::endian::little) x = __builtin_bswap64(x);
  return x | 0x3030303030303030ull;
}

// How many decimal digits n has (none for 0), n < 10^19.
inline int decimal_digits(std::uint64_t n) {
  const auto below = static_cast<int>((std::bit_width(n) * 1233) >> 12);  // from log2: right or one short
  return below + (n >= kPow10[below]);
}

// The first `count` (1..8) of those characters in a word, to be stored whole.
inline std::uint64_t first_chars(std::uint64_t chars, int count) {
  const int drop = 8 * (8 - count);
  if constexpr (std::endian::native == std::endian::little) return chars >> drop;
  return chars << drop;
}

// The shortest plain decimal that reads back as v, for v not whole and 2^-9 <= |v| < 2^53: the fewest
// fraction digits whose nearest decimal lies in v's rounding interval, that decimal nearest v. This is
// what the general conversion (to_chars, fixed, shortest) gives. Written from `out` on; returns its end,
// or null where this cannot decide.
char* write_short_fraction(char* out, double v) {
  const double a = std::fabs(v);
  std::uint64_t m;
  int e;
  split_double(a, m, e);
  const int s = -e;  // 1..61 in this range
  const auto whole = static_cast<std::uint64_t>(a);
  // The most digits after the point that keep n below 10^18: enough for the 17 significant digits that
  // always read back.
  const int whole_digits = decimal_digits(whole);
  const int most = whole_digits > 0 ? 18 - whole_digits : (a < 0.1 ? 19 : 18);
  // More digits never lose a decimal found with fewer, so the fewest is searched for, below one of
  // two counts known to find one: v's own digits (v is m / 2^s, which has s - (m's trailing zero bits)
  // digits after the point), or the count at which decimals lie closer together than the interval is
  // wide. Below the second, one is found only by luck, so the count one below it is tried first: most
  // values end there or at it.
  const int exact = s - std::countr_zero(m);
  int k = std::min(kSureDigits[s], most);
  int lo = 1, hi;
  std::uint64_t n = 0, at = 0;
  Probe r;
  if (exact <= k) {
    hi = exact;
    if (probe_fraction_digits(m, s, hi, n) != Probe::found) return nullptr;
  } else {
    // The count one below and the sure count, worked out side by side: neither waits for the other.
    std::uint64_t at_sure = 0;
    r = k > 1 ? probe_fraction_digits(m, s, k - 1, at) : Probe::none;
    const Probe sure = probe_fraction_digits(m, s, k, at_sure);
    if (r == Probe::unsure) return nullptr;
    if (r == Probe::found) {
      // Lucky once; twice is rarer still, and then the value is likely a short decimal.
      n = at;
      lo = hi = k - 1;
      if (hi > 1) {
        r = probe_fraction_digits(m, s, hi - 1, at);
        if (r == Probe::unsure) return nullptr;
        if (r == Probe::found) {
          n = at;
          hi = hi - 1;
          lo = 1;
        }
      }
    } else if (sure == Probe::found) {
      n = at_sure;
      lo = hi = k;
    } else {
      if (sure == Probe::unsure) return nullptr;
      for (++k;; ++k) {
        if (k > most) return nullptr;
        r = probe_fraction_digits(m, s, k, n);
        if (r == Probe::unsure) return nullptr;
        if (r == Probe::found) break;
      }
      lo = hi = k;
    }
  }
  while (lo < hi) {
    const int mid = (lo + hi) / 2;
    r = probe_fraction_digits(m, s, mid, at);
    if (r == Probe::unsure) return nullptr;
    if (r == Probe::found) {
      hi = mid;
      n = at;
    } else {
      lo = mid + 1;
    }
  }
  k = hi;
  const std::uint64_t p = kPow10[k];
  // Never a whole number (the neighbours of a double that is not whole are nearer than one), so the
  // whole part is v's.
  if (n < whole * p || n - whole * p >= p) return nullptr;
  // Written forward in whole words where they fit: what a word writes past its digits is written
  // over next, or lies past the end.
  const int whole_width = std::max(whole_digits, 1);
  char* cursor = out;
  *cursor = '-';
  cursor += v < 0;
  if (whole < 100000000) {
    const std::uint64_t chars = first_chars(eight_digit_chars(static_cast<std::uint32_t>(whole)), whole_width);
    std::memcpy(cursor, &chars, sizeof chars);
    cursor += whole_width;
  } else {
    cursor += whole_width;
    put_digits(cursor, whole, whole_width);
  }
  *cursor++ = '.';
  const std::uint64_t fraction = n - whole * p;
  if (k <= 16) {
    const std::uint64_t sixteen = fraction * kPow10[16 - k];  // the digits first, then zeros
    const std::uint64_t high = eight_digit_chars(static_cast<std::uint32_t>(sixteen / 100000000));
    const std::uint64_t low = eight_digit_chars(static_cast<std::uint32_t>(sixteen % 100000000));
    std::memcpy(cursor, &high, sizeof high);
    std::memcpy(cursor + 8, &low, sizeof low);
  } else {
    put_digits(cursor + k, fraction, k);
  }
  return cursor + k;
}

// Whether c (positive, normal) is the double nearest w / 10^k, ties to even.
bool nearest_of_decimal(double c, std::uint64_t w, int k) {
  std::uint64_t m;
  int e;
  split_double(c, m, e);
  if (e > 0 || e < -63) return false;
  const u128 exact = static_cast<u128>(w) << -e;  // w / 10^k scaled by 10^k * 2^-e
  const u128 candidate = static_cast<u128>(m) * kPow10[k];
  return exact >= candidate ? reads_back(exact - candidate, false, m, kPow10[k])
                            : reads_back(candidate - exact, true, m, kPow10[k]);
}

// Eight decimal digits at p as their value, or -1 when they are not all digits.
std::int64_t eight_digits(const char* p) {
  std::uint64_t v;
  std::memcpy(&v, p, 8);
  if constexpr (std::endian::native != std::endian::little) v = __builtin_bswap64(v);
  if (((v & 0xF0F0F0F0F0F0F0F0ull) | (((v + 0x0606060606060606ull) & 0xF0F0F0F0F0F0F0F0ull) >> 4)) !=
      0x3333333333333333ull)
    return -1;
  v -= 0x3030303030303030ull;
  v = v * 10 + (v >> 8);
  v = (((v & 0x000000FF000000FFull) * (100 + (1000000ull << 32))) +
       (((v >> 16) & 0x000000FF000000FFull) * (1 + (10000ull << 32)))) >>
      32;
  return static_cast<std::int64_t>(v & 0xffffffffu);
}

// Plain decimal text ("-" optional, digits, optionally "." and digits) of at most 19 significant
// digits, as the writer makes it: its sign, its digits as a whole number and how many of them follow
// the point. False for any other text, which the full reading takes.
struct PlainDecimal {
  bool negative = false;
  std::uint64_t digits = 0;
  int fraction = 0;
};

[[gnu::always_inline]] inline bool split_plain_decimal(std::string_view text, PlainDecimal& d) {
  const char* p = text.data();
  const char* const end = p + text.size();
  const bool negative = p != end && *p == '-';
  p += negative;
  const char* const first = p;
  std::uint64_t w = 0;
  std::ptrdiff_t significant = 0;  // past 19 w has wrapped, and the text goes to the full reading
  // Long runs of digits eight at a time, the rest one by one.
  auto run = [&] {
    while (end - p >= 8 && significant <= 11) {
      const std::int64_t eight = eight_digits(p);
      if (eight < 0) break;
      w = w * 100000000 + static_cast<std::uint64_t>(eight);
      significant += 8;
      p += 8;
    }
    const char* const from = p;
    for (; p != end; ++p) {
      const unsigned digit = static_cast<unsigned char>(*p) - unsigned{'0'};
      if (digit > 9) break;
      w = w * 10 + digit;
    }
    significant += p - from;
  };
  while (p != end && *p == '0') ++p;
  run();
  if (p == first) return false;
  int fraction = 0;
  if (p != end && *p == '.') {
    const char* const point = ++p;
    if (w == 0)
      while (p != end && *p == '0') ++p;
    run();
    if (p == point) return false;
    fraction = static_cast<int>(p - point);
  }
  if (p != end || significant > 19) return false;
  d.negative = negative;
  d.digits = w;
  d.fraction = fraction;
  return true;
}

// The double nearest the decimal, exactly as the full reading finds it; false where this cannot tell.
[[gnu::always_inline]] inline bool nearest_double(const PlainDecimal& d, double& out) {
  const std::uint64_t w = d.digits;
  const int fraction = d.fraction;
  double a;
  if (w == 0) {
    a = 0;
  } else if (fraction == 0) {
    a = static_cast<double>(w);  // one rounding
  } else if (w <= (std::uint64_t{1} << 53) && fraction <= 22) {
    a = static_cast<double>(w) / kExactPow10[fraction];  // both exact: one rounding
  } else if (fraction <= 19) {
    // Three roundings (w, the inverse power, the product) put the guess within three units of the
    // last place of the nearest double, and nearly always within one: an exact test picks it out
    // among the two either side, and a miss leaves the text to the full reading.
    const auto guess = std::bit_cast<std::uint64_t>(static_cast<double>(w) * kInversePow10[fraction]);
    bool hit = false;
    for (const std::int64_t step : {0, -1, 1, -2, 2}) {
      const double c = std::bit_cast<double>(guess + static_cast<std::uint64_t>(step));
      if (c >= DBL_MIN && c <= DBL_MAX && nearest_of_decimal(c, w, fraction)) {
        a = c;
        hit = true;
        break;
      }
    }
    if (!hit) return false;
  } else {
    return false;
  }
  out = d.negative ? -a : a;
  return true;
}

}  // namespace

char* write_number_value(char* at, double v) {
  if (std::isnan(v)) v = 0;
  if (std::isinf(v)) v = v > 0 ? DBL_MAX : -DBL_MAX;  // the largest text that reads back finite
  const double a = std::fabs(v);
  // Whole numbers below 2^53 print as their integer digits, which is what fixed notation gives
  // (and no "-0").
  if (a < 0x1p53) {
    const auto whole = static_cast<std::int64_t>(v);
    if (static_cast<double>(whole) == v) return write_whole_value(at, whole);
  }
  // Plain decimals only, never an exponent: fixed notation with the fewest digits that read
  // back to the same double.
  if (a >= 0x1p-9 && a < 0x1p53)
    if (char* end = write_short_fraction(at, v)) return end;
  return std::to_chars(at, at + kNumberTextRoom, v, std::chars_format::fixed).ptr;
}

char* write_whole_value(char* at, std::int64_t v) {
  // Below 10^8 either way (positions, colours, ids) in one word; the room is there.
  const std::uint64_t magnitude = v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
  if (magnitude >= 100000000) return std::to_chars(at, at + 24, v).ptr;
  *at = '-';
  at += v < 0;
  const int digits = std::max(decimal_digits(magnitude), 1);
  const std::uint64_t chars = first_chars(eight_digit_chars(static_cast<std::uint32_t>(magnitude)), digits);
  std::memcpy(at, &chars, sizeof chars);
  return at + digits;
}

void append_number_value(std::string& out, double v) {
  char buf[kNumberTextRoom];
  out.append(buf, write_number_value(buf, v));
}

std::string number_value(double v) {
  std::string out;
  append_number_value(out, v);
  return out;
}

double read_number_value(std::string_view text) {
  PlainDecimal d;
  double v;
  if (split_plain_decimal(text, d) && nearest_double(d, v)) return v;
  return number_or_zero(text);
}

bool read_flag_value(std::string_view text) { return read_number_value(text) > 0.5; }

int read_whole_value(std::string_view text) {
  // Whole texts (colours, most ids) need no double.
  if (PlainDecimal d; split_plain_decimal(text, d) && d.fraction == 0) {
    if (d.digits >= (d.negative ? std::uint64_t{1} << 31 : static_cast<std::uint64_t>(INT_MAX)))
      return d.negative ? INT_MIN : INT_MAX;
    return d.negative ? -static_cast<int>(d.digits) : static_cast<int>(d.digits);
  }
  const double v = std::floor(read_number_value(text));
  if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
  if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
  return static_cast<int>(v);
}

std::int64_t read_id_value(std::string_view text) {
  if (PlainDecimal d; split_plain_decimal(text, d) && d.fraction == 0 && d.digits < std::uint64_t{1} << 53)
    return d.negative ? -static_cast<std::int64_t>(d.digits) : static_cast<std::int64_t>(d.digits);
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
