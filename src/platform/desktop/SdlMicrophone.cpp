/*
 * Records from an SDL capture device into a ring the caller supplies. StartCapture stops any
 * earlier capture, opens the device and starts it; from then on SDL's thread runs Callback, which
 * writes into the ring until StopCapture closes the device. The ring is borrowed, so it must
 * outlive the capture. Permission questions go straight to the MicrophoneAccess functions.
 */
#include "platform/desktop/SdlMicrophone.h"

#include <memory>

#include "platform/desktop/MicrophoneAccess.h"

namespace desktop {

SdlMicrophone::~SdlMicrophone() { StopCapture(); }

std::vector<std::string> SdlMicrophone::DeviceNames() {
  std::vector<std::string> names;
  if (!SDL_WasInit(SDL_INIT_AUDIO)) return names;
  int count = SDL_GetNumAudioDevices(1);
  // Negative means SDL cannot list the devices, though a default may still open; zero falls
  // through to an empty list.
  if (count < 0) return {kDefaultDevice};
  for (int i = 0; i < count; ++i) {
    const char* name = SDL_GetAudioDeviceName(i, 1);
    if (name && *name) names.emplace_back(name);
  }
  return names;
}

void SDLCALL SdlMicrophone::Callback(void* userdata, Uint8* stream, int len) {
  auto* self = static_cast<SdlMicrophone*>(userdata);
  // `len` is in bytes: a full buffer of 512 mono floats arrives as 2048 and is written as 512
  // samples.
  self->ring_->Write(reinterpret_cast<const float*>(stream), static_cast<size_t>(len) / sizeof(float));
}

bool SdlMicrophone::StartCapture(const std::string& device, int frequency, engine::MicSampleRing& ring,
                                 std::string& error) {
  // Ends a running capture before ring_ is replaced, as its callback still reads that pointer.
  StopCapture();
  if (!SDL_WasInit(SDL_INIT_AUDIO)) {
    error = "the audio subsystem is not running";
    return false;
  }
  SDL_AudioSpec want{};
  want.freq = frequency;
  want.format = AUDIO_F32SYS;
  want.channels = 1;
  want.samples = 512;
  want.callback = &SdlMicrophone::Callback;
  want.userdata = this;
  SDL_AudioSpec have{};
  ring_ = &ring;
  // A null name asks SDL for its default device; kDefaultDevice is only a label for the list, not
  // a name SDL knows.
  const char* name = (device.empty() || device == kDefaultDevice) ? nullptr : device.c_str();
  // No changes allowed: SDL resamples to the asked rate, so the clip's rate holds.
  device_ = SDL_OpenAudioDevice(name, 1, &want, &have, 0);
  // A named device that will not open, perhaps unplugged since it was listed, gives way to the
  // default, so success does not prove the named one is recording.
  if (device_ == 0 && name) device_ = SDL_OpenAudioDevice(nullptr, 1, &want, &have, 0);
  if (device_ == 0) {
    const char* why = SDL_GetError();
    error = (why && *why) ? why : "cannot open the capture device";
    ring_ = nullptr;
    return false;
  }
  // SDL opens devices paused; no samples arrive before this call.
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void SdlMicrophone::StopCapture() {
  // Makes a repeated stop harmless, which StartCapture and the destructor rely on.
  if (device_ == 0) return;
  // SDL_CloseAudioDevice waits for the capture thread, so the ring is ours again after.
  SDL_CloseAudioDevice(device_);
  device_ = 0;
  ring_ = nullptr;
}

bool SdlMicrophone::AsksUser() const { return MicrophoneAsksUser(); }
void SdlMicrophone::AskPermission() { AskForMicrophone(); }
std::optional<bool> SdlMicrophone::PermissionAnswer() { return MicrophoneAnswer(); }

bool InstallSdlMicrophone(engine::Microphone& microphone, std::string& why) {
  microphone.devices = SdlMicrophone::DeviceNames();
  // SDL resamples, so any rate the app asks for works.
  microphone.minFrequency = 0;
  microphone.maxFrequency = 0;
  microphone.permission = MicrophoneAllowed() ? engine::MicPermission::Granted : engine::MicPermission::Denied;
  // Installed even when the device list is empty, so a false answer still leaves a backend in
  // place.
  microphone.SetBackend(std::make_unique<SdlMicrophone>());
  if (microphone.devices.empty()) {
    // An empty list has two causes; asking SDL again tells them apart.
    why = SDL_WasInit(SDL_INIT_AUDIO) ? "no capture device found" : "the audio subsystem is not running";
    return false;
  }
  return true;
}

}  // namespace desktop
