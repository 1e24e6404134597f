// An exact base-10 number: a sign, a coefficient of up to 96 bits and a scale of 0 to 28
// decimal places (value = coefficient * 10^-scale). The pitch is kept this way so that
// stepping by 0.05 lands exactly on the grid and prints with its decimal places ("1.00").
// Depends on the standard library only.
#pragma once

#include <compare>
#include <optional>
#include <string>
#include <string_view>

namespace OV {

class Decimal {
 public:
  static constexpr int kMaxScale = 28;

  Decimal();  // 0, scale 0
  // value = coefficient * 10^-scale; throws std::out_of_range for a scale outside 0..28.
  Decimal(long long coefficient, int scale);

  // The nearest decimal of at most 7 significant digits (ties to even), trailing zeros
  // dropped, at most 28 places after the point. Throws std::overflow_error for NaN,
  // infinities and magnitudes beyond 96 bits.
  static Decimal FromFloat(float f);
  // The nearest double, then the nearest float to that (the usual decimal-to-single way).
  float ToFloat() const;
  double ToDouble() const;

  // Digits with the point scale digits from the right, trailing zeros kept: "1.00".
  std::string ToString() const;
  // "[+-]digits[.digits]", no exponent or blanks; nullopt when invalid or out of range.
  static std::optional<Decimal> Parse(std::string_view text);

  int scale() const { return scale_; }
  bool isNegative() const { return negative_; }
  bool isZero() const { return coefficient_ == 0; }

  Decimal operator-() const;
  // Exact, with the larger scale of the two. A result beyond 96 bits gives up decimal
  // places (rounded half to even) while it has any; otherwise std::overflow_error.
  friend Decimal operator+(const Decimal& a, const Decimal& b);
  friend Decimal operator-(const Decimal& a, const Decimal& b);
  Decimal& operator+=(const Decimal& other) { return *this = *this + other; }
  Decimal& operator-=(const Decimal& other) { return *this = *this - other; }

  // By value: 1.00 == 1.
  friend bool operator==(const Decimal& a, const Decimal& b);
  friend std::strong_ordering operator<=>(const Decimal& a, const Decimal& b);

 private:
  using U128 = unsigned __int128;
  Decimal(U128 coefficient, int scale, bool negative);

  U128 coefficient_ = 0;  // always below 2^96
  int scale_ = 0;
  bool negative_ = false;  // never set on zero, so -0 prints as 0
};

}  // namespace OV
