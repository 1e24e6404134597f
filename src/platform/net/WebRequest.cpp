#include "platform/net/WebRequest.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>

#include "platform/core/Engine.h"
#include "platform/net/Web.h"

namespace engine {

WebRequest::WebRequest(std::string url, Kind kind)
    : maxBytes(kind == Kind::Text ? kMaxTextBytes : kMaxTextureBytes), url_(std::move(url)), kind_(kind) {}

std::shared_ptr<WebRequest> WebRequest::Get(std::string url) {
  return std::shared_ptr<WebRequest>(new WebRequest(std::move(url), Kind::Text));
}

std::shared_ptr<WebRequest> WebRequest::GetTexture(std::string url) {
  return std::shared_ptr<WebRequest>(new WebRequest(std::move(url), Kind::Texture));
}

void WebRequest::Send() {
  if (sent_) return;
  sent_ = true;
  Engine& engine = Engine::Get();
  engine::Web::current().Start(shared_from_this(), engine.clock().frameCount);
}

namespace {

uint32_t BigEndian16(const unsigned char* p) { return (uint32_t{p[0]} << 8) | p[1]; }
uint32_t BigEndian32(const unsigned char* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// Width and height from the file's header; false when the format is not one we decode
// or the header is cut short.
bool HeaderSize(const std::string& bytes, uint32_t& width, uint32_t& height) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t n = bytes.size();
  static const unsigned char kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (n >= 24 && std::memcmp(p, kPng, 8) == 0 && std::memcmp(p + 12, "IHDR", 4) == 0) {
    width = BigEndian32(p + 16);
    height = BigEndian32(p + 20);
    return true;
  }
  if (n >= 4 && p[0] == 0xFF && p[1] == 0xD8) {
    // Walk the JPEG segments to the first start-of-frame; it carries the size.
    size_t i = 2;
    while (i + 4 <= n) {
      if (p[i] != 0xFF) return false;
      unsigned char marker = p[i + 1];
      if (marker == 0xFF) {
        ++i;
        continue;
      }
      if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
        i += 2;
        continue;
      }
      uint32_t length = BigEndian16(p + i + 2);
      bool startOfFrame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
      if (startOfFrame) {
        if (i + 9 > n) return false;
        height = BigEndian16(p + i + 5);
        width = BigEndian16(p + i + 7);
        return true;
      }
      if (length < 2) return false;
      i += 2 + length;
    }
  }
  return false;
}

// The scans of a JPEG: SOS segments, each followed by its entropy-coded data, which ends
// at the first marker that is not a stuffed zero or a restart. Counting stops past
// `limit`.
int CountJpegScans(const std::string& bytes, int limit) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t n = bytes.size();
  int scans = 0;
  size_t i = 2;
  while (i + 4 <= n && scans <= limit) {
    if (p[i] != 0xFF) return scans;
    const unsigned char marker = p[i + 1];
    if (marker == 0xFF) {
      ++i;
      continue;
    }
    if (marker == 0xD9) return scans;  // end of image
    if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
      i += 2;
      continue;
    }
    const uint32_t length = BigEndian16(p + i + 2);
    if (length < 2) return scans;
    i += 2 + length;
    if (marker != 0xDA) continue;
    ++scans;
    while (i + 1 < n && !(p[i] == 0xFF && p[i + 1] != 0x00 && !(p[i + 1] >= 0xD0 && p[i + 1] <= 0xD7))) ++i;
  }
  return scans;
}

}  // namespace

std::shared_ptr<const Texture> DecodeTexture(const std::string& bytes, int maxSide, std::string& error) {
  uint32_t width = 0, height = 0;
  if (!HeaderSize(bytes, width, height)) {
    error = "not a PNG or JPEG picture";
    return nullptr;
  }
  const auto side = static_cast<uint32_t>(maxSide);
  if (width == 0 || height == 0 || width > side || height > side) {
    error = "picture is " + std::to_string(width) + " x " + std::to_string(height) + " pixels; at most " +
            std::to_string(maxSide) + " x " + std::to_string(maxSide) + " are accepted";
    return nullptr;
  }
  // A progressive JPEG repeats its scans over the whole picture: 200,000 of them took
  // minutes to decode. Real pictures have a dozen at most.
  if (static_cast<unsigned char>(bytes[0]) == 0xFF && CountJpegScans(bytes, kMaxJpegScans) > kMaxJpegScans) {
    error = "picture is a JPEG of more than " + std::to_string(kMaxJpegScans) + " scans; at most " +
            std::to_string(kMaxJpegScans) + " are accepted";
    return nullptr;
  }
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  SDL_Surface* decoded = rw ? IMG_Load_RW(rw, 1) : nullptr;
  if (!decoded) {
    error = std::string("picture cannot be decoded: ") + IMG_GetError();
    return nullptr;
  }
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(decoded);
  if (!rgba) {
    error = std::string("picture cannot be converted: ") + SDL_GetError();
    return nullptr;
  }
  // The decoder has the last word on the size: a header that lied must not slip by.
  if (rgba->w <= 0 || rgba->h <= 0 || rgba->w > maxSide || rgba->h > maxSide) {
    error = "picture decodes larger than its header says";
    SDL_FreeSurface(rgba);
    return nullptr;
  }
  auto texture = std::make_shared<Texture>();
  texture->width = rgba->w;
  texture->height = rgba->h;
  texture->rgba.resize(static_cast<size_t>(rgba->w) * rgba->h * 4);
  SDL_LockSurface(rgba);
  for (int y = 0; y < rgba->h; ++y)
    std::memcpy(texture->rgba.data() + static_cast<size_t>(y) * rgba->w * 4,
                static_cast<const unsigned char*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch,
                static_cast<size_t>(rgba->w) * 4);
  SDL_UnlockSurface(rgba);
  SDL_FreeSurface(rgba);
  return texture;
}

}  // namespace engine
