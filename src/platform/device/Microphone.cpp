/*
 * Records from a backend into one clip at a time. Start checks the request, opens the backend on
 * ring_ and fills in the recording state; Pump then moves samples from the ring to the clip until
 * End, a full clip, a new backend or the destructor stops the take. A non-empty recordingDevice_
 * marks a running take, and clip_ is set and cleared together with it.
 */
#include "platform/device/Microphone.h"

#include <algorithm>
#include <string_view>

#include "platform/core/AppLog.h"
#include "platform/core/Engine.h"

namespace engine {

// --- Microphone ------------------------------------------------------------------

Microphone::Microphone() = default;

// The backend must stop while ring_ still exists: members are destroyed in reverse order, so the
// ring goes before the backend. Samples not yet drained are dropped.
Microphone::~Microphone() { StopCapture(); }

// The running take ends before the swap, so that the stop reaches the backend that is capturing. A
// pending permission request survives and is settled by the next Pump under the new backend's
// rules.
void Microphone::SetBackend(std::unique_ptr<MicrophoneBackend> backend) {
  if (!recordingDevice_.empty()) End(recordingDevice_);
  backend_ = std::move(backend);
}

std::string Microphone::Resolve(const std::string& device) const {
  if (!device.empty()) return device;
  return devices.empty() ? std::string() : devices.front();
}

void Microphone::GetDeviceCaps(const std::string& device, int* minFreq, int* maxFreq) const {
  // Only the default device's capabilities are known; others report "any rate".
  const std::string name = Resolve(device);
  const bool known = !devices.empty() && name == devices.front();
  if (minFreq) *minFreq = known ? minFrequency : 0;
  if (maxFreq) *maxFreq = known ? maxFrequency : 0;
}

Microphone& Microphone::current() { return Engine::Get().Service<Microphone>(); }

void Microphone::HookIntoEngine() {
  if (hooked_) return;
  Engine& engine = Engine::Get();
  // Only the engine's own microphone follows its frames; a test's standalone one is
  // pumped by hand.
  if (&current() != this) return;
  hooked_ = true;
  engine.AddFrameObserver([this] { Pump(); });
}

// Only notes the request; Pump settles it, so permissionPending() stays true at least until then.
void Microphone::RequestPermission() {
  HookIntoEngine();
  ++permissionRequests;
  pendingRequest_ = true;
  if (backend_ && backend_->AsksUser()) backend_->AskPermission();
}

std::shared_ptr<AudioClip> Microphone::Start(const std::string& device, bool loop, int lengthSec, int frequency,
                                             std::string* why) {
  const std::string name = Resolve(device);
  // Hides the engine's function of the same name inside Start, so that each failure below is
  // reported in one way. With `why` the prefix goes: "Start: no microphone permission" becomes "no
  // microphone permission".
  auto EngineError = [why](std::string_view where, const std::string& what) {
    constexpr std::string_view kPrefix = "Start: ";
    if (why)
      *why = std::string_view(what).starts_with(kPrefix) ? what.substr(kPrefix.size()) : what;
    else
      engine::EngineError(where, what);
  };
  if (!HasPermission()) {
    EngineError("Microphone", "Start: no microphone permission");
    return nullptr;
  }
  if (name.empty() || std::find(devices.begin(), devices.end(), name) == devices.end()) {
    EngineError("Microphone", name.empty() ? std::string("Start: no microphone device")
                                           : "Start: no microphone device '" + name + "'");
    return nullptr;
  }
  // These limits also keep the frame count below within an int: 3600 s * 192000 Hz is 691200000.
  if (lengthSec < 1 || lengthSec > kMaxLengthSec || frequency < 1 || frequency > kMaxFrequency) {
    EngineError("Microphone", "Start: unsupported length " + std::to_string(lengthSec) + " s or rate " +
                                  std::to_string(frequency) + " Hz");
    return nullptr;
  }
  if (!backend_) {
    EngineError("Microphone", "Start: no capture device on this platform");
    return nullptr;
  }
  HookIntoEngine();
  // The running take ends only after the checks above, so a request they refuse leaves it
  // recording. A failure from here on has already ended it.
  if (!recordingDevice_.empty()) End(recordingDevice_);

  auto clip = AudioClip::Create(name, lengthSec * frequency, 1, frequency);
  if (!clip) {
    EngineError("Microphone", "Start: no memory for a clip of " + std::to_string(lengthSec) + " s");
    return nullptr;
  }
  ring_.Clear();
  std::string error;
  if (!backend_->StartCapture(name, frequency, ring_, error)) {
    EngineError("Microphone", "Start: cannot open '" + name + "': " + error);
    return nullptr;
  }
  // The state is set only once the device is open; after a failed open AnyRecording() stays false
  // and Drain has no clip to fill.
  clip_ = clip;
  recordingDevice_ = name;
  loop_ = loop;
  position_ = 0;
  return clip;
}

// The backend stops first, because only then may the ring be cleared without the capture thread
// writing to it. The early return makes a second call harmless, as when Drain has already stopped
// a full clip for End. The caller's own pointer keeps the clip alive.
void Microphone::StopCapture() {
  if (recordingDevice_.empty()) return;
  if (backend_) backend_->StopCapture();
  recordingDevice_.clear();
  clip_.reset();
  position_ = 0;
  ring_.Clear();
}

// `device` can be a reference to recordingDevice_ itself (Start and SetBackend pass it), so it
// must not be read after Drain, which may clear that string.
void Microphone::End(const std::string& device) {
  if (recordingDevice_.empty() || Resolve(device) != recordingDevice_) return;
  // What the capture side delivered up to now still belongs in the clip.
  Drain();
  StopCapture();
}

int Microphone::GetPosition(const std::string& device) const {
  return IsRecording(device) ? position_ : 0;
}

bool Microphone::IsRecording(const std::string& device) const {
  return !recordingDevice_.empty() && Resolve(device) == recordingDevice_;
}

bool Microphone::AnyRecording() const { return !recordingDevice_.empty(); }

void Microphone::Pump() {
  if (pendingRequest_ && backend_ && backend_->AsksUser()) {
    // No answer yet leaves the request pending, and it is looked for again at the next Pump.
    if (std::optional<bool> answer = backend_->PermissionAnswer()) {
      pendingRequest_ = false;
      permission = *answer ? MicPermission::Granted : MicPermission::Denied;
    }
  } else if (pendingRequest_) {
    pendingRequest_ = false;
    if (permission == MicPermission::GrantOnAsk) permission = MicPermission::Granted;
    if (permission == MicPermission::DenyOnAsk) permission = MicPermission::Denied;
  }
  Drain();
}

void Microphone::Drain() {
  if (!clip_) return;
  float* data = clip_->data();
  const int frames = clip_->frames();
  // Goes round again after a wrap: in a looping clip of 48000 frames at position 47900 with 300
  // samples waiting, 100 go to the end, 200 to the start, and position_ is 200. A looping clip
  // leaves only through the empty ring.
  while (position_ < frames) {
    size_t got = ring_.Read(data + position_, static_cast<size_t>(frames - position_));
    if (got == 0) return;
    position_ += static_cast<int>(got);
    if (position_ == frames && loop_) position_ = 0;
  }
  // A clip that does not loop is full: the device stops by itself, as on the phones.
  StopCapture();
}

}  // namespace engine
