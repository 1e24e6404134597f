// The engine's web service: the one libcurl multi handle every WebRequest goes
// through. The engine drives it once at the start of each frame, on the main thread, so
// a transfer never holds up a frame and a request completes on a frame after the one
// that sent it. HTTPS verifies the peer's certificate and host name; only http and
// https are spoken, redirects included.
//
// Lockstep (the headless runner): a frame does not begin while a request sent in an
// earlier frame is still in flight, so a run never depends on how fast the machine or
// the server is. Each request still ends by its own timeouts.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Engine.h"

namespace engine {

class WebRequest;

class Web : public EngineListener {
 public:
  // The engine's web service.
  static Web& current();
  Web();
  ~Web();
  Web(const Web&) = delete;
  Web& operator=(const Web&) = delete;

  bool lockstep = false;
  // Headless runs reach no outside host: only the override's server (when one is set)
  // answers; every other request fails at once.
  bool onlyOverride = false;

  // Replaces the scheme, host and port of every configured outside address (tests point
  // it at a server on 127.0.0.1). Empty: addresses are used as configured.
  std::string baseOverride;
  // `base` ("https://host") + `path`, or baseOverride + `path` when one is set.
  std::string Address(std::string_view base, std::string_view path) const;
  // `url` with a leading `base` replaced by baseOverride (when one is set).
  std::string Redirected(std::string_view base, const std::string& url) const;
  // Whether `url` is on the host `base` ("https://host[:port]"), path or query after it.
  static bool UnderBase(std::string_view base, std::string_view url);

  // Called by the engine as a frame begins: moves every transfer on and finishes the
  // requests that are done. With lockstep, first waits for the earlier frames' requests.
  void BeginFrame(long long frame);
  void FrameStarting() override;
  // Drives transfers until no request is in flight (shutting down, tests).
  void Finish();

 private:
  friend class WebRequest;
  void Start(std::shared_ptr<WebRequest> request, long long frame);
  void Perform();
  void Collect();
  bool WaitingForEarlier(long long frame) const;
  static size_t OnBody(char* data, size_t size, size_t count, void* user);
  static size_t OnHeader(char* data, size_t size, size_t count, void* user);

  struct Transfer;
  void* multi_ = nullptr;  // CURLM
  std::vector<std::unique_ptr<Transfer>> active_;
};

}  // namespace engine
