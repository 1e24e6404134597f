/*
 * Puts the device's sound and MIDI state into the window. Start judges sound once and takes the
 * MIDI version and port list as a baseline, so keyboards already present bring no notice. Update
 * compares against that baseline when the version changes and announces the difference.
 */
#include "shell/DeviceStatus.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/device/Device.h"
#include "platform/ui/Widgets.h"
#include "shell/Notice.h"

namespace OV {

// Off comes first, with its reason if there is one, then an empty list; ports "A" and "B" give
// "MIDI: A, B", cut to the notice's length.
std::string DeviceStatus::MidiLine(bool on, const std::string& offWhy, const std::vector<std::string>& ports) {
  if (!on) return offWhy.empty() ? "MIDI is off" : "MIDI is off: " + offWhy;
  if (ports.empty()) return "MIDI: no keyboard plugged in";
  std::string line = "MIDI: ";
  for (size_t i = 0; i < ports.size(); ++i) line += (i ? ", " : "") + ports[i];
  return Notice::Cut(line);
}

void DeviceStatus::Start() {
  engine::Device& device = engine::Device::current();
  if (soundOffSign) soundOffSign->SetActive(!device.soundOn);
  if (!device.soundOn && Notice::instance)
    Notice::instance->Show("Sound is off: the keys play silently", Notice::Cut(device.soundOffWhy));
  midiVersion_ = device.midiVersion;
  ports_ = device.midiPorts;
  if (midiText) midiText->text = MidiLine(device.midiOn, device.midiOffWhy, device.midiPorts);
}

void DeviceStatus::Update() {
  engine::Device& device = engine::Device::current();
  if (device.midiVersion == midiVersion_) return;
  midiVersion_ = device.midiVersion;
  if (midiText) midiText->text = MidiLine(device.midiOn, device.midiOffWhy, device.midiPorts);
  auto has = [](const std::vector<std::string>& list, const std::string& name) {
    return std::find(list.begin(), list.end(), name) != list.end();
  };
  // Ports are compared by name. If several came or went in one change, the last one found is
  // named, and an arrival takes precedence over a departure.
  std::string came, went;
  for (const auto& p : device.midiPorts)
    if (!has(ports_, p)) came = p;
  for (const auto& p : ports_)
    if (!has(device.midiPorts, p)) went = p;
  // Stored after both comparisons, which need the old list, and before the return below, so a
  // change is not announced late when a notice appears.
  ports_ = device.midiPorts;
  if (!Notice::instance) return;
  if (!came.empty())
    Notice::instance->Show("MIDI keyboard plugged in: " + Notice::Cut(came), "Play it: its notes sound on the keys");
  else if (!went.empty())
    Notice::instance->Show("MIDI keyboard gone: " + Notice::Cut(went), "What it held has stopped");
}

}  // namespace OV
