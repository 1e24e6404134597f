// The microphone facility: device names, capabilities, permission, and capture into a
// clip. Headless it is simulated (by default it hears the app's own output); the
// desktop driver backs it with SDL2 capture.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"

namespace engine {

enum class MicPermission { Granted, Denied, GrantOnAsk, DenyOnAsk };

class Microphone {
 public:
  std::vector<std::string> devices{"Microphone"};
  int minFrequency = 0;
  int maxFrequency = 0;
  MicPermission permission = MicPermission::Granted;
  int permissionRequests = 0;

  bool IsRecording(const std::string& device) const;
  bool AnyRecording() const;

 private:
  std::string recordingDevice_;
};

}  // namespace engine
