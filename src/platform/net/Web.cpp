// The web service's addresses and its decoding of pictures; the transport is
// WebTransport.cpp (libcurl) or, in the browser, its twin over the browser's fetch.
#include "platform/net/Web.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <mutex>

#include "platform/core/Aside.h"
#include "platform/core/Engine.h"
#include "platform/net/WebRequest.h"

namespace engine {

Web& Web::current() { return Engine::Get().Service<Web>(); }

// Finished requests are seen by this frame's routines.
void Web::FrameStarting() { BeginFrame(Engine::Get().clock().frameCount); }

struct Web::DecodeJob {
  Decoder decode;
  std::string bytes;
  std::atomic<bool> done{false};
  std::shared_ptr<const Texture> texture;  // written by the decode thread before `done`
  std::string error;
};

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

void Web::Decode(std::shared_ptr<WebRequest> request, long long frame) {
  auto job = std::make_shared<DecodeJob>();
  job->decode = decoder;
  job->bytes = std::move(request->body_);
  request->body_.clear();
  if (AsideLaunch() != std::launch::async) {
    // No threads (the browser): decoded now, collected as the frame begins.
    std::string why;
    job->texture = job->decode ? job->decode(job->bytes, why) : nullptr;
    job->error = std::move(why);
    job->bytes.clear();
    job->done.store(true, std::memory_order_release);
    decoding_.push_back({std::move(request), std::move(job), frame, std::chrono::steady_clock::now()});
    return;
  }
  {
    std::lock_guard lock(decodeMutex_);
    decodeQueue_.push_back(job);
    if (!decodeThread_.joinable()) decodeThread_ = std::thread([this] { DecodeLoop(); });
  }
  decodeWake_.notify_one();
  decoding_.push_back({std::move(request), std::move(job), frame, std::chrono::steady_clock::now()});
}

void Web::DecodeLoop() {
  std::unique_lock lock(decodeMutex_);
  for (;;) {
    decodeWake_.wait(lock, [this] { return decodeStop_ || !decodeQueue_.empty(); });
    if (decodeStop_) {
      // The decoder's error texts live in SDL's storage of this thread.
      SDL_TLSCleanup();
      return;
    }
    std::shared_ptr<DecodeJob> job = std::move(decodeQueue_.front());
    decodeQueue_.pop_front();
    lock.unlock();
    std::string why;
    auto texture = job->decode ? job->decode(job->bytes, why) : nullptr;
    job->texture = std::move(texture);
    job->error = std::move(why);
    job->bytes.clear();
    job->done.store(true, std::memory_order_release);
    lock.lock();
  }
}

void Web::CollectDecoded() {
  const auto now = std::chrono::steady_clock::now();
  for (auto it = decoding_.begin(); it != decoding_.end();) {
    WebRequest& r = *it->request;
    if (it->job->done.load(std::memory_order_acquire)) {
      r.texture_ = std::move(it->job->texture);
      if (r.texture_) {
        r.result_ = WebRequest::Result::Success;
      } else {
        r.result_ = WebRequest::Result::DataProcessingError;
        r.error_ = it->job->error;
      }
    } else if (now - it->started > decodeBudget) {
      // The decode goes on by itself; its result is dropped with the job.
      r.result_ = WebRequest::Result::DataProcessingError;
      r.error_ = "picture took longer than " + std::to_string(decodeBudget.count()) + " ms to decode";
    } else {
      ++it;
      continue;
    }
    it = decoding_.erase(it);
  }
}

void Web::StopDecoding() {
  {
    std::lock_guard lock(decodeMutex_);
    decodeStop_ = true;
    decodeQueue_.clear();
  }
  decodeWake_.notify_all();
  if (decodeThread_.joinable()) decodeThread_.join();
}

}  // namespace engine
