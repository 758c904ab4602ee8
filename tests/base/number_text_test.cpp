// Numbers as text: the plain form of level text, the shortest form of dumps, the strict reader
// and the lenient readers of numbers, flags and colours.
#include <gtest/gtest.h>

#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "platform/random.hpp"
#include "base/number_text.hpp"

namespace vexo {
namespace {

// The lenient reading as the strict one defines it.
double strict_or_zero(std::string_view text) {
  double v = 0;
  return parse_number(text, v) ? v : 0.0;
}

TEST(NumberText, WholeNumbersHaveNoFractionAndOthersRoundTrip) {
  struct Case {
    double v;
    const char* text;
  };
  const Case cases[] = {{0, "0"},           {-0.0, "0"},        {12, "12"},   {-3, "-3"}, {0.5, "0.5"},
                        {0.1, "0.1"},       {1e15, "1000000000000000"},       {2.5e-7, "2.5e-07"},
                        {16777215, "16777215"}};
  for (const Case& c : cases) EXPECT_EQ(format_number(c.v), c.text) << c.v;
  for (double v : {0.1, 1.0 / 3, -123.456789, 6.02214076e23, 5e-324}) {
    double back = 0;
    ASSERT_TRUE(parse_number(format_number(v), back)) << v;
    EXPECT_EQ(back, v);
  }
  for (const char* bad : {"", "abc", "1,5", "nan", "inf", "1e999", "--1", "1e", "0x10"}) {
    double out = 7;
    EXPECT_FALSE(parse_number(bad, out)) << bad;
    EXPECT_EQ(read_number_value(bad), 0) << bad;
  }
  EXPECT_EQ(read_number_value(" 2.5 "), 2.5);
}


TEST(ValueText, NumbersAreWrittenAsPlainDecimals) {
  const struct {
    double v;
    const char* text;
  } cases[] = {
      {0, "0"},          {-0.0, "0"},         {100, "100"},       {16777215, "16777215"},
      {-4, "-4"},        {12.5, "12.5"},      {0.1, "0.1"},       {-0.5, "-0.5"},
      {1.0 / 3, "0.3333333333333333"},        {1e-7, "0.0000001"}, {1e21, "1000000000000000000000"},
      {std::numeric_limits<double>::quiet_NaN(), "0"},
      // whole numbers written a word at a time below 10^8, by the general digits from there on
      {1, "1"},          {-1, "-1"},          {99999999, "99999999"}, {-99999999, "-99999999"},
      {100000000, "100000000"},               {9007199254740991, "9007199254740991"},
  };
  for (const auto& c : cases) EXPECT_EQ(number_value(c.v), c.text) << c.v;
  for (std::int64_t n = -100000000; n <= 100000000; n += n > -20000 && n < 20000 ? 1 : 9973)
    ASSERT_EQ(number_value(static_cast<double>(n)), std::to_string(n));
  // Infinity is written as the largest finite number, which reads back.
  EXPECT_EQ(read_number_value(number_value(INFINITY)), std::numeric_limits<double>::max());
  EXPECT_EQ(read_number_value(number_value(-INFINITY)), -std::numeric_limits<double>::max());
}

TEST(ValueText, EveryWrittenNumberReadsBackExactly) {
  Random r(3);
  for (int i = 0; i < 20000; ++i) {
    const double scale = std::pow(10.0, static_cast<int>(r.below_int(40)) - 20);
    const double v = (r.below(2) - 1) * scale;
    const std::string t = number_value(v);
    ASSERT_EQ(read_number_value(t), v) << t;
    ASSERT_EQ(t.find_first_of("eE"), std::string::npos) << t;
  }
  for (double v : {std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::max(),
                   std::numeric_limits<double>::min(), -123456789012345678.0})
    EXPECT_EQ(read_number_value(number_value(v)), v);
}

// Whole numbers go through integer conversions, and text is read by from_chars before the strict
// syntax is looked at; they must give the general reading's and writing's texts and values
// exactly, near their limits too.
TEST(ValueText, ShortcutsAgreeWithTheGeneralConversions) {
  auto general = [](double v) {
    char buf[400];
    return std::string(buf, std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed).ptr);
  };
  Random r(7);
  std::vector<double> values = {0.1 + 0.2, 2147483647.9999, 2147483648.5, -2147483647.25, 9007199254740991,
                                9007199254740992, 9007199254740993.0, 0.0001, 0.00005, 1e15 + 0.5, -1e-4};
  for (int i = 0; i < 20000; ++i) {
    const int decimals = static_cast<int>(r.below_int(6));
    const double whole = std::floor(r.below(1) * std::pow(10.0, static_cast<double>(r.below_int(12))));
    const double v = (whole + std::floor(r.below(1) * std::pow(10.0, decimals)) / std::pow(10.0, decimals)) *
                     (r.below_int(2) ? 1 : -1);
    values.push_back(v);
    values.push_back(r.below(4096) - 2048);
  }
  for (double v : values) {
    if (v == 0) continue;  // written as "0" either way, the general one keeps a sign
    const std::string t = number_value(v);
    ASSERT_EQ(t, general(v)) << v;
    ASSERT_EQ(read_number_value(t), v) << t;
  }
  for (const char* t : {"-0", "007", "123456789012345", "1234567890123456", "-999999999999999", "12a", "+5", " 5", "-",
                        ""}) {
    EXPECT_EQ(read_number_value(t), strict_or_zero(t)) << t;
    EXPECT_EQ(std::signbit(read_number_value(t)), std::signbit(strict_or_zero(t))) << t;
  }
}

// Every fraction digit count the writer can choose, near powers of two (where the interval is narrower
// below) and at random bit patterns, against the general conversion; and decimal texts of up to 19
// significant digits read against the strict reading, bit for bit.
TEST(ValueText, ExactShortcutsAgreeAcrossTheRange) {
  auto general = [](double v) {
    char buf[400];
    return std::string(buf, std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed).ptr);
  };
  Random r(11);
  std::vector<double> values;
  for (int e = -12; e <= 54; ++e) {
    const double p = std::ldexp(1.0, e);
    for (double v : {p, std::nextafter(p, 0.0), std::nextafter(p, 1e300), 3 * p / 2})
      for (double sign : {1.0, -1.0}) values.push_back(sign * v);
  }
  for (int i = 0; i < 200000; ++i) {
    const double unit = r.unit();
    values.push_back(std::ldexp(0.5 + unit / 2, static_cast<int>(r.below_int(66)) - 12) * (i % 2 ? 1 : -1));
    values.push_back(r.below(600));
  }
  for (double v : values) {
    if (v == 0) continue;
    const std::string t = number_value(v);
    ASSERT_EQ(t, general(v)) << v;
    ASSERT_EQ(read_number_value(t), v) << t;
  }
  for (int i = 0; i < 200000; ++i) {
    std::string t = r.below_int(2) ? "-" : "";
    for (int d = static_cast<int>(r.below_int(8)); d >= 0; --d) t += static_cast<char>('0' + r.below_int(10));
    if (r.below_int(4)) {
      t += '.';
      for (int d = static_cast<int>(r.below_int(22)); d >= 0; --d) t += static_cast<char>('0' + r.below_int(10));
    }
    const double fast = read_number_value(t), full = strict_or_zero(t);
    ASSERT_EQ(std::memcmp(&fast, &full, sizeof fast), 0) << t;
  }
  // Texts exactly halfway between two doubles (from 2^50 on they need at most 19 digits) read to the
  // even one.
  for (int i = 0; i < 20000; ++i) {
    const double d = std::ldexp(1 + r.unit(), 50 + static_cast<int>(r.below_int(3)));
    int e;
    std::frexp(d, &e);
    const auto eighths = static_cast<std::uint64_t>(std::ldexp(d, 3)) + (std::uint64_t{1} << (e - 51));
    const std::string t = std::to_string(eighths >> 3) + "." + std::to_string(1000 + (eighths & 7) * 125).substr(1);
    ASSERT_EQ(read_number_value(t), strict_or_zero(t)) << t;
  }
}

TEST(ValueText, ReadingNumbersFlagsAndColours) {
  const struct {
    const char* text;
    double number;
  } numbers[] = {
      {"12.5", 12.5}, {"-3", -3},   {"1e3", 1000}, {".5", 0.5}, {"", 0},       {"abc", 0},    {"1,5", 0},
      {"0x10", 0},    {"nan", 0},   {"inf", 0},    {"1e400", 0}, {"12abc", 0}, {"--1", 0},    {"-", 0},
  };
  for (const auto& c : numbers) EXPECT_EQ(read_number_value(c.text), c.number) << '"' << c.text << '"';

  EXPECT_FALSE(read_flag_value("0"));
  EXPECT_FALSE(read_flag_value("0.5"));
  EXPECT_TRUE(read_flag_value("0.51"));
  EXPECT_TRUE(read_flag_value("1"));
  EXPECT_FALSE(read_flag_value("yes"));
  EXPECT_EQ(flag_value(true), "1");
  EXPECT_EQ(flag_value(false), "0");

  EXPECT_EQ(read_whole_value("255.9"), 255);
  EXPECT_EQ(read_whole_value("16777215"), 16777215);
  EXPECT_EQ(read_whole_value("-0.5"), -1);
  EXPECT_EQ(read_whole_value("1e30"), INT_MAX);
  EXPECT_EQ(read_whole_value("-1e30"), INT_MIN);
  // Whole texts are read as integers; at and past the ends of int they are held as the general
  // reading holds them.
  for (const char* t : {"2147483646", "2147483647", "2147483648", "-2147483647", "-2147483648", "-2147483649",
                        "99999999999999999999", "-0", "007", "12.", ".5"}) {
    const double v = std::floor(strict_or_zero(t));
    EXPECT_EQ(read_whole_value(t), v >= INT_MAX ? INT_MAX : v <= INT_MIN ? INT_MIN : static_cast<int>(v)) << t;
  }
  EXPECT_EQ(read_id_value("9007199254740991"), 9007199254740991);
  EXPECT_EQ(read_id_value("-17"), -17);
  EXPECT_EQ(read_id_value("17.9"), 17);
  EXPECT_EQ(read_id_value("1e30"), INT64_MAX);
}

}  // namespace
}  // namespace vexo
