// One web GET request, text or picture: what a routine waits on and reads afterwards.
// It is sent through the engine's Web service (libcurl's multi interface, driven once a
// frame) and finished on the main thread, never in a callback of another thread.
//
//   auto request = engine::WebRequest::Get(url);
//   request->Send();
//   engine::WaitUntil done{[request] { return request->isDone(); }};
//   co_await done;
//   if (request->result() != engine::WebRequest::Result::Success) log(request->error());
//
// Limits a user would want are set on every request: a connect and an overall timeout,
// a cap on the body (1 MiB for text, 8 MiB for pictures), on a picture's size
// (4096 x 4096) and on its scans, and a time budget for its decoding, which runs on a
// thread of the web service's own so that no frame waits for it. Going past one is a
// failed request whose error text says which.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

#include "platform/ui/Texture.h"

namespace engine {

class Web;

class WebRequest : public std::enable_shared_from_this<WebRequest> {
 public:
  enum class Kind { Text, Texture };
  enum class Result { InProgress, Success, ConnectionError, ProtocolError, DataProcessingError };

  static constexpr size_t kMaxTextBytes = size_t{1} << 20;
  static constexpr size_t kMaxTextureBytes = size_t{8} << 20;
  static constexpr int kMaxTextureSide = 4096;
  static constexpr long kConnectTimeoutMs = 10'000;
  static constexpr long kTimeoutMs = 30'000;

  static std::shared_ptr<WebRequest> Get(std::string url);
  static std::shared_ptr<WebRequest> GetTexture(std::string url);

  // Hands the request to the engine's Web service; it completes on a later frame.
  void Send();

  const std::string& url() const { return url_; }
  Kind kind() const { return kind_; }
  bool isDone() const { return result_ != Result::InProgress; }
  Result result() const { return result_; }
  // The HTTP status, 0 when no answer came.
  long responseCode() const { return responseCode_; }
  // Why it failed: the transfer's own message, the server's status line, or the limit
  // that was passed. Empty on success.
  const std::string& error() const { return error_; }
  const std::string& text() const { return body_; }
  // The decoded picture of a texture request that succeeded.
  std::shared_ptr<const Texture> texture() const { return texture_; }

  // Limits, adjustable before Send (tests use small ones).
  size_t maxBytes;
  long connectTimeoutMs = kConnectTimeoutMs;
  long timeoutMs = kTimeoutMs;

 private:
  friend class Web;
  WebRequest(std::string url, Kind kind);

  std::string url_;
  Kind kind_;
  Result result_ = Result::InProgress;
  long responseCode_ = 0;
  std::string error_;
  std::string body_;
  std::string statusLine_;
  bool tooLarge_ = false;
  bool sent_ = false;
  long long sentFrame_ = 0;
  std::shared_ptr<const Texture> texture_;
};

// Decodes a picture (PNG or JPEG, what a texture download takes) into RGBA pixels. Its
// size is read from the file's header first, so a picture larger than maxSide x maxSide
// is refused before any pixel memory is taken, and so is a JPEG of more than
// kMaxJpegScans scans (each scan is a pass over the whole picture). Null with `error`
// set when it cannot be used. Any thread.
inline constexpr int kMaxJpegScans = 100;
std::shared_ptr<const Texture> DecodeTexture(const std::string& bytes, int maxSide, std::string& error);

}  // namespace engine
