#include "base/Decimal.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <system_error>

namespace OV {
namespace {

using U128 = unsigned __int128;
constexpr U128 kMaxCoefficient = (U128(1) << 96) - 1;

// A fixed-width unsigned integer, wide enough for the exact value of any float
// (up to 2^24 * 5^149, about 370 bits) and for a 96-bit coefficient raised by 10^28.
// Fixed width keeps arithmetic free of allocations.
class Wide {
 public:
  explicit Wide(U128 v) {
    for (auto& limb : limbs_) {
      limb = static_cast<uint32_t>(v);
      v >>= 32;
    }
  }

  bool isZero() const {
    return std::all_of(limbs_.begin(), limbs_.end(), [](uint32_t l) { return l == 0; });
  }
  bool isOdd() const { return (limbs_[0] & 1u) != 0; }

  void mulSmall(uint32_t m) {
    uint64_t carry = 0;
    for (auto& limb : limbs_) {
      const uint64_t t = uint64_t{limb} * m + carry;
      limb = static_cast<uint32_t>(t);
      carry = t >> 32;
    }
    if (carry != 0) throw std::overflow_error("decimal: intermediate value out of range");
  }

  void mulPow10(int n) {
    for (; n >= 9; n -= 9) mulSmall(1000000000u);
    static constexpr uint32_t kPow10[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};
    if (n > 0) mulSmall(kPow10[n]);
  }

  void addSmall(uint32_t v) {
    uint64_t carry = v;
    for (auto& limb : limbs_) {
      if (carry == 0) return;
      const uint64_t t = uint64_t{limb} + carry;
      limb = static_cast<uint32_t>(t);
      carry = t >> 32;
    }
    if (carry != 0) throw std::overflow_error("decimal: intermediate value out of range");
  }

  void add(const Wide& o) {
    uint64_t carry = 0;
    for (size_t i = 0; i < kLimbs; ++i) {
      const uint64_t t = uint64_t{limbs_[i]} + o.limbs_[i] + carry;
      limbs_[i] = static_cast<uint32_t>(t);
      carry = t >> 32;
    }
    if (carry != 0) throw std::overflow_error("decimal: intermediate value out of range");
  }

  // Requires *this >= o.
  void sub(const Wide& o) {
    int64_t borrow = 0;
    for (size_t i = 0; i < kLimbs; ++i) {
      int64_t t = int64_t{limbs_[i]} - o.limbs_[i] - borrow;
      borrow = t < 0 ? 1 : 0;
      if (t < 0) t += int64_t{1} << 32;
      limbs_[i] = static_cast<uint32_t>(t);
    }
  }

  // Divides in place and returns the remainder.
  uint32_t divSmall(uint32_t d) {
    uint64_t rem = 0;
    for (size_t i = kLimbs; i-- > 0;) {
      const uint64_t cur = (rem << 32) | limbs_[i];
      limbs_[i] = static_cast<uint32_t>(cur / d);
      rem = cur % d;
    }
    return static_cast<uint32_t>(rem);
  }

  bool greaterThan(U128 v) const { return compare(*this, Wide(v)) > 0; }

  // Only valid while the value fits (checked by the callers against 2^96).
  U128 low128() const {
    U128 v = 0;
    for (size_t i = 4; i-- > 0;) v = (v << 32) | limbs_[i];
    return v;
  }

  std::string digits() const {
    Wide rest = *this;
    std::string out;
    do {
      uint32_t chunk = rest.divSmall(1000000000u);
      const bool last = rest.isZero();
      for (int i = 0; i < 9 && (!last || chunk != 0); ++i) {
        out.push_back(static_cast<char>('0' + chunk % 10));
        chunk /= 10;
      }
    } while (!rest.isZero());
    // push_back, not assignment: GCC 12 warns (-Wrestrict) on a string assigned a
    // literal here, wrongly.
    if (out.empty()) out.push_back('0');
    std::reverse(out.begin(), out.end());
    return out;
  }

  static int compare(const Wide& a, const Wide& b) {
    for (size_t i = kLimbs; i-- > 0;) {
      if (a.limbs_[i] != b.limbs_[i]) return a.limbs_[i] < b.limbs_[i] ? -1 : 1;
    }
    return 0;
  }

 private:
  static constexpr size_t kLimbs = 12;
  std::array<uint32_t, kLimbs> limbs_{};
};

std::string Digits(U128 v) {
  std::string out;
  do {
    out.push_back(static_cast<char>('0' + static_cast<int>(v % 10)));
    v /= 10;
  } while (v != 0);
  std::reverse(out.begin(), out.end());
  return out;
}

Wide Raised(U128 coefficient, int by) {
  Wide w(coefficient);
  w.mulPow10(by);
  return w;
}

}  // namespace

Decimal::Decimal() = default;

Decimal::Decimal(long long coefficient, int scale) {
  if (scale < 0 || scale > kMaxScale) throw std::out_of_range("decimal scale must be 0 to 28");
  negative_ = coefficient < 0;
  // Negating through unsigned keeps LLONG_MIN defined.
  coefficient_ = negative_ ? U128(0ull - static_cast<unsigned long long>(coefficient)) : U128(coefficient);
  scale_ = scale;
}

Decimal::Decimal(U128 coefficient, int scale, bool negative)
    : coefficient_(coefficient), scale_(scale), negative_(negative && coefficient != 0) {}

Decimal Decimal::FromFloat(float f) {
  if (!std::isfinite(f)) throw std::overflow_error("decimal from float: not a finite number");
  const uint32_t bits = std::bit_cast<uint32_t>(f);
  const bool negative = (bits >> 31) != 0;
  const uint32_t expField = (bits >> 23) & 0xFFu;
  const uint32_t fraction = bits & 0x7FFFFFu;
  if (expField == 0 && fraction == 0) return Decimal();

  // The float is exactly mantissa * 2^e; write it as digits * 10^exp10 with no loss.
  const uint32_t mantissa = expField != 0 ? (fraction | 0x800000u) : fraction;
  const int e = expField != 0 ? static_cast<int>(expField) - 150 : -149;
  Wide exact(mantissa);
  int exp10 = 0;
  if (e >= 0) {
    for (int n = e; n > 0; n -= std::min(n, 31)) exact.mulSmall(1u << std::min(n, 31));
  } else {
    for (int n = -e; n > 0; n -= std::min(n, 13)) {
      uint32_t p = 1;
      for (int i = 0; i < std::min(n, 13); ++i) p *= 5;  // 5^13 still fits 32 bits
      exact.mulSmall(p);
    }
    exp10 = e;  // m * 2^-k == m * 5^k * 10^-k
  }
  const std::string digits = exact.digits();
  const int len = static_cast<int>(digits.size());

  // The power of ten of the last digit kept: the seventh significant one, but never
  // finer than 28 places after the point.
  const int keepExp = std::max(exp10 + len - 7, -kMaxScale);
  uint64_t kept = 0;
  int resultExp = exp10;
  if (keepExp <= exp10) {
    for (char c : digits) kept = kept * 10 + static_cast<uint64_t>(c - '0');  // at most 7 digits
  } else {
    const int drop = keepExp - exp10;
    resultExp = keepExp;
    if (drop <= len) {  // otherwise the whole value is under half a unit and rounds to 0
      for (int i = 0; i < len - drop; ++i) kept = kept * 10 + static_cast<uint64_t>(digits[i] - '0');
      const char first = digits[len - drop];
      const bool restNonZero =
          std::any_of(digits.begin() + (len - drop + 1), digits.end(), [](char c) { return c != '0'; });
      if (first > '5' || (first == '5' && (restNonZero || (kept & 1u) != 0))) ++kept;
    }
  }
  while (kept != 0 && kept % 10 == 0 && resultExp < 0) {
    kept /= 10;
    ++resultExp;
  }
  if (kept == 0) return Decimal();

  U128 coefficient = kept;
  for (int i = 0; i < resultExp; ++i) {
    coefficient *= 10;
    if (coefficient > kMaxCoefficient) throw std::overflow_error("decimal from float: value too large");
  }
  return Decimal(coefficient, resultExp < 0 ? -resultExp : 0, negative);
}

double Decimal::ToDouble() const {
  // from_chars rounds correctly and ignores the locale.
  // Appended, not "literal" + string: GCC 12 warns (-Wrestrict) on that, wrongly.
  std::string text(negative_ ? "-" : "");
  text.append(Digits(coefficient_)).append("e-").append(std::to_string(scale_));
  double value = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  if (result.ec != std::errc()) return negative_ ? -HUGE_VAL : HUGE_VAL;  // cannot happen below 2^96
  return value;
}

float Decimal::ToFloat() const { return static_cast<float>(ToDouble()); }

std::string Decimal::ToString() const {
  std::string digits = Digits(coefficient_);
  if (static_cast<int>(digits.size()) <= scale_) digits.insert(0, scale_ + 1 - digits.size(), '0');
  if (scale_ > 0) digits.insert(digits.size() - scale_, 1, '.');
  if (negative_) digits.insert(0, 1, '-');
  return digits;
}

std::optional<Decimal> Decimal::Parse(std::string_view text) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  U128 coefficient = 0;
  int scale = 0;
  int digitCount = 0;
  bool seenPoint = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '.' && !seenPoint) {
      seenPoint = true;
      continue;
    }
    if (c < '0' || c > '9') return std::nullopt;
    coefficient = coefficient * 10 + static_cast<unsigned>(c - '0');
    if (coefficient > kMaxCoefficient) return std::nullopt;
    ++digitCount;
    if (seenPoint && ++scale > kMaxScale) return std::nullopt;
  }
  if (digitCount == 0) return std::nullopt;
  return Decimal(coefficient, scale, negative);
}

Decimal Decimal::operator-() const { return Decimal(coefficient_, scale_, !negative_); }

Decimal operator+(const Decimal& a, const Decimal& b) {
  int scale = std::max(a.scale_, b.scale_);
  const Wide x = Raised(a.coefficient_, scale - a.scale_);
  const Wide y = Raised(b.coefficient_, scale - b.scale_);
  Wide sum = x;
  bool negative = a.negative_;
  if (a.negative_ == b.negative_) {
    sum.add(y);
  } else if (Wide::compare(x, y) >= 0) {
    sum.sub(y);
  } else {
    sum = y;
    sum.sub(x);
    negative = b.negative_;
  }

  // Too wide for 96 bits: give up decimal places, dropping digits first and rounding
  // once at the end (half to even), so no digit is rounded twice.
  if (sum.greaterThan(kMaxCoefficient)) {
    uint32_t lastDropped = 0;
    bool droppedNonZero = false;
    while (sum.greaterThan(kMaxCoefficient)) {
      if (scale == 0) throw std::overflow_error("decimal: result beyond 96 bits");
      droppedNonZero = droppedNonZero || lastDropped != 0;
      lastDropped = sum.divSmall(10);
      --scale;
    }
    if (lastDropped > 5 || (lastDropped == 5 && (droppedNonZero || sum.isOdd()))) {
      sum.addSmall(1);
      // Rounding up can only overshoot to exactly 2^96, which ends in 6: one more
      // place, rounded up, is then the correctly rounded result.
      if (sum.greaterThan(kMaxCoefficient)) {
        if (scale == 0) throw std::overflow_error("decimal: result beyond 96 bits");
        sum.divSmall(10);
        sum.addSmall(1);
        --scale;
      }
    }
  }
  return Decimal(sum.low128(), scale, negative);
}

Decimal operator-(const Decimal& a, const Decimal& b) { return a + (-b); }

std::strong_ordering operator<=>(const Decimal& a, const Decimal& b) {
  // Zero is never negative, so the signs alone settle mixed cases.
  if (a.negative_ != b.negative_) return a.negative_ ? std::strong_ordering::less : std::strong_ordering::greater;
  const int scale = std::max(a.scale_, b.scale_);
  const int c = Wide::compare(Raised(a.coefficient_, scale - a.scale_), Raised(b.coefficient_, scale - b.scale_));
  const int signedC = a.negative_ ? -c : c;
  return signedC < 0 ? std::strong_ordering::less
                     : (signedC > 0 ? std::strong_ordering::greater : std::strong_ordering::equal);
}

bool operator==(const Decimal& a, const Decimal& b) { return (a <=> b) == 0; }

}  // namespace OV
