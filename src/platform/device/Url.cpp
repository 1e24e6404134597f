/*
 * Escapes text for use in an address and reads an address's scheme. HasScheme compares UrlScheme's
 * lower-case result exactly, so an entry with capitals in its list matches nothing.
 */
#include "platform/device/Url.h"

#include <algorithm>
#include <cctype>

namespace engine {

std::string EscapeURL(std::string_view text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  // The bytes are taken as unsigned: a negative char is not valid for isalnum and would give a
  // negative index into hex.
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else if (c == ' ') {
      out += '+';
    } else {
      // One byte gives three characters: 0xC3 has the halves 12 and 3, so it becomes "%C3".
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

std::string UrlScheme(std::string_view url) {
  size_t colon = url.find(':');
  if (colon == std::string_view::npos || colon == 0) return "";
  std::string scheme(url.substr(0, colon));
  // A scheme is a letter followed by letters, digits, "+", "-" or ".".
  if (!std::isalpha(static_cast<unsigned char>(scheme[0]))) return "";
  for (char& c : scheme) {
    unsigned char u = static_cast<unsigned char>(c);
    if (!std::isalnum(u) && c != '+' && c != '-' && c != '.') return "";
    c = static_cast<char>(std::tolower(u));
  }
  return scheme;
}

bool HasScheme(std::string_view url, std::initializer_list<std::string_view> schemes) {
  std::string scheme = UrlScheme(url);
  return !scheme.empty() && std::find(schemes.begin(), schemes.end(), scheme) != schemes.end();
}

}  // namespace engine
