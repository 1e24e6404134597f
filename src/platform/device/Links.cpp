/*
 * Decides by length and then by scheme whether an address may go to the platform, and phrases a
 * refusal as the rest of a sentence. UrlScheme returns lower case, so the comparisons can be
 * exact, and a scheme that matches no rule is refused.
 */
#include "platform/device/Links.h"

#include "platform/device/Url.h"

namespace engine {

std::string LinkRefusal(std::string_view url, Platform platform) {
  if (url.size() > kMaxLinkBytes)
    return "it is " + std::to_string(url.size()) + " bytes long; links of at most " + std::to_string(kMaxLinkBytes) +
           " bytes are opened";
  const std::string scheme = UrlScheme(url);
  if (scheme.empty()) return "it has no scheme";
  if (scheme == "http" || scheme == "https" || scheme == "mailto") return "";
  const bool phone = platform == Platform::Android || platform == Platform::IOS;
  if (scheme == "market" && platform == Platform::Android) return "";
  if (scheme == "itms-apps" && platform == Platform::IOS) return "";
  if (scheme == "fb" && phone) return "";
  // Outside input: a scheme is cut short in the message.
  std::string shown(1, '\'');
  shown.append(scheme, 0, 32).append(":'");
  // On a desktop "market:" gets this wording; on an iPhone it falls through to the general one,
  // since phone is true there.
  if (!phone && (scheme == "market" || scheme == "itms-apps" || scheme == "fb"))
    return shown + " addresses open only on a phone";
  return shown + " addresses are not opened";
}

}  // namespace engine
