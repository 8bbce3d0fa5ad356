#include "core/TextConvert.h"

#include <gtest/gtest.h>

#include <bit>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>

#include "tests/core/FileTestFolder.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

struct TReadCase {
  const char* text;
  double expected;
};

const TReadCase kReadCases[] = {
    {nullptr, 0.0},      {"", 0.0},          {"  -12.5e-1", -1.25},  {"\t3", 3.0},
    {"1.2.3", 1.23},     {"1e2e3", 1e23},    {"1e0.5", std::sqrt(10.0)},
    {"1e400", kInf},     {"-1e400", -kInf},  {"1e-400", 0.0},        {"-", -0.0},
    {"- 1", -0.0},       {"+INF", 0.0},      {".5", 0.5},            {"5.", 5.0},
    {"1,5", 1.0},        {"0x10", 0.0},      {"e5", 0.0},            {"1e", 1.0},
    {"+7", 7.0},         {"2.5E+2", 250.0},  {"\n5", 0.0},           {"0e400", 0.0},
    {"-0e400", -0.0},    {"0.0e999", 0.0},   {"12abc", 12.0},
};

struct TWriteCase {
  double value;
  const char* expected;
};

const TWriteCase kWriteCases[] = {
    {123456789012345678.0, "1.234567890123457e+17"},
    {1e15, "1000000000000000"},
    {1e16, "1e+16"},
    {2.5, "2.5"},
    {0.1, "0.1"},
    {100.0, "100"},
    {1e20, "1e+20"},
    {0.00001, "1e-05"},
    {0.0001, "0.0001"},
    {1.0 / 3.0, "0.3333333333333333"},
    {-1234.5, "-1234.5"},
    {0.0, "0"},
    {-0.0, "-0"},
    {1e-300, "1e-300"},
    {kInf, "+INF"},
    {-kInf, "-INF"},
    {kNan, "+NAN"},
    {-kNan, "-NAN"},
};

void CheckConversions() {
  for (const TReadCase& c : kReadCases) {
    SCOPED_TRACE(c.text ? c.text : "(null)");
    const double value = TextToDouble(c.text);
    EXPECT_FALSE(std::isnan(value));
    EXPECT_DOUBLE_EQ(value, c.expected);
    EXPECT_EQ(std::signbit(value), std::signbit(c.expected));
  }
  for (const TWriteCase& c : kWriteCases) EXPECT_EQ(DoubleToText(c.value), c.expected);
  EXPECT_EQ(IntToText(0), "0");
  EXPECT_EQ(IntToText(-42), "-42");
  EXPECT_EQ(IntToText(2147483647), "2147483647");
  EXPECT_EQ(IntToText(-2147483647 - 1), "-2147483648");
}

// Sets, for its lifetime, a locale whose decimal point is ','. It takes
// de_DE.UTF-8 when the system has it; otherwise it compiles a locale of the
// numeric category alone into a temporary folder, which takes a moment.
class TCommaLocale {
 public:
  TCommaLocale() : FSaved(std::setlocale(LC_ALL, nullptr)) {
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) CompileOwn();
  }
  ~TCommaLocale() {
    std::setlocale(LC_ALL, FSaved.c_str());
    if (FFolder) unsetenv("LOCPATH");
  }
  bool Active() const { return std::string(std::localeconv()->decimal_point) == ","; }

 private:
  void CompileOwn() {
    if (getenv("LOCPATH")) return;
    FFolder = std::make_unique<TTestFolder>();
    WriteBytes(*FFolder / "comma.src",
               "LC_NUMERIC\n"
               "decimal_point \"<U002C>\"\n"
               "thousands_sep \"<U002E>\"\n"
               "grouping 3;3\n"
               "END LC_NUMERIC\n");
    const std::string command = "localedef -c -i '" + (*FFolder / "comma.src") +
                                "' -f ANSI_X3.4-1968 '" + (*FFolder / "comma") +
                                "' >/dev/null 2>&1";
    // localedef warns of the categories left out and answers 1 for that; whether
    // it wrote the locale shows when it is set.
    if (std::system(command.c_str()) == -1) return;
    setenv("LOCPATH", FFolder->Path().c_str(), 1);
    std::setlocale(LC_ALL, "comma");
  }

  std::string FSaved;
  std::unique_ptr<TTestFolder> FFolder;
};

TEST(TextConvert, ReadsAndWritesNumbersAsTheTablesSay) { CheckConversions(); }

TEST(TextConvert, ResultsDoNotChangeUnderACommaDecimalLocale) {
  TCommaLocale locale;
  if (!locale.Active()) GTEST_SKIP() << "no locale with a comma decimal point can be set";
  char printed[16];
  std::snprintf(printed, sizeof printed, "%.1f", 1.5);
  ASSERT_STREQ(printed, "1,5");  // the locale really is in force
  CheckConversions();
}

TEST(TextConvert, WrittenNumbersReadBackExactly) {
  for (double value : {0.1, 1.0 / 3.0, 123.456, -2.5e-7, 6.02214076e23}) {
    EXPECT_EQ(TextToDouble(DoubleToText(value).c_str()), value);
  }
}

// The number a text names, read by strtod in the C locale: the oracle for
// the texts whose grammar the two share.
double Strtod(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

uint64_t Bits(double value) { return std::bit_cast<uint64_t>(value); }

// Worked examples of the double nearest to a text: a sum digit by digit, or a
// power applied after it, lands some units in the last place off these.
TEST(TextConvert, ReadsTheDoubleNearestToItsText) {
  constexpr double kMin = std::numeric_limits<double>::min();
  const TReadCase cases[] = {
      {"0.3333333333333333", 1.0 / 3.0},
      {"9.999999999999999e+22", 1e23},
      {"0.1", 0.1},
      {"123456789012345678", 123456789012345678.0},
      {"2.225073858507201e-308", std::nextafter(kMin, 0.0)},  // the largest subnormal
      {"2.225073858507201e-00308", std::nextafter(kMin, 0.0)},
      {"2.2250738585072014e-308", kMin},
      {"4.9406564584124654e-324", std::numeric_limits<double>::denorm_min()},
      {"9007199254740993", 9007199254740992.0},  // halfway: to the even one
      {"9007199254740995", 9007199254740996.0},
      {"0.000000000000000000001e21", 1.0},
      {"100000000000000000000000e-22", 10.0},
  };
  for (const TReadCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Bits(TextToDouble(c.text)), Bits(c.expected));
    EXPECT_EQ(Bits(TextToDouble(c.text)), Bits(Strtod(c.text)));
  }
}

// A mantissa of more digits than decide any rounding: one nonzero digit far
// past a halfway point still rounds up, as strtod rounds; zeros alone do not.
// A mantissa beyond the range of double that an exponent brings back reads
// as the number it names, and never as not-a-number.
TEST(TextConvert, ALongMantissaReadsAsTheNumberItNames) {
  const std::string zeros(900, '0');
  const std::string nines(400, '9');
  const struct {
    std::string text;
    double expected;
  } cases[] = {
      {"9007199254740993." + zeros + "1", 9007199254740994.0},
      {"9007199254740993." + zeros, 9007199254740992.0},
      {"9007199254740993" + zeros + "1e-901", 9007199254740994.0},
      {"0." + zeros + "9007199254740993" + "e916", 9007199254740992.0},
      {nines + "e-400", 1.0},
      {"-" + nines + "e-400", -1.0},
      {nines + "e-" + nines, 0.0},
      {"-" + nines + "e-" + nines, -0.0},
      {nines + "e400", kInf},
      {"1e" + nines, kInf},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 20) + "..." + c.text.substr(c.text.size() - 8));
    const double value = TextToDouble(c.text.c_str());
    EXPECT_EQ(Bits(value), Bits(c.expected));
    EXPECT_EQ(Bits(value), Bits(Strtod(c.text)));
  }
}

// Doubles of every magnitude and class, from random bits: the text
// DoubleToText writes, and the 17 digits that name each double exactly, read
// as strtod reads them; a second write and read of what was read changes no
// bit.
TEST(TextConvert, EveryWrittenNumberReadsAsStrtodReadsIt) {
  std::mt19937_64 random(20261215);
  for (int i = 0; i < 200000; ++i) {
    const double value = std::bit_cast<double>(random());
    if (!std::isfinite(value)) continue;
    const std::string written = DoubleToText(value);
    const double read = TextToDouble(written.c_str());
    ASSERT_EQ(Bits(read), Bits(Strtod(written))) << written;
    ASSERT_EQ(DoubleToText(read), written);
    char exact[32];
    std::snprintf(exact, sizeof exact, "%.17g", value);
    ASSERT_EQ(Bits(TextToDouble(exact)), Bits(value)) << exact;
  }
}

// What DoubleToText writes for the largest double (beyond it in the 16th
// digit) and for the smallest subnormal reads back as them, bit for bit; a
// number past the largest print is infinite, one below half the smallest
// subnormal a signed zero.
TEST(TextConvert, TheEdgesOfTheRangeReadBackAsPrinted) {
  constexpr double kMax = std::numeric_limits<double>::max();
  constexpr double kSmallest = std::numeric_limits<double>::denorm_min();
  const TReadCase cases[] = {
      {"1.797693134862316e+308", kMax}, {"-1.797693134862316e+308", -kMax}, {"179.7693134862316e306", kMax},
      {"1.797693134862317e+308", kInf}, {"-1.8e308", -kInf},                {"4.940656458412465e-324", kSmallest},
      {"-4.940656458412465e-324", -kSmallest}, {"1e-323", 2 * kSmallest}, {"2e-324", 0.0},
      {"-2e-324", -0.0},
  };
  for (const TReadCase& c : cases) {
    SCOPED_TRACE(c.text);
    const double value = TextToDouble(c.text);
    EXPECT_EQ(value, c.expected);
    EXPECT_EQ(std::signbit(value), std::signbit(c.expected));
  }
  for (const double value : {kMax, -kMax, kSmallest, -kSmallest}) {
    EXPECT_EQ(TextToDouble(DoubleToText(value).c_str()), value);
  }
}

// TextToAnyDouble takes the four words as DoubleToText writes them, after
// blanks and with nothing after them; every other text reads as TextToDouble
// reads it.
TEST(TextConvert, TextToAnyDoubleReadsTheWordsOfNonFiniteValues) {
  EXPECT_EQ(TextToAnyDouble("+INF"), kInf);
  EXPECT_EQ(TextToAnyDouble(" \t-INF"), -kInf);
  for (const char* text : {"+NAN", "\t+NAN", "-NAN"}) {
    const double value = TextToAnyDouble(text);
    EXPECT_TRUE(std::isnan(value)) << text;
    EXPECT_EQ(std::signbit(value), text[std::strlen(text) - 4] == '-') << text;
  }
  for (const char* text : {"+INFINITY", "+inf", "INF", "NAN", "+INF,1", "+NAN ", "-nan", "+INF\r\n"}) {
    const double value = TextToAnyDouble(text);
    EXPECT_EQ(value, 0.0) << text;
    EXPECT_EQ(std::signbit(value), text[0] == '-') << text;
  }
  for (const TReadCase& c : kReadCases) {
    if (c.text && std::strcmp(c.text, "+INF") == 0) continue;
    EXPECT_EQ(std::signbit(TextToAnyDouble(c.text)), std::signbit(TextToDouble(c.text)));
    EXPECT_EQ(TextToAnyDouble(c.text), TextToDouble(c.text));
  }
}

TEST(TextToInt, ReadsTheLeadingDecimalNumberAndSaturates) {
  struct {
    const char* text;
    int32_t value;
  } cases[] = {
      {"12abc", 12},       {"abc", 0},         {"", 0},           {nullptr, 0},
      {"1.9", 1},          {" \t\n-7", -7},    {"+4", 4},         {"- 1", 0},
      {"0x10", 0},         {"007", 7},         {"2147483647", INT32_MAX},
      {"2147483648", INT32_MAX}, {"-2147483648", INT32_MIN}, {"-99999999999999999999", INT32_MIN},
  };
  for (const auto& c : cases) EXPECT_EQ(TextToInt(c.text), c.value) << (c.text ? c.text : "null");
}

}  // namespace
