/*
 * Pins down a decimal type made of a coefficient of up to 96 bits, a sign and a scale of 0 to 28
 * decimal places. Most tests walk a table of cases, turning text into values with D and comparing
 * the result as text, because text shows the scale while == compares by value alone. Results too
 * long for 96 bits give up decimal places, and throw once there are none left to give. The last
 * test joins arithmetic, comparison and float conversion on a grid of 0.05 steps.
 */
#include "base/Decimal.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

namespace {

using OV::Decimal;

constexpr const char* kMax96 = "79228162514264337593543950335";  // 2^96 - 1

// Throws on text that does not parse, so a typing slip in a table fails its test instead of
// dereferencing an empty optional.
Decimal D(const char* text) {
  auto d = Decimal::Parse(text);
  if (!d) throw std::invalid_argument(std::string("bad decimal in test: ") + text);
  return *d;
}

// Any operator other than '+' subtracts.
Decimal Apply(const Decimal& a, char op, const Decimal& b) { return op == '+' ? a + b : a - b; }

TEST(DecimalTest, TextFormKeepsScale) {
  struct Case {
    long long coefficient;
    int scale;
    const char* text;
  };
  // LLONG_MIN is here because its magnitude, 2^63, does not fit a long long, so it cannot simply
  // be negated. The -0 row is plain integer 0, which is why no sign appears.
  const Case cases[] = {
      {1, 0, "1"},        {105, 2, "1.05"},   {100, 2, "1.00"},   {30, 2, "0.30"},
      {200, 2, "2.00"},   {-5, 2, "-0.05"},   {0, 0, "0"},        {0, 2, "0.00"},
      {5, 28, "0.0000000000000000000000000005"},                  {-0, 3, "0.000"},
      {LLONG_MIN, 0, "-9223372036854775808"}, {LLONG_MAX, 18, "9.223372036854775807"},
  };
  for (const auto& c : cases) {
    const Decimal d(c.coefficient, c.scale);
    EXPECT_EQ(d.ToString(), c.text) << c.coefficient << "e-" << c.scale;
    EXPECT_EQ(d.scale(), c.scale);
  }
}

TEST(DecimalTest, ScaleOutsideRangeIsRefused) {
  EXPECT_THROW(Decimal(1, 29), std::out_of_range);
  EXPECT_THROW(Decimal(1, -1), std::out_of_range);
}

TEST(DecimalTest, ParseRoundTripsAndRejectsJunk) {
  // Trailing zeros have to come back too: "2.00" must not return as "2". The last entry uses all
  // 96 bits and all 28 places at once.
  const char* valid[] = {"1.05", "0.30", "-0.05", "2.00", "0", "12", kMax96,
                         "0.0000000000000000000000000001", "7.9228162514264337593543950335"};
  for (const char* t : valid) {
    auto d = Decimal::Parse(t);
    ASSERT_TRUE(d.has_value()) << t;
    EXPECT_EQ(d->ToString(), t);
  }
  auto d = Decimal::Parse("1.05");
  ASSERT_TRUE(d);
  EXPECT_EQ(d->scale(), 2);
  EXPECT_EQ(*d, Decimal(105, 2));
  EXPECT_EQ(Decimal::Parse("+1.5")->ToString(), "1.5");
  EXPECT_EQ(Decimal::Parse("-0.00")->ToString(), "0.00");  // no negative zero
  EXPECT_FALSE(Decimal::Parse("-0.00")->isNegative());

  // Text that is too long is refused, not rounded: the 29-place entry does not become 0.
  const char* invalid[] = {"", "-", ".", "+", "1.2.3", "1e5", " 1", "1 ", "abc", "1,05", "--1", "0x10",
                           "79228162514264337593543950336",     // 2^96
                           "0.00000000000000000000000000001"};  // 29 places
  for (const char* t : invalid) EXPECT_FALSE(Decimal::Parse(t).has_value()) << '"' << t << '"';
}

TEST(DecimalTest, AdditionIsExactAtTheLargerScale) {
  struct Case {
    const char* a;
    char op;
    const char* b;
    const char* result;
  };
  // The largest coefficient is 79228162514264337593543950335, so a sum ending in 5033.51 needs one
  // digit too many and loses a place. Ending in 33.45 it is a tie and goes to the even 33.4, 33.35
  // also goes to 33.4, and 33.46 goes up to 33.5. A sum ending in 33.56 would become 33.6, whose
  // coefficient is 2^96, so it drops to scale 0 and ends in 34.
  const Case cases[] = {
      {"1", '+', "0.05", "1.05"},
      {"1.05", '-', "0.05", "1.00"},
      {"0.1", '+', "0.2", "0.3"},  // exact, unlike binary floating point
      {"0.35", '-', "0.05", "0.30"},
      {"1.95", '+', "0.05", "2.00"},
      {"0.05", '-', "1", "-0.95"},
      {"-0.05", '+', "0.05", "0.00"},
      {"-1.5", '-', "2.25", "-3.75"},
      {"-1.5", '+', "2.25", "0.75"},
      {"2", '-', "-0.5", "2.5"},
      {"9223372036854775807", '+', "9223372036854775807", "18446744073709551614"},
      {"79228162514264337593543950334", '+', "1", kMax96},
      {kMax96, '-', kMax96, "0"},
      // Beyond 96 bits at scale 2: decimal places give way, rounded half to even.
      {"7922816251426433759354395033.5", '+', "0.01", "7922816251426433759354395033.5"},
      {"7922816251426433759354395033.4", '+', "0.05", "7922816251426433759354395033.4"},
      {"7922816251426433759354395033.3", '+', "0.05", "7922816251426433759354395033.4"},
      {"7922816251426433759354395033.4", '+', "0.06", "7922816251426433759354395033.5"},
      // Rounding up there reaches 2^96 and costs one more place.
      {"7922816251426433759354395033.5", '+', "0.06", "7922816251426433759354395034"},
      {"792281625142643375935439503.35", '+', "0.0000000000000000000000000001", "792281625142643375935439503.35"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Apply(D(c.a), c.op, D(c.b)).ToString(), c.result) << c.a << ' ' << c.op << ' ' << c.b;
  }
}

TEST(DecimalTest, ResultBeyond96BitsAtScaleZeroThrows) {
  struct Case {
    Decimal a;
    char op;
    Decimal b;
    const char* result;  // null: the result does not fit
  };
  // With no decimal places left to drop, only the rounding of the fraction decides. Adding 0.5 to
  // the odd maximum ties upwards to 2^96 and throws, while 0.4 rounds away.
  const Case cases[] = {
      {D(kMax96), '+', D("1"), nullptr},
      {-D(kMax96), '-', D("1"), nullptr},
      {D(kMax96), '+', D("0.5"), nullptr},  // ties to even: ...336
      {D(kMax96), '+', D("0.4"), kMax96},   // rounds back to the largest
  };
  for (const auto& c : cases) {
    const std::string what = c.a.ToString() + ' ' + c.op + ' ' + c.b.ToString();
    if (c.result)
      EXPECT_EQ(Apply(c.a, c.op, c.b).ToString(), c.result) << what;
    else
      EXPECT_THROW(Apply(c.a, c.op, c.b), std::overflow_error) << what;
  }
}

TEST(DecimalTest, ComparisonIsByValue) {
  struct Case {
    const char* a;
    const char* b;
    int order;  // sign of a - b
  };
  // Scales have to be aligned before coefficients can be compared. Bringing kMax96 to scale 28
  // multiplies it by 10^28, to about 7.9e56, far above 2^128 (about 3.4e38).
  const Case cases[] = {
      {"1.00", "1", 0},     {"0.3", "0.35", -1},  {"2.00", "2.0", 0},   {"0.30", "0.3", 0},
      {"-1", "0.5", -1},    {"-0.5", "-1", 1},    {"0", "0.000", 0},    {"-0.00", "0", 0},
      {"1.95", "2.0", -1},  {"0.3", "0.30", 0},   {"-0.05", "0", -1},   {"0.0000000000000000000000000001", "0", 1},
      {kMax96, "7.9228162514264337593543950335", 1},  // needs more than 128 bits to align
      {"-79228162514264337593543950335", "-7.9228162514264337593543950335", -1},
  };
  for (const auto& c : cases) {
    const Decimal a = D(c.a), b = D(c.b);
    // Reduces the ordering to -1, 0 or 1 to match the table.
    const int order = (a <=> b) < 0 ? -1 : ((a <=> b) > 0 ? 1 : 0);
    EXPECT_EQ(order, c.order) << c.a << " vs " << c.b;
    EXPECT_EQ(a == b, c.order == 0) << c.a << " vs " << c.b;
    // Swapping the operands must flip the sign, which catches an alignment that works only when
    // one given side has the larger scale.
    const int reverse = (b <=> a) < 0 ? -1 : ((b <=> a) > 0 ? 1 : 0);
    EXPECT_EQ(reverse, -c.order) << c.b << " vs " << c.a;
  }
}

TEST(DecimalTest, FromFloatKeepsSevenSignificantDigits) {
  struct Case {
    float f;
    const char* text;
  };
  // 1.05f is really 1.04999995..., which at seven digits is 1.050000 and, with trailing zeros
  // dropped, 1.05. The tie rows are floats that hold their value exactly: 1234567.5 goes up to
  // 1234568 and 1234568.5 goes down to the same number.
  const Case cases[] = {
      {1.05f, "1.05"},
      {1.10f, "1.1"},
      {1.23456789f, "1.234568"},
      {2.00f, "2"},
      {1.00f, "1"},
      {0.05f, "0.05"},
      {0.3f, "0.3"},
      {0.35f, "0.35"},
      {1.95f, "1.95"},
      {-0.05f, "-0.05"},
      {0.0f, "0"},
      {-0.0f, "0"},
      {1e-30f, "0"},
      {-1e-30f, "0"},
      {std::numeric_limits<float>::denorm_min(), "0"},
      {1e-28f, "0.0000000000000000000000000001"},  // only one digit fits in 28 places
      {4e-29f, "0"},
      {6e-29f, "0.0000000000000000000000000001"},
      {1.234567e-20f, "0.00000000000000000001234567"},
      {123.456f, "123.456"},
      {0.1f, "0.1"},
      {1e7f, "10000000"},
      {123456789.0f, "123456800"},  // first 7 digits, zeros after
      {16777216.0f, "16777220"},    // 2^24 = 16777216
      // Exact ties at the seventh digit go to the even digit.
      {1234567.5f, "1234568"},
      {1234568.5f, "1234568"},
      {12345675.0f, "12345680"},
      {12345685.0f, "12345680"},
      {0.125f, "0.125"},
      {79228162514264337593543950336.0f, "79228160000000000000000000000"},  // 2^96, the largest fit
  };
  for (const auto& c : cases) {
    const Decimal d = Decimal::FromFloat(c.f);
    EXPECT_EQ(d.ToString(), c.text) << "float " << c.f;
  }
  EXPECT_FALSE(Decimal::FromFloat(-0.0f).isNegative());
  // A whole number comes back at scale 0, so "2.00" stored as a float returns as "2".
  EXPECT_EQ(Decimal::FromFloat(2.0f).scale(), 0);
}

TEST(DecimalTest, FromFloatRefusesWhatDoesNotFit) {
  // 2^96 itself is accepted, since seven digits bring it down to 7.922816e28. The next float up
  // rounds to 7.922817e28, which is past the 96-bit limit.
  const float cases[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::max(),
                         std::nextafter(79228162514264337593543950336.0f, 1e30f), -1e29f};
  for (float f : cases) EXPECT_THROW(Decimal::FromFloat(f), std::overflow_error) << f;
}

TEST(DecimalTest, ToFloatIsTheNearestFloat) {
  EXPECT_EQ(D("1.05").ToFloat(), 1.05f);
  EXPECT_EQ(static_cast<double>(D("1.05").ToFloat()), 1.0499999523162842);
  EXPECT_EQ(D("1.05").ToDouble(), 1.05);
  struct Case {
    const char* text;
    float f;
  };
  // Floats near 2^96 are so far apart that 2^96 - 1 lands on 2^96.
  const Case cases[] = {{"1", 1.0f},      {"1.00", 1.0f},      {"0.30", 0.3f},
                        {"2.00", 2.0f},   {"-0.05", -0.05f},   {"0", 0.0f},
                        {"1.23456789", 1.23456789f},           {"0.0000000000000000000000000001", 1e-28f},
                        {kMax96, 79228162514264337593543950336.0f}};
  for (const auto& c : cases) EXPECT_EQ(D(c.text).ToFloat(), c.f) << c.text;
}

TEST(DecimalTest, PitchGridStepsAndStoredRoundTrip) {
  const Decimal max(20, 1), min(3, 1), step(5, 2);

  Decimal up(1, 0);
  int steps = 0;
  // From 1 to 2.0 in steps of 0.05 is exactly 20 steps. The loop ends on max with no overshoot
  // because the sums are exact.
  while (up < max) {
    up += step;
    ++steps;
  }
  EXPECT_EQ(steps, 20);
  // The text has two places, taken from the step's scale, yet it equals max, which has one.
  EXPECT_EQ(up.ToString(), "2.00");
  EXPECT_EQ(up, max);

  Decimal down(1, 0);
  steps = 0;
  // Likewise (1 - 0.3) / 0.05 = 14 steps down.
  while (down > min) {
    down -= step;
    ++steps;
  }
  EXPECT_EQ(steps, 14);
  EXPECT_EQ(down.ToString(), "0.30");

  // Every grid value survives the float it is stored as, losing only trailing zeros.
  for (Decimal v = min; v <= max; v += step) {
    // Grid values have at most three significant digits, so the seven that FromFloat keeps are
    // enough to restore them.
    const Decimal back = Decimal::FromFloat(v.ToFloat());
    EXPECT_EQ(back, v) << v.ToString();
    const std::string text = v.ToString();
    // Removes the zeros a float cannot remember: "1.50" becomes "1.5", and "2.00" becomes "2." and
    // then "2". This needs a decimal point in the text, or the zero of a "10" would go too; each
    // grid value has at least one place.
    std::string trimmed = text.substr(0, text.find_last_not_of('0') + 1);
    if (trimmed.back() == '.') trimmed.pop_back();
    EXPECT_EQ(back.ToString(), trimmed);
  }
}

}  // namespace
