#include "platform/device/Microphone.h"

namespace engine {

bool Microphone::IsRecording(const std::string& device) const {
  return !recordingDevice_.empty() && recordingDevice_ == device;
}

bool Microphone::AnyRecording() const { return !recordingDevice_.empty(); }

}  // namespace engine
