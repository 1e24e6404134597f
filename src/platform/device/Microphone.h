// The microphone facility, shaped like a phone engine's: device names, capabilities,
// the platform's permission, and capture into a mono clip that fills as time goes on.
//
// The capture itself sits behind MicrophoneBackend: SDL2 capture on the desktop, a
// simulated device when headless (by default it hears the app's own output). The
// backend's capture thread pushes float samples into a lock-free single-producer ring;
// the main thread copies them into the clip once a frame (Pump), so the clip, the write
// position and the recording flag are only ever touched on the main thread.
//
// Pump runs once after every engine frame: the engine's own microphone hooks itself in
// as a frame observer the first time it is used (Start, RequestPermission), so the
// drivers only plug in a backend. A standalone Microphone (tests) is pumped by hand.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/CommandRing.h"

namespace engine {

enum class MicPermission { Granted, Denied, GrantOnAsk, DenyOnAsk };

// The capture thread's hand-off to the main thread: room for about 5 s at 48000 Hz, so
// a main thread held up for a few frames loses nothing. What does not fit is dropped
// and counted; neither side locks, allocates or blocks.
using MicSampleRing = CommandRing<float, size_t{1} << 18>;

// The platform's capture device. Called on the main thread; the capture thread it runs
// may only touch the ring handed to StartCapture.
class MicrophoneBackend {
 public:
  virtual ~MicrophoneBackend() = default;
  // Opens `device` and starts delivering mono samples at `frequency` Hz into `ring`.
  // False, with a reason in `error`, when the device cannot be opened.
  virtual bool StartCapture(const std::string& device, int frequency, MicSampleRing& ring,
                            std::string& error) = 0;
  // Stops capture. Once it returns, the capture side no longer touches the ring.
  virtual void StopCapture() = 0;

  // Where the user answers the platform's own question (a browser), the backend keeps
  // the permission: RequestPermission puts the question (AskPermission) and the answer
  // is looked for once a frame (nullopt until the user gave it). A backend without one
  // keeps these defaults, and the microphone's `permission` holds.
  virtual bool AsksUser() const { return false; }
  virtual void AskPermission() {}
  virtual std::optional<bool> PermissionAnswer() { return std::nullopt; }
};

class Microphone {
 public:
  // The engine's microphone, which the drivers give a backend.
  static Microphone& current();

  Microphone();
  ~Microphone();
  Microphone(const Microphone&) = delete;
  Microphone& operator=(const Microphone&) = delete;

  // What the platform reports; the drivers (headless: the scenario's setup) fill these.
  std::vector<std::string> devices{"Microphone"};
  int minFrequency = 0;   // of the default device; 0 and 0: any rate
  int maxFrequency = 0;
  MicPermission permission = MicPermission::Granted;
  int permissionRequests = 0;

  // Replaces the capture device (ending a running capture first). Null: none, and Start
  // then fails with an engine error.
  void SetBackend(std::unique_ptr<MicrophoneBackend> backend);
  MicrophoneBackend* backend() const { return backend_.get(); }

  // An empty name means the default device (the first of `devices`).
  void GetDeviceCaps(const std::string& device, int* minFreq, int* maxFreq) const;

  bool HasPermission() const { return permission == MicPermission::Granted; }
  // Asks the user; the answer arrives after the current frame (or, where the backend
  // asks the user itself, once the user has answered). A routine waits with
  //   WaitUntil answered{[&mic] { return !mic.permissionPending(); }};
  //   co_await answered;
  void RequestPermission();
  bool permissionPending() const { return pendingRequest_; }

  // Starts capturing `device` into a new mono clip of lengthSec seconds at `frequency`
  // Hz, named after the device. Without loop the capture ends by itself when the clip is
  // full. Null, with an engine error, when there is no permission, no such device, no
  // backend, bad arguments or the device fails to open; given `why`, the reason goes
  // there instead of the log, for a caller that says it in its own words. One device
  // records at a time: starting another ends the running one.
  std::shared_ptr<AudioClip> Start(const std::string& device, bool loop, int lengthSec, int frequency,
                                   std::string* why = nullptr);
  // Stops capturing `device`; the clip keeps what was written.
  void End(const std::string& device);
  // Frames written into the clip so far (wrapped, when looping); 0 when not recording.
  int GetPosition(const std::string& device) const;
  bool IsRecording(const std::string& device) const;
  bool AnyRecording() const;
  // The clip being filled, or null.
  const std::shared_ptr<AudioClip>& recordingClip() const { return clip_; }

  // Main thread, once a frame: answers a pending permission request and drains.
  void Pump();
  // Main thread: copies everything the capture side delivered so far into the clip (a
  // clip that does not loop and is now full ends the capture). Pump does it once a frame;
  // whoever stops a take between frames drains first so the take ends at that moment.
  void Drain();

  static constexpr int kMaxLengthSec = 3600;
  static constexpr int kMaxFrequency = 192000;

 private:
  std::string Resolve(const std::string& device) const;
  void HookIntoEngine();
  void StopCapture();

  std::unique_ptr<MicrophoneBackend> backend_;
  MicSampleRing ring_;
  std::shared_ptr<AudioClip> clip_;
  std::string recordingDevice_;
  bool loop_ = false;
  int position_ = 0;
  bool pendingRequest_ = false;
  bool hooked_ = false;
};

}  // namespace engine
