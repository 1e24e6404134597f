#include "platform/midi/MidiPorts.h"

#include <RtMidi.h>
#include <alsa/asoundlib.h>
#include <jack/jack.h>

#include <algorithm>
#include <exception>

#include "platform/midi/MidiKeyboard.h"

namespace engine {
namespace {

// Runs on the port's own thread: no lock, no allocation, no log.
void OnMessage(double, std::vector<unsigned char>* message, void* user) {
  if (!message || message->empty()) return;
  static_cast<MidiQueue*>(user)->Push(message->data(), message->size(), MidiQueue::Now());
}

// RtMidi reports errors here instead of throwing once this is set; what matters is
// checked afterwards (isPortOpen), and nothing is printed behind the app's back.
void IgnoreError(RtMidiError::Type, const std::string&, void*) {}

void Quiet(const char*, int, const char*, int, const char*, ...) {}
void QuietJack(const char*) {}

// Asked before RtMidi is: RtMidi prints its own complaints when a sequencer is missing,
// and its JACK side crashes on a machine without a JACK server.
bool AlsaSequencerThere() {
  snd_lib_error_set_handler(Quiet);
  snd_seq_t* seq = nullptr;
  const bool there = snd_seq_open(&seq, "default", SND_SEQ_OPEN_INPUT, 0) == 0;
  if (seq) snd_seq_close(seq);
  snd_lib_error_set_handler(nullptr);
  return there;
}

bool JackServerThere(const std::string& clientName) {
  jack_set_error_function(QuietJack);
  jack_set_info_function(QuietJack);
  jack_status_t status{};
  jack_client_t* client = jack_client_open(clientName.c_str(), JackNoStartServer, &status);
  if (client) jack_client_close(client);
  return client != nullptr;
}

}  // namespace

struct MidiPorts::Port {
  std::string name;
  int source = 0;
  std::unique_ptr<RtMidiIn> in;
};

MidiPorts::MidiPorts(MidiKeyboard& keyboard, std::string clientName, Say say)
    : keyboard_(keyboard), clientName_(std::move(clientName)), say_(std::move(say)) {}

MidiPorts::~MidiPorts() { CloseAll(); }

bool MidiPorts::Start() {
  if (scanner_) return true;
  if (off_) return false;  // said once already
  // The ALSA sequencer sees every keyboard on Linux (and JACK's ports through its
  // bridge); JACK alone is tried only where there is no ALSA sequencer.
  for (RtMidi::Api api : {RtMidi::LINUX_ALSA, RtMidi::UNIX_JACK}) {
    std::vector<RtMidi::Api> compiled;
    RtMidi::getCompiledApi(compiled);
    if (std::find(compiled.begin(), compiled.end(), api) == compiled.end()) continue;
    if (api == RtMidi::LINUX_ALSA ? !AlsaSequencerThere() : !JackServerThere(clientName_)) continue;
    try {
      auto scanner = std::make_unique<RtMidiIn>(api, clientName_);
      scanner->setErrorCallback(IgnoreError);
      scanner_ = std::move(scanner);
      api_ = api;
      break;
    } catch (const std::exception&) {
      // No such sequencer here; try the next.
    }
  }
  if (!scanner_) {
    off_ = true;
    if (say_) say_("MIDI is off: no MIDI sequencer (ALSA or JACK) on this machine");
    return false;
  }
  Rescan();
  return true;
}

void MidiPorts::Poll() {
  if (!scanner_) return;
  if (std::chrono::steady_clock::now() < nextScan_) return;
  Rescan();
}

void MidiPorts::Rescan() {
  nextScan_ = std::chrono::steady_clock::now() + kRescan;
  std::vector<std::string> names;
  try {
    const unsigned count = scanner_->getPortCount();
    for (unsigned i = 0; i < count; ++i) names.push_back(scanner_->getPortName(i));
  } catch (const std::exception& e) {
    if (say_) say_(std::string("MIDI: cannot list the input ports: ") + e.what());
    return;
  }
  // Ports that went away: their keys are let go.
  for (auto it = ports_.begin(); it != ports_.end();) {
    Port& p = **it;
    if (std::find(names.begin(), names.end(), p.name) != names.end()) {
      ++it;
      continue;
    }
    if (p.in) {
      p.in.reset();  // stops its thread before its queue goes
      keyboard_.RemoveSource(p.source);
      if (say_) say_("MIDI input closed: " + p.name + " went away");
    }
    it = ports_.erase(it);
  }
  for (unsigned i = 0; i < names.size(); ++i) {
    const std::string& name = names[i];
    // Our own connections show up as ports of our client; they are not keyboards.
    if (name.rfind(clientName_ + ":", 0) == 0) continue;
    bool open = std::any_of(ports_.begin(), ports_.end(), [&](const auto& p) { return p->name == name; });
    if (!open) Open(i, name);
  }
}

void MidiPorts::Open(unsigned index, const std::string& name) {
  auto port = std::make_unique<Port>();
  port->name = name;
  port->source = keyboard_.AddSource(name);
  try {
    port->in = std::make_unique<RtMidiIn>(static_cast<RtMidi::Api>(api_), clientName_);
    port->in->setErrorCallback(IgnoreError);
    port->in->ignoreTypes(true, true, true);  // SysEx, timing and active sensing
    port->in->setCallback(OnMessage, keyboard_.queue(port->source));
    port->in->openPort(index, "in");
  } catch (const std::exception&) {
    port->in.reset();
  }
  if (!port->in || !port->in->isPortOpen()) {
    port->in.reset();
    keyboard_.RemoveSource(port->source);
    // Said once: the port is tried again only after it has gone and come back.
    if (say_) say_("MIDI: cannot open the input " + name);
    port->source = 0;
    ports_.push_back(std::move(port));
    return;
  }
  if (say_) say_("MIDI input: " + name);
  ports_.push_back(std::move(port));
}

void MidiPorts::CloseAll() {
  for (auto& p : ports_) {
    if (!p->in) continue;
    p->in.reset();
    keyboard_.RemoveSource(p->source);
  }
  ports_.clear();
}

std::vector<std::string> MidiPorts::openPorts() const {
  std::vector<std::string> names;
  for (const auto& p : ports_)
    if (p->in) names.push_back(p->name);
  return names;
}

}  // namespace engine
