#include "platform/midi/MidiPorts.h"

#include <algorithm>

#include "platform/midi/MidiKeyboard.h"

namespace engine {

MidiPorts::MidiPorts(MidiKeyboard& keyboard, Connect connect, Say say)
    : keyboard_(keyboard), connect_(std::move(connect)), say_(std::move(say)) {}

MidiPorts::~MidiPorts() { CloseAll(); }

bool MidiPorts::Start(Clock::time_point now) {
  if (backend_) return true;
  if (off_) return false;  // said once already
  if (connect_) backend_ = connect_();
  if (!backend_) {
    off_ = true;
    if (say_) say_("MIDI is off: no MIDI sequencer (ALSA or JACK) on this machine");
    return false;
  }
  Rescan(now);
  return true;
}

void MidiPorts::Poll(Clock::time_point now) {
  if (!backend_ || now < nextScan_) return;
  Rescan(now);
}

void MidiPorts::Rescan(Clock::time_point now) {
  nextScan_ = now + kRescan;
  std::vector<std::string> names;
  std::string error;
  if (!backend_->List(names, error)) {
    if (error != listError_ && say_) say_("MIDI: cannot list the input ports: " + error);
    listError_ = error;
    return;
  }
  listError_.clear();
  // Ports that went away: their notes are let go. Two ports may share a name; each
  // open one keeps one of the names listed.
  std::vector<std::string> unclaimed = names;
  for (auto it = ports_.begin(); it != ports_.end();) {
    auto found = std::find(unclaimed.begin(), unclaimed.end(), it->name);
    if (found != unclaimed.end()) {
      unclaimed.erase(found);
      ++it;
      continue;
    }
    if (it->in) {
      it->in.reset();  // its callbacks stop before its queue goes
      keyboard_.RemoveSource(it->source);
      if (say_) say_("MIDI input closed: " + it->name + " went away");
    }
    it = ports_.erase(it);
  }
  // New ones, by their place in this list.
  for (unsigned i = 0; i < names.size(); ++i) {
    auto found = std::find(unclaimed.begin(), unclaimed.end(), names[i]);
    if (found == unclaimed.end()) continue;
    unclaimed.erase(found);
    Port port;
    port.name = names[i];
    port.source = keyboard_.AddSource(port.name);
    port.in = backend_->Open(i, port.name, *keyboard_.queue(port.source));
    if (!port.in) {
      keyboard_.RemoveSource(port.source);
      port.source = 0;
      // Said once: it is tried again only after it has gone and come back.
      if (say_) say_("MIDI: cannot open the input " + port.name);
    } else if (say_) {
      say_("MIDI input: " + port.name);
    }
    ports_.push_back(std::move(port));
  }
}

void MidiPorts::CloseAll() {
  for (Port& p : ports_) {
    if (!p.in) continue;
    p.in.reset();
    keyboard_.RemoveSource(p.source);
  }
  ports_.clear();
}

std::vector<std::string> MidiPorts::openPorts() const {
  std::vector<std::string> names;
  for (const Port& p : ports_)
    if (p.in) names.push_back(p.name);
  return names;
}

}  // namespace engine
