/*
 * Plays an advertising network inside the engine, with frames standing in for network delay. A
 * load notes its request, takes a copy of the answer scripted for its kind and queues the result
 * through AdNetwork::Later, which reposts it until its frame comes. The two full-screen kinds
 * share one slot in AdNetwork: Cover takes it, CloseShowing frees it and queues the closing
 * callback. Banners bypass that slot and are held by a weak reference. AdLayer::Sync reads the
 * network's state, so that state has to be set before the call.
 */
#include "platform/sdk/AdsSdk.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/Liveness.h"
#include "platform/device/Device.h"
#include "platform/sdk/AdLayer.h"

namespace sdk {
namespace {

// The network's answer when it has no advert to give.
AdError NoFill() { return AdError{3, "No fill.", "com.google.android.gms.ads"}; }

}  // namespace

const char* AdKindName(AdKind kind) {
  switch (kind) {
    case AdKind::Banner: return "banner";
    case AdKind::Interstitial: return "interstitial";
    case AdKind::AppOpen: break;
  }
  return "appopen";
}

// Compares with AdKindName, so the spellings live in one place. The match is exact: "Banner" gives
// nullopt.
std::optional<AdKind> AdKindFromName(const std::string& name) {
  for (AdKind k : {AdKind::Banner, AdKind::Interstitial, AdKind::AppOpen})
    if (name == AdKindName(k)) return k;
  return std::nullopt;
}

const char* AppStateName(AppState state) { return state == AppState::Foreground ? "Foreground" : "Background"; }

std::string AdError::ToString() const {
  return "Code: " + std::to_string(code) + ", Message: " + message + ", Domain: " + domain;
}

std::string ResponseInfo::ToString() const { return "Response ID: " + responseId + ", Adapter: " + adapter; }

// ---- the network ------------------------------------------------------------------

AdNetwork& AdNetwork::Get() { return engine::Engine::Get().Service<AdNetwork>(); }

void AdNetwork::Script(AdKind kind, Answer answer) {
  answer.frames = std::max(1, answer.frames);
  // The enum value is the index, so answers_ needs a slot for each AdKind. A load already waiting
  // keeps the answer it copied.
  answers_[static_cast<int>(kind)] = answer;
}

void AdNetwork::Later(int frames, std::function<void()> answer) {
  engine::Engine& eng = engine::Engine::Get();
  // At frame 100 a wait of 30 is due at 130: the waiter reposts itself on frames 101 to 129 and
  // answers on 130. A wait of 0 or less counts as 1, so an answer never runs inside the call that
  // asked for it.
  const long long due = eng.clock().frameCount + std::max(1, frames);
  // Posted actions run inside the next frame; one that is not due yet waits another.
  struct Waiter {
    long long due;
    std::function<void()> answer;
    void operator()() const {
      engine::Engine& e = engine::Engine::Get();
      if (e.clock().frameCount < due) {
        e.Post(*this);
        return;
      }
      answer();
    }
  };
  eng.Post(Waiter{due, std::move(answer)});
}

bool AdNetwork::Cover(AdKind kind, std::function<void()> onClosed) {
  // A refusal leaves the advert on screen and its closing callback untouched.
  if (showing_) return false;
  showing_ = kind;
  onClosed_ = std::move(onClosed);
  AdLayer::current().Sync();
  return true;
}

bool AdNetwork::CloseShowing() {
  if (!showing_) return false;
  showing_.reset();
  // Taken out of the member first, so the slot is free again by the time the callback runs a frame
  // later and may show another advert.
  auto onClosed = std::move(onClosed_);
  onClosed_ = nullptr;
  AdLayer::current().Sync();
  if (onClosed) Later(1, std::move(onClosed));
  return true;
}

// ---- initialisation and app state ---------------------------------------------------

void MobileAds::Initialize(std::function<void(const InitializationStatus&)> done) {
  AdNetwork::Later(1, [done = std::move(done)] {
    if (done) done(InitializationStatus{});
  });
}

size_t AppStateEventNotifier::AddAppStateChanged(std::function<void(AppState)> listener) {
  return engine::Device::current().onApplicationPause.AddListener(
      [listener = std::move(listener)](bool background) {
        if (listener) listener(background ? AppState::Background : AppState::Foreground);
      });
}

void AppStateEventNotifier::RemoveAppStateChanged(size_t id) {
  engine::Device::current().onApplicationPause.RemoveListener(id);
}

// ---- banner ------------------------------------------------------------------------

BannerView::BannerView(std::string adUnitId, AdSize size, AdPosition position)
    : unit_(std::move(adUnitId)), size_(size), position_(position) {}

void BannerView::LoadAd(const AdRequest&) {
  AdNetwork& net = AdNetwork::Get();
  net.Record(AdKind::Banner, unit_);
  AdNetwork::Answer answer = net.AnswerFor(AdKind::Banner);
  AdNetwork::Later(answer.frames, engine::BindShared(weak_from_this(), [ok = answer.ok](BannerView& self) {
    if (ok) {
      self.loaded_ = true;
      // The last banner to load replaces the one before; a failed load leaves the shown banner
      // alone. Set before Sync, which asks the network for it.
      AdNetwork::Get().banner_ = self.weak_from_this();
      AdLayer::current().Sync();
      self.OnAdLoaded.Invoke(&self, AdEventArgs{});
    } else {
      AdFailedToLoadEventArgs args;
      args.LoadAdError = NoFill();
      self.OnAdFailedToLoad.Invoke(&self, args);
    }
  }));
}

// ---- interstitial ------------------------------------------------------------------

InterstitialAd::InterstitialAd(std::string adUnitId) : unit_(std::move(adUnitId)) {}

void InterstitialAd::LoadAd(const AdRequest&) {
  AdNetwork& net = AdNetwork::Get();
  net.Record(AdKind::Interstitial, unit_);
  loaded_ = false;
  // Numbers the loads so that a late answer can be told apart: after two quick calls the first
  // answer carries 1, finds loadsAsked_ at 2 and ends without raising an event.
  const int ask = ++loadsAsked_;
  AdNetwork::Answer answer = net.AnswerFor(AdKind::Interstitial);
  AdNetwork::Later(answer.frames, engine::BindShared(weak_from_this(), [ok = answer.ok, ask](InterstitialAd& self) {
    if (self.loadsAsked_ != ask) return;
    if (ok) {
      self.loaded_ = true;
      self.OnAdLoaded.Invoke(&self, AdEventArgs{});
    } else {
      AdFailedToLoadEventArgs args;
      args.LoadAdError = NoFill();
      self.OnAdFailedToLoad.Invoke(&self, args);
    }
  }));
}

void InterstitialAd::Show() {
  if (!loaded_) return;
  auto closed = engine::BindShared(weak_from_this(), [](InterstitialAd& self) { self.OnAdClosed.Invoke(&self, AdEventArgs{}); });
  // When another advert holds the screen this one stays loaded, so Show can be tried again.
  if (!AdNetwork::Get().Cover(AdKind::Interstitial, closed)) return;
  loaded_ = false;
  AdNetwork::Later(1, engine::BindShared(weak_from_this(),
                                         [](InterstitialAd& self) { self.OnAdOpening.Invoke(&self, AdEventArgs{}); }));
}

// ---- app open ------------------------------------------------------------------------

AppOpenAd::AppOpenAd(std::string adUnitId) : unit_(std::move(adUnitId)) {}

void AppOpenAd::Load(const std::string& adUnitId, ScreenOrientation, const AdRequest&, LoadCallback callback) {
  AdNetwork& net = AdNetwork::Get();
  net.Record(AdKind::AppOpen, adUnitId);
  AdNetwork::Answer answer = net.AnswerFor(AdKind::AppOpen);
  AdNetwork::Later(answer.frames, [unit = adUnitId, ok = answer.ok, callback = std::move(callback)] {
    // Leaves before an advert is made, so no response number is used up.
    if (!callback) return;
    if (!ok) {
      callback(nullptr, NoFill());
      return;
    }
    auto ad = std::make_shared<AppOpenAd>(unit);
    ad->response_.responseId = "test-" + std::to_string(++AdNetwork::Get().responses_);
    // The callback has to keep the pointer: the local one ends here, and the advert with it if
    // nobody else holds it.
    callback(ad, std::nullopt);
  });
}

void AppOpenAd::Show() {
  // Takes a pointer to member, so the callback is looked up when the report runs, a frame later,
  // and one assigned after Show is still heard.
  auto report = [this](auto member) {
    AdNetwork::Later(1, engine::BindShared(weak_from_this(), [member](AppOpenAd& self) {
      if (!self.destroyed_ && self.*member) (self.*member)();
    }));
  };
  // CanShowAd comes first, so a used or destroyed advert never takes the screen. A refusal by
  // Cover leaves shown_ false, and the advert can be shown later.
  if (!CanShowAd() || !AdNetwork::Get().Cover(AdKind::AppOpen, engine::BindShared(weak_from_this(), [](AppOpenAd& self) {
        if (self.OnAdFullScreenContentClosed) self.OnAdFullScreenContentClosed();
      }))) {
    AdNetwork::Later(1, engine::BindShared(weak_from_this(), [](AppOpenAd& self) {
      if (self.OnAdFullScreenContentFailed)
        self.OnAdFullScreenContentFailed(AdError{1, "The ad cannot be shown.", "com.google.android.gms.ads"});
    }));
    return;
  }
  shown_ = true;
  report(&AppOpenAd::OnAdFullScreenContentOpened);
  report(&AppOpenAd::OnAdImpressionRecorded);
  AdNetwork::Later(1, engine::BindShared(weak_from_this(), [](AppOpenAd& self) {
    if (!self.destroyed_ && self.OnAdPaid) self.OnAdPaid(AdValue{0, "USD"});
  }));
}

// Only sets the flag: an advert already covering the screen stays until CloseShowing.
void AppOpenAd::Destroy() { destroyed_ = true; }

std::string AppOpenAd::ToString() const { return "AppOpenAd(" + unit_ + ")"; }

}  // namespace sdk
