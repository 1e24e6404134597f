// The web service's transport in the browser: Emscripten's fetch (the browser's own
// XMLHttpRequest), with the desktop's limits. The browser calls back between frames,
// on the main thread; what it reports is kept in the transfer and handed to the request
// at the start of the next frame, as the desktop's transport does. The browser follows
// redirects itself and applies the page's cross-origin rules: a host the page reads
// from must answer with Access-Control-Allow-Origin. It has one timeout for the whole
// request, so the connect timeout is part of it.
#include <emscripten/fetch.h>

#include <algorithm>
#include <cstring>

#include "platform/core/Engine.h"
#include "platform/net/Web.h"
#include "platform/net/WebRequest.h"

namespace engine {

struct Web::Transfer {
  emscripten_fetch_t* fetch = nullptr;
  std::shared_ptr<WebRequest> request;
  long long frame = 0;
  bool finished = false;
  bool failed = false;      // no answer at all (the network, a timeout, a refused origin)
  bool tooLarge = false;
  unsigned short status = 0;
  std::string statusText;
  std::string body;
};

namespace {

bool SpokenScheme(const std::string& url) { return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0; }

void Finished(emscripten_fetch_t* fetch, bool failed) {
  auto* t = static_cast<Web::Transfer*>(fetch->userData);
  if (!t || t->finished) return;
  t->finished = true;
  t->failed = failed && fetch->status == 0;
  t->status = fetch->status;
  t->statusText = fetch->statusText;
  if (!t->failed && fetch->numBytes > 0 && !t->tooLarge) {
    if (static_cast<size_t>(fetch->numBytes) > t->request->maxBytes)
      t->tooLarge = true;
    else
      t->body.assign(fetch->data, static_cast<size_t>(fetch->numBytes));
  }
}

void OnSuccess(emscripten_fetch_t* fetch) { Finished(fetch, false); }
void OnError(emscripten_fetch_t* fetch) { Finished(fetch, true); }
// The size the server announces, or what has come so far, past the cap ends it early.
void OnProgress(emscripten_fetch_t* fetch) {
  auto* t = static_cast<Web::Transfer*>(fetch->userData);
  if (!t) return;
  const unsigned long long seen = std::max<unsigned long long>(fetch->totalBytes, fetch->dataOffset + fetch->numBytes);
  if (seen > t->request->maxBytes) t->tooLarge = true;
}

}  // namespace

Web::Web() {
  decoder = [](const std::string& bytes, std::string& error) {
    return DecodeTexture(bytes, WebRequest::kMaxTextureSide, error);
  };
}

Web::~Web() {
  StopDecoding();
  for (auto& t : active_) {
    if (t->fetch) {
      t->fetch->userData = nullptr;
      emscripten_fetch_close(t->fetch);
    }
  }
  active_.clear();
}

void Web::Start(std::shared_ptr<WebRequest> request, long long frame) {
  auto t = std::make_unique<Transfer>();
  t->frame = frame;
  WebRequest* r = request.get();
  r->sentFrame_ = frame;
  t->request = std::move(request);
  if (onlyOverride && (baseOverride.empty() || !UnderBase(baseOverride, r->url_))) {
    r->result_ = WebRequest::Result::ConnectionError;
    r->error_ = "not reached in a headless run (only the http-base server is): " + r->url_;
    return;
  }
  if (!SpokenScheme(r->url_)) {
    r->result_ = WebRequest::Result::ConnectionError;
    r->error_ = "Protocol not supported or disabled: " + r->url_;
    return;
  }
  emscripten_fetch_attr_t attr;
  emscripten_fetch_attr_init(&attr);
  std::strcpy(attr.requestMethod, "GET");
  attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
  attr.timeoutMSecs = static_cast<unsigned long>(std::max(1L, r->timeoutMs));
  attr.onsuccess = OnSuccess;
  attr.onerror = OnError;
  attr.onprogress = OnProgress;
  attr.userData = t.get();
  t->fetch = emscripten_fetch(&attr, r->url_.c_str());
  if (!t->fetch) {
    r->result_ = WebRequest::Result::ConnectionError;
    r->error_ = "web requests are not available";
    return;
  }
  active_.push_back(std::move(t));
}

void Web::Perform() {
  // A transfer past its cap is ended now rather than read to its end.
  for (auto& t : active_)
    if (t->tooLarge && !t->finished && t->fetch) {
      t->finished = true;
      t->fetch->userData = nullptr;
      emscripten_fetch_close(t->fetch);
      t->fetch = nullptr;
    }
}

void Web::Collect() {
  for (auto it = active_.begin(); it != active_.end();) {
    Transfer& t = **it;
    if (!t.finished) {
      ++it;
      continue;
    }
    std::unique_ptr<Transfer> done = std::move(*it);
    it = active_.erase(it);
    if (done->fetch) {
      done->fetch->userData = nullptr;
      emscripten_fetch_close(done->fetch);
    }
    WebRequest& r = *done->request;
    r.responseCode_ = done->status;
    r.body_ = std::move(done->body);
    if (done->tooLarge) {
      r.result_ = WebRequest::Result::DataProcessingError;
      r.error_ = "response is larger than " + std::to_string(r.maxBytes) + " bytes";
      r.body_.clear();
    } else if (done->failed) {
      r.result_ = WebRequest::Result::ConnectionError;
      r.error_ = "Could not connect to " + r.url_ + " (or the host does not allow this page to read it)";
      r.body_.clear();
    } else if (done->status >= 400) {
      r.result_ = WebRequest::Result::ProtocolError;
      r.error_ = "HTTP " + std::to_string(done->status) + (done->statusText.empty() ? "" : " " + done->statusText);
    } else if (r.kind_ == WebRequest::Kind::Texture) {
      Decode(done->request, done->frame);
    } else {
      r.result_ = WebRequest::Result::Success;
    }
  }
}

bool Web::WaitingForEarlier(long long frame) const {
  return std::any_of(active_.begin(), active_.end(), [&](const auto& t) { return t->frame < frame; }) ||
         std::any_of(decoding_.begin(), decoding_.end(), [&](const auto& d) { return d.frame < frame; });
}

// The browser cannot be waited for inside a frame: lockstep (a headless matter) is not
// kept here, and a frame takes what has finished by its start.
void Web::BeginFrame(long long) {
  Perform();
  Collect();
  CollectDecoded();
}

void Web::Finish() {
  Perform();
  Collect();
  CollectDecoded();
}

}  // namespace engine
