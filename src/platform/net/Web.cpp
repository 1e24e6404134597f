// The web service's addresses; the transport is WebTransport.cpp (libcurl) or, in the
// browser, its twin over the browser's fetch.
#include "platform/net/Web.h"

#include "platform/core/Engine.h"

namespace engine {

Web& Web::current() { return Engine::Get().Service<Web>(); }

// Finished requests are seen by this frame's routines.
void Web::FrameStarting() { BeginFrame(Engine::Get().clock().frameCount); }

std::string Web::Address(std::string_view base, std::string_view path) const {
  return (baseOverride.empty() ? std::string(base) : baseOverride) + std::string(path);
}

bool Web::UnderBase(std::string_view base, std::string_view url) {
  if (base.empty() || url.compare(0, base.size(), base) != 0) return false;
  // Only a whole host: "https://host" must not take "https://hostile.example".
  return url.size() == base.size() || url[base.size()] == '/' || url[base.size()] == '?';
}

std::string Web::Redirected(std::string_view base, const std::string& url) const {
  if (baseOverride.empty() || !UnderBase(base, url)) return url;
  return baseOverride + url.substr(base.size());
}

}  // namespace engine
