// The microphone over SDL2 capture: lists the capture devices and records one of them,
// mono float at the asked rate, handing samples to the engine's lock-free ring from
// SDL's capture thread (nothing else happens on that thread).
#pragma once

#include <SDL.h>

#include <atomic>
#include <string>
#include <vector>

#include "platform/device/Microphone.h"

namespace desktop {

class SdlMicrophone : public engine::MicrophoneBackend {
 public:
  ~SdlMicrophone() override;

  // The capture devices SDL reports; {kDefaultDevice} when the backend cannot list
  // them but may still have a default one; empty when there is none.
  static std::vector<std::string> DeviceNames();
  static constexpr const char* kDefaultDevice = "Default microphone";

  bool StartCapture(const std::string& device, int frequency, engine::MicSampleRing& ring,
                    std::string& error) override;
  void StopCapture() override;
  // The platform's permission (MicrophoneAccess.h): none to ask on the desktop.
  bool AsksUser() const override;
  void AskPermission() override;
  std::optional<bool> PermissionAnswer() override;
  bool capturing() const { return device_ != 0; }

 private:
  static void SDLCALL Callback(void* userdata, Uint8* stream, int len);
  SDL_AudioDeviceID device_ = 0;
  engine::MicSampleRing* ring_ = nullptr;  // set before the device starts, cleared after it stopped
};

// Points the engine's microphone at SDL capture and fills in its device list. Returns
// false, with the reason, when no microphone is there (the app then records nothing).
bool InstallSdlMicrophone(engine::Microphone& microphone, std::string& why);

}  // namespace desktop
