// Small address helpers of the device layer: the engine's URL escaping (what the app
// uses for mail subjects) and the scheme of an address.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace engine {

// Percent-encodes UTF-8 bytes outside the unreserved set (letters, digits, - _ . ~)
// as %XX, with a blank written as "+".
std::string EscapeURL(std::string_view text);

// The scheme of an address in lower case ("HTTPS://x" -> "https"); empty when it has
// none (no colon, or something other than a scheme before it).
std::string UrlScheme(std::string_view url);

// Whether the address's scheme is one of `schemes` (given in lower case).
bool HasScheme(std::string_view url, std::initializer_list<std::string_view> schemes);

}  // namespace engine
