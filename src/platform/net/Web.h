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

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/ui/Texture.h"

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

  // Pictures are decoded on the service's own thread, never in a frame; one that takes
  // longer than this is refused (the decode's late result is dropped).
  std::chrono::milliseconds decodeBudget{2000};
  using Decoder = std::function<std::shared_ptr<const Texture>(const std::string& bytes, std::string& error)>;
  // What decodes a downloaded picture (DecodeTexture; tests put a slow one in).
  Decoder decoder;

  // Called by the engine as a frame begins: moves every transfer on and finishes the
  // requests that are done, decoded pictures included. With lockstep, first waits for
  // the earlier frames' requests (and their decoding).
  void BeginFrame(long long frame);
  void FrameStarting() override;
  // Drives transfers until no request is in flight (shutting down, tests).
  void Finish();

  // The transport's own record of one request in flight (each transport has its own).
  struct Transfer;

 private:
  friend class WebRequest;
  static constexpr long kMaxRedirects = 5;
  void Start(std::shared_ptr<WebRequest> request, long long frame);
  void Launch(std::unique_ptr<Transfer> transfer, bool startNow);
  void Perform();
  void Collect();
  // Hands a downloaded picture to the decode thread.
  void Decode(std::shared_ptr<WebRequest> request, long long frame);
  // Finishes the requests whose picture is decoded or over its budget.
  void CollectDecoded();
  void DecodeLoop();
  // Stops the decode thread (the transport's destructor calls it first).
  void StopDecoding();
  bool WaitingForEarlier(long long frame) const;
  static size_t OnBody(char* data, size_t size, size_t count, void* user);
  static size_t OnHeader(char* data, size_t size, size_t count, void* user);

  void* multi_ = nullptr;  // CURLM
  std::vector<std::unique_ptr<Transfer>> active_;

  struct DecodeJob;
  struct Decoding {
    std::shared_ptr<WebRequest> request;
    std::shared_ptr<DecodeJob> job;
    long long frame = 0;
    std::chrono::steady_clock::time_point started;
  };
  std::vector<Decoding> decoding_;
  std::mutex decodeMutex_;
  std::condition_variable decodeWake_;
  std::deque<std::shared_ptr<DecodeJob>> decodeQueue_;
  bool decodeStop_ = false;
  std::thread decodeThread_;
};

}  // namespace engine
