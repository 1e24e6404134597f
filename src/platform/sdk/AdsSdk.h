// Stand-in for the advertising SDK: a test ad network shaped like the phone SDK the app
// calls, so that the real one can take its place on a phone build. It gives
// initialisation with a completion callback, banner views, interstitials and app-open
// adverts with their load callbacks and events, and an app-state notifier that follows
// the device going to the background and back.
//
//   auto ad = std::make_shared<sdk::InterstitialAd>(unitId);
//   ad->OnAdLoaded.AddListener([](const void*, const sdk::AdEventArgs&) { ... });
//   ad->LoadAd(sdk::AdRequest{});
//   ...
//   if (ad->IsLoaded()) ad->Show();
//
// Every load is recorded with its kind and unit id and answers on a later frame, as the
// network would: after 30 frames with a test advert by default, or as scripted (the
// headless `ad-load`). A full-screen advert covers the screen until the user closes it
// (CloseShowing: the headless `ad-close`, the close button on the desktop). Callbacks
// come on the main thread, inside a frame. Adverts are made with std::make_shared: an
// answer finds its advert only while someone still holds it. Depends on the engine
// core and the device.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Event.h"

namespace sdk {

enum class AdKind { Banner, Interstitial, AppOpen };
// "banner", "interstitial", "appopen": the kinds as the scenario and the dump name them.
const char* AdKindName(AdKind kind);
std::optional<AdKind> AdKindFromName(const std::string& name);

// An advert request with default settings; the app builds one and passes it on.
struct AdRequest {};

struct AdError {
  int code = 0;
  std::string message;
  std::string domain = "com.google.android.gms.ads";
  // "Code: 3, Message: No fill., Domain: com.google.android.gms.ads"
  std::string ToString() const;
};

struct ResponseInfo {
  std::string responseId;
  std::string adapter = "TestAdNetwork";
  // "Response ID: <id>, Adapter: TestAdNetwork"
  std::string ToString() const;
};

struct AdValue {
  int64_t Value = 0;  // micros of the currency
  std::string CurrencyCode = "USD";
};

struct AdSize {
  int width = 0, height = 0;
  static AdSize Banner() { return {320, 50}; }
};
enum class AdPosition { Top, Bottom };
enum class ScreenOrientation { Portrait, LandscapeLeft, LandscapeRight };

struct AdEventArgs {};
struct AdFailedToLoadEventArgs : AdEventArgs {
  AdError LoadAdError;
};
using AdEvent = engine::Event<const void*, const AdEventArgs&>;

struct InitializationStatus {};

class MobileAds {
 public:
  // Initialises the SDK; `done` is called on a later frame.
  static void Initialize(std::function<void(const InitializationStatus&)> done);
};

enum class AppState { Foreground, Background };
// "Foreground", "Background".
const char* AppStateName(AppState state);

class AppStateEventNotifier {
 public:
  // The listener hears every change of the app's state; the id removes it again.
  static size_t AddAppStateChanged(std::function<void(AppState)> listener);
  static void RemoveAppStateChanged(size_t id);
};

// A banner at the screen's edge: shown by the network once loaded, for the rest of the
// process.
class BannerView : public std::enable_shared_from_this<BannerView> {
 public:
  BannerView(std::string adUnitId, AdSize size, AdPosition position);
  AdEvent OnAdLoaded;
  AdEvent OnAdFailedToLoad;
  void LoadAd(const AdRequest& request);
  bool IsLoaded() const { return loaded_; }
  const std::string& adUnitId() const { return unit_; }
  AdSize size() const { return size_; }
  AdPosition position() const { return position_; }

 private:
  friend class AdNetwork;
  std::string unit_;
  AdSize size_;
  AdPosition position_;
  bool loaded_ = false;
};

class InterstitialAd : public std::enable_shared_from_this<InterstitialAd> {
 public:
  explicit InterstitialAd(std::string adUnitId);
  AdEvent OnAdLoaded;
  AdEvent OnAdFailedToLoad;
  AdEvent OnAdOpening;
  AdEvent OnAdClosed;
  void LoadAd(const AdRequest& request);
  bool IsLoaded() const { return loaded_; }
  // Covers the screen until the user closes it; a shown advert is used up.
  void Show();
  const std::string& adUnitId() const { return unit_; }

 private:
  friend class AdNetwork;
  std::string unit_;
  bool loaded_ = false;
  int loadsAsked_ = 0;  // only the answer to the latest load counts
};

class AppOpenAd : public std::enable_shared_from_this<AppOpenAd> {
 public:
  using LoadCallback = std::function<void(std::shared_ptr<AppOpenAd>, std::optional<AdError>)>;
  // Loads an app-open advert; `callback` gets it, or the error, on a later frame.
  static void Load(const std::string& adUnitId, ScreenOrientation orientation, const AdRequest& request,
                   LoadCallback callback);

  explicit AppOpenAd(std::string adUnitId);

  std::function<void(AdValue)> OnAdPaid;
  std::function<void()> OnAdImpressionRecorded;
  std::function<void()> OnAdClicked;
  std::function<void()> OnAdFullScreenContentOpened;
  std::function<void()> OnAdFullScreenContentClosed;
  std::function<void(AdError)> OnAdFullScreenContentFailed;

  bool IsLoaded() const { return !destroyed_; }
  bool CanShowAd() const { return !destroyed_ && !shown_; }
  void Show();
  void Destroy();
  ResponseInfo GetResponseInfo() const { return response_; }
  // "AppOpenAd(<unit id>)", the advert's text form.
  std::string ToString() const;

 private:
  friend class AdNetwork;
  std::string unit_;
  ResponseInfo response_;
  bool destroyed_ = false;
  bool shown_ = false;
};

// The test network behind the objects above: what it was asked, what covers the
// screen, and how it answers. One per engine, in its store.
class AdNetwork {
 public:
  static AdNetwork& Get();

  struct Answer {
    bool ok = true;
    int frames = 30;  // the answer comes this many frames after the load (at least 1)
  };
  void Script(AdKind kind, Answer answer);

  struct Request {
    AdKind kind;
    std::string unit;
  };
  const std::vector<Request>& requests() const { return requests_; }

  // The full-screen advert on screen, if any.
  std::optional<AdKind> showing() const { return showing_; }
  // The user closes the full-screen advert; false when none is showing.
  bool CloseShowing();
  // The banner on screen (the last one loaded while its view lives), if any.
  std::shared_ptr<const BannerView> shownBanner() const { return banner_.lock(); }

 private:
  friend class BannerView;
  friend class InterstitialAd;
  friend class AppOpenAd;
  friend class MobileAds;
  // Runs `answer` inside the frame `frames` after the current one.
  static void Later(int frames, std::function<void()> answer);
  Answer AnswerFor(AdKind kind) const { return answers_[static_cast<int>(kind)]; }
  void Record(AdKind kind, const std::string& unit) { requests_.push_back({kind, unit}); }
  // False when another full-screen advert already covers the screen.
  bool Cover(AdKind kind, std::function<void()> onClosed);

  Answer answers_[3];
  std::vector<Request> requests_;
  std::optional<AdKind> showing_;
  std::function<void()> onClosed_;
  std::weak_ptr<const BannerView> banner_;
  int responses_ = 0;
};

}  // namespace sdk
