// The web service's transport on the desktop: libcurl's multi interface.
#include "platform/net/Web.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <mutex>

#include "platform/core/AppLog.h"
#include "platform/core/Engine.h"
#include "platform/net/WebRequest.h"

namespace engine {


// Held through a unique_ptr so its address stays the same while active_ grows: libcurl keeps raw
// pointers to it (CURLOPT_PRIVATE) and to errorText.
struct Web::Transfer {
  CURL* easy = nullptr;
  // Shared, so the request outlives a caller that drops it: OnBody and OnHeader get only a raw
  // pointer to it.
  std::shared_ptr<WebRequest> request;
  // The frame the request was sent in, kept across redirects, so lockstep waits for the whole
  // chain.
  long long frame = 0;
  int redirects = 0;  // followed by hand (headless runs check each hop)
  std::string url;    // of this hop
  char errorText[CURL_ERROR_SIZE] = {};
};

namespace {

void EnsureCurl() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

// Runs inside Perform. A body of exactly maxBytes passes: with a limit of 100 and 90 held, a chunk
// of 10 is kept and one of 11 refused. Returning less than n gives CURLE_WRITE_ERROR, which
// Collect reports as a response that is too large.
size_t Web::OnBody(char* data, size_t size, size_t count, void* user) {
  auto* request = static_cast<WebRequest*>(user);
  const size_t n = size * count;
  // Refusing the bytes makes libcurl end the transfer at once.
  if (request->body_.size() + n > request->maxBytes) return 0;
  request->body_.append(data, n);
  return n;
}

// libcurl hands over one header line per call, not null-terminated, hence the string_view with its
// length. Any return value but the full length would end the transfer.
size_t Web::OnHeader(char* data, size_t size, size_t count, void* user) {
  auto* request = static_cast<WebRequest*>(user);
  std::string_view line(data, size * count);
  // The last status line counts: a redirect's comes before the final answer's.
  if (line.rfind("HTTP/", 0) == 0) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n' || line.back() == ' ')) line.remove_suffix(1);
    request->statusLine_ = std::string(line);
  }
  return size * count;
}

// libcurl is set up by the first request that goes out: a run that reaches no server
// never loads it (nor the TLS libraries under it).
Web::Web() {
  // Runs on the decode thread where there is one, so a replacement must not touch main-thread
  // state. Decode copies it into each job, so a change affects only pictures handed over later.
  decoder = [](const std::string& bytes, std::string& error) {
    return DecodeTexture(bytes, WebRequest::kMaxTextureSide, error);
  };
}

Web::~Web() {
  // The decode thread uses this object's mutex, queue and condition variable, so it is joined
  // before they are destroyed.
  StopDecoding();
  auto* multi = static_cast<CURLM*>(multi_);
  for (auto& t : active_) {
    // Each easy handle leaves the multi handle before it is cleaned up, and the multi handle goes
    // last. Requests still in flight stay InProgress.
    curl_multi_remove_handle(multi, t->easy);
    curl_easy_cleanup(t->easy);
  }
  active_.clear();
  if (multi) curl_multi_cleanup(multi);
}

void Web::Start(std::shared_ptr<WebRequest> request, long long frame) {
  auto t = std::make_unique<Transfer>();
  t->frame = frame;
  WebRequest* r = request.get();
  r->sentFrame_ = frame;
  t->request = std::move(request);
  t->url = r->url_;
  Launch(std::move(t), true);
}

// Takes one hop, the first or a redirect's, from address check to running transfer. On an early
// return the transfer is dropped and the request is already finished with its error.
void Web::Launch(std::unique_ptr<Transfer> t, bool startNow) {
  WebRequest* r = t->request.get();
  if (onlyOverride && (baseOverride.empty() || !UnderBase(baseOverride, t->url))) {
    r->result_ = WebRequest::Result::ConnectionError;
    r->error_ = t->redirects == 0
                    ? "not reached in a headless run (only the http-base server is): " + t->url
                    : "redirected to " + t->url + ", which a headless run does not reach (only the http-base server is)";
    return;
  }
  if (!multi_) {
    EnsureCurl();
    multi_ = curl_multi_init();
  }
  auto* multi = static_cast<CURLM*>(multi_);
  t->easy = curl_easy_init();
  if (!multi || !t->easy) {
    r->result_ = WebRequest::Result::ConnectionError;
    r->error_ = "web requests are not available";
    if (t->easy) curl_easy_cleanup(t->easy);
    return;
  }
  CURL* e = t->easy;
  curl_easy_setopt(e, CURLOPT_URL, t->url.c_str());
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  // A headless run reaches the http-base server and nowhere else, on every hop: its
  // redirects are followed here, each checked like the first address.
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, onlyOverride ? 0L : 1L);
  curl_easy_setopt(e, CURLOPT_MAXREDIRS, kMaxRedirects);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, r->connectTimeoutMs);
  // Both timeouts belong to this handle, so when redirects are followed by hand each hop starts
  // them anew.
  curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, r->timeoutMs);
  curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(r->maxBytes));
  // Keeps libcurl from using signals for its timeouts, which would not suit a process with several
  // threads.
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorText);
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, OnBody);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, r);
  curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, OnHeader);
  curl_easy_setopt(e, CURLOPT_HEADERDATA, r);
  curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());
  curl_multi_add_handle(multi, e);
  // Must come before Perform and Collect: Collect looks finished transfers up in active_.
  active_.push_back(std::move(t));
  // Collect passes false for a redirect, since it is still inside its own message loop and must
  // not be entered again from here.
  if (!startNow) return;
  // Let the transfer start now (a name lookup, a connect) rather than a frame later.
  Perform();
  // Takes in every finished transfer, not just the new one, so other requests may finish during a
  // Send too.
  Collect();
}

// Does not block; OnBody and OnHeader run inside this call, on the caller's thread.
void Web::Perform() {
  int running = 0;
  if (multi_) curl_multi_perform(static_cast<CURLM*>(multi_), &running);
}

void Web::Collect() {
  auto* multi = static_cast<CURLM*>(multi_);
  if (!multi) return;
  int left = 0;
  while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
    if (msg->msg != CURLMSG_DONE) continue;
    // The handle and code are copied out because msg is no longer valid once the handle is
    // removed.
    CURL* e = msg->easy_handle;
    const CURLcode code = msg->data.result;
    Transfer* t = nullptr;
    curl_easy_getinfo(e, CURLINFO_PRIVATE, reinterpret_cast<char**>(&t));
    auto it = std::find_if(active_.begin(), active_.end(), [&](const auto& a) { return a.get() == t; });
    if (it == active_.end()) continue;
    // Keeps the request and the error buffer alive to the end of this pass, after active_ has let
    // go of them.
    std::unique_ptr<Transfer> done = std::move(*it);
    active_.erase(it);
    WebRequest& r = *done->request;
    long status = 0;
    curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &status);
    r.responseCode_ = status;
    char* location = nullptr;
    if (code == CURLE_OK && status >= 300 && status < 400 &&
        curl_easy_getinfo(e, CURLINFO_REDIRECT_URL, &location) == CURLE_OK && location) {
      // A redirect left to us (headless): the next hop, checked in Launch.
      std::string next = location;
      // The location string belongs to the handle, so it was copied before this cleanup.
      curl_multi_remove_handle(multi, e);
      curl_easy_cleanup(e);
      done->easy = nullptr;
      // The count is of redirects already followed: the fifth arrives with 4 and is followed, the
      // sixth with 5 and fails.
      if (done->redirects >= kMaxRedirects) {
        r.result_ = WebRequest::Result::ConnectionError;
        r.error_ = "more than " + std::to_string(kMaxRedirects) + " redirects";
        r.body_.clear();
        continue;
      }
      // The redirect's own page must neither count against maxBytes nor end up in front of the
      // final answer.
      r.body_.clear();
      r.statusLine_.clear();
      ++done->redirects;
      done->url = std::move(next);
      done->errorText[0] = '\0';
      Launch(std::move(done), false);  // moved on by the next Perform
      continue;
    }
    if (code == CURLE_WRITE_ERROR || code == CURLE_FILESIZE_EXCEEDED) {
      r.result_ = WebRequest::Result::DataProcessingError;
      r.error_ = "response is larger than " + std::to_string(r.maxBytes) + " bytes";
      r.body_.clear();
    } else if (code != CURLE_OK) {
      r.result_ = WebRequest::Result::ConnectionError;
      r.error_ = done->errorText[0] ? done->errorText : curl_easy_strerror(code);
      r.body_.clear();
    } else if (status >= 400) {
      r.result_ = WebRequest::Result::ProtocolError;
      // The body is kept here, unlike in the transport failures above, so text() still gives the
      // server's error page.
      r.error_ = r.statusLine_.empty() ? "HTTP status " + std::to_string(status) : r.statusLine_;
    } else if (r.kind_ == WebRequest::Kind::Texture) {
      // The request stays InProgress until CollectDecoded settles it. Passing on the frame lets
      // lockstep wait for the decoding too.
      Decode(done->request, done->frame);
    } else {
      r.result_ = WebRequest::Result::Success;
    }
    curl_multi_remove_handle(multi, e);
    curl_easy_cleanup(e);
  }
}

bool Web::WaitingForEarlier(long long frame) const {
  // Strictly earlier: as frame 12 begins, a request sent in 11 holds it back and one sent in 12
  // does not.
  return std::any_of(active_.begin(), active_.end(), [&](const auto& t) { return t->frame < frame; }) ||
         std::any_of(decoding_.begin(), decoding_.end(), [&](const auto& d) { return d.frame < frame; });
}

void Web::BeginFrame(long long frame) {
  Perform();
  Collect();
  CollectDecoded();
  if (!lockstep) return;
  while (WaitingForEarlier(frame)) {
    // Socket activity ends the poll early, but a finished decode does not, hence the shorter wait
    // while one is pending.
    int ready = 0;
    // A picture being decoded is looked at every millisecond.
    curl_multi_poll(static_cast<CURLM*>(multi_), nullptr, 0, decoding_.empty() ? 50 : 1, &ready);
    Perform();
    Collect();
    CollectDecoded();
  }
}

void Web::Finish() {
  while (!active_.empty() || !decoding_.empty()) {
    int ready = 0;
    // multi_ is set here: whatever is in active_ or decoding_ went through Launch, which created
    // it.
    curl_multi_poll(static_cast<CURLM*>(multi_), nullptr, 0, decoding_.empty() ? 50 : 1, &ready);
    Perform();
    Collect();
    CollectDecoded();
  }
}

}  // namespace engine
