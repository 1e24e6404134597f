// The C++17/20 library pieces that Debian's emscripten (3.1.6, libc++ 13) lacks,
// given to every file of the browser build (-include) so the code stays plain C++20.
// Each is defined only where the library's own feature macro says it is missing.
#pragma once
#ifdef __cplusplus
#include <version>
#include <charconv>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <memory>
#include <type_traits>

namespace std {
#ifndef __cpp_lib_bit_cast
template <class To, class From>
  requires(sizeof(To) == sizeof(From) && is_trivially_copyable_v<To> && is_trivially_copyable_v<From>)
To bit_cast(const From& from) noexcept {
  To to;
  std::memcpy(&to, &from, sizeof(To));
  return to;
}
#endif
#ifndef __cpp_lib_smart_ptr_for_overwrite
template <class T>
  requires is_unbounded_array_v<T>
unique_ptr<T> make_unique_for_overwrite(size_t n) {
  return unique_ptr<T>(new remove_extent_t<T>[n]);
}
#endif
#if _LIBCPP_VERSION < 14000
// Floating-point to_chars and from_chars: the shortest text that reads back as the same
// value (printf's %g, the fewest digits that round-trip), and reading in the C locale,
// which is the only one a browser build has.
namespace browser_charconv {
template <class F>
to_chars_result Shortest(char* first, char* last, F value, int maxDigits) {
  char buf[64];
  int n = 0;
  for (int digits = 1; digits <= maxDigits; ++digits) {
    n = std::snprintf(buf, sizeof buf, "%.*g", digits, static_cast<double>(value));
    if (static_cast<F>(std::strtod(buf, nullptr)) == value || std::isnan(value)) break;
  }
  if (n < 0 || n > last - first) return {last, errc::value_too_large};
  std::memcpy(first, buf, static_cast<size_t>(n));
  return {first + n, errc{}};
}
template <class F>
from_chars_result Read(const char* first, const char* last, F& value) {
  if (first == last || *first == '+' || std::isspace(static_cast<unsigned char>(*first))) return {first, errc::invalid_argument};
  const std::string text(first, last);
  char* end = nullptr;
  errno = 0;
  const double v = std::strtod(text.c_str(), &end);
  if (end == text.c_str()) return {first, errc::invalid_argument};
  const char* stop = first + (end - text.c_str());
  if (errno == ERANGE) return {stop, errc::result_out_of_range};
  value = static_cast<F>(v);
  return {stop, errc{}};
}
}  // namespace browser_charconv
inline to_chars_result to_chars(char* first, char* last, float value) {
  return browser_charconv::Shortest(first, last, value, 9);
}
inline to_chars_result to_chars(char* first, char* last, double value) {
  return browser_charconv::Shortest(first, last, value, 17);
}
inline from_chars_result from_chars(const char* first, const char* last, float& value) {
  return browser_charconv::Read(first, last, value);
}
inline from_chars_result from_chars(const char* first, const char* last, double& value) {
  return browser_charconv::Read(first, last, value);
}
#endif
}  // namespace std
#endif
