// Tells the user in the window what the terminal used to hear alone: that sound is off
// (a notice at start and a sign that stays while it is off), the state of MIDI (a line
// in the settings bar naming the open ports) and a short notice when a MIDI keyboard is
// plugged in or goes away.
#pragma once

#include <string>
#include <vector>

#include "platform/core/Component.h"

namespace engine {
class GameObject;
class Text;
}  // namespace engine

namespace OV {

class DeviceStatus : public engine::Component {
  SONARIS_COMPONENT(DeviceStatus)
 public:
  engine::GameObject* soundOffSign = nullptr;  // shown while sound is off
  engine::Text* midiText = nullptr;           // the settings bar's MIDI line

  // The settings bar's line for a MIDI state.
  static std::string MidiLine(bool on, const std::string& offWhy, const std::vector<std::string>& ports);

  void Start() override;
  void Update() override;

 private:
  int midiVersion_ = -1;
  std::vector<std::string> ports_;
};

}  // namespace OV
