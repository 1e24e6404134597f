// Which addresses the app hands to the platform to open: one policy for every caller
// (the settings bar, the house advert, a push message, the desktop's opener). An address
// can come from outside (a pushed message, an advert's configuration), and file:, an
// intent or a custom scheme handed to the platform could open or run anything. So only
// web pages and mail open everywhere, and each phone's own store scheme on that phone
// (market: on Android, itms-apps: on iPhone, the social app's fb: on both).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/device/Device.h"

namespace engine {

// The longest address handed on: far below any launcher's limit on an argument (a link
// of a megabyte once opened nothing and said nothing), far above any real page's.
inline constexpr size_t kMaxLinkBytes = 4096;

// Empty when `url` may be opened on `platform`; otherwise why not, in words a person
// reads ("'file:' addresses are not opened").
std::string LinkRefusal(std::string_view url, Platform platform);

}  // namespace engine
