// The notice that says a take cannot start: the microphone is off (none found, or it
// would not open) or the user refused it. It slides down over the keyboard's top, says
// so in words, and slides away by itself after kShowSeconds or when it is pressed. The
// recorder shows it; the scene gives it its texts' labels and its two animation states.
#pragma once

#include <string>

#include "platform/core/Component.h"

namespace engine {
class Text;
}

namespace OV {

class MicrophoneNotice : public engine::Component {
  SONARIS_COMPONENT(MicrophoneNotice)
 public:
  enum class Reason { Off, Refused };

  static constexpr double kShowSeconds = 4;
  static constexpr const char* kOffMessage = "The microphone is off: nothing is recorded";
  static constexpr const char* kOffHint = "Connect a microphone, then press record again";
  static constexpr const char* kRefusedMessage = "The microphone is not allowed: nothing is recorded";
  static constexpr const char* kRefusedHint = "Allow it in the system's settings, then press record again";

  engine::Text* message = nullptr;
  engine::Text* hint = nullptr;

  // Shows the notice for that reason; shown again, it stays for kShowSeconds from now.
  void Show(Reason reason);
  void Hide();
  bool shown() const { return shown_; }
  void Update() override;

 private:
  bool shown_ = false;
  double hideAt_ = 0;
};

}  // namespace OV
