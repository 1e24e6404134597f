// The MIDI sequencer through RtMidi: the ALSA sequencer where there is one (it sees every
// keyboard on Linux, and JACK's ports through its bridge), else a running JACK server.
#include <RtMidi.h>
#include <alsa/asoundlib.h>
#include <jack/jack.h>

#include <algorithm>
#include <exception>
#include <optional>

#include "platform/midi/MidiPorts.h"
#include "platform/midi/MidiQueue.h"

namespace engine {
namespace {

// Runs on the port's own thread: no lock, no allocation, no log.
void OnMessage(double, std::vector<unsigned char>* message, void* user) {
  if (!message || message->empty()) return;
  static_cast<MidiQueue*>(user)->Push(message->data(), message->size(), MidiQueue::Now());
}

// With this set RtMidi reports errors here instead of printing or throwing; what matters
// is checked afterwards (isPortOpen).
void IgnoreError(RtMidiError::Type, const std::string&, void*) {}

void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}
void QuietJack(const char*) {}

// Asked before RtMidi is: RtMidi prints its own complaints when a sequencer is missing,
// and its JACK side crashes opening a port on a machine without a JACK server.
bool AlsaSequencerThere() {
  snd_lib_error_set_handler(QuietAlsa);
  snd_seq_t* seq = nullptr;
  const bool there = snd_seq_open(&seq, "default", SND_SEQ_OPEN_INPUT, 0) == 0;
  if (seq) snd_seq_close(seq);
  snd_lib_error_set_handler(nullptr);
  return there;
}

// The JACK client library reads shared metadata in /dev/shm that another program may
// have left damaged, and then crashes the process that asks (364 launches in 365 on one
// machine). MIDI is optional: the question goes to a child process.
bool JackServerAnswers(const std::string& clientName) {
  jack_set_error_function(QuietJack);
  jack_set_info_function(QuietJack);
  jack_status_t status{};
  return jack_client_open(clientName.c_str(), JackNoStartServer, &status) != nullptr;
}

// Connections left to the process's end at quitting: kept where they can be found, never
// destroyed (destroying one is what waits for the server).
void LeaveToTheEnd(std::unique_ptr<RtMidiIn> in) {
  static auto* left = new std::vector<std::unique_ptr<RtMidiIn>>;
  left->push_back(std::move(in));
}

class RtMidiConnection : public MidiConnection {
 public:
  explicit RtMidiConnection(std::unique_ptr<RtMidiIn> in) : in_(std::move(in)) {}
  ~RtMidiConnection() override {
    if (!in_) return;
    try {
      in_->closePort();
    } catch (const std::exception&) {
    }
  }
  void Abandon() override {
    // No callback is started after this; the client itself goes with the process.
    try {
      in_->cancelCallback();
    } catch (const std::exception&) {
    }
    LeaveToTheEnd(std::move(in_));
  }

 private:
  std::unique_ptr<RtMidiIn> in_;
};

class RtMidiBackend : public MidiBackend {
 public:
  RtMidiBackend(RtMidi::Api api, std::string clientName, std::unique_ptr<RtMidiIn> scanner)
      : api_(api), clientName_(std::move(clientName)), scanner_(std::move(scanner)) {}

  bool List(std::vector<std::string>& names, std::string& error) override {
    try {
      const unsigned count = scanner_->getPortCount();
      for (unsigned i = 0; i < count; ++i) names.push_back(scanner_->getPortName(i));
      return true;
    } catch (const std::exception& e) {
      error = e.what();
      return false;
    }
  }

  void Abandon() override { LeaveToTheEnd(std::move(scanner_)); }

  std::unique_ptr<MidiConnection> Open(unsigned index, const std::string& name, MidiQueue& queue) override {
    try {
      auto in = std::make_unique<RtMidiIn>(api_, clientName_);
      in->setErrorCallback(IgnoreError);
      in->ignoreTypes(true, true, true);  // SysEx, timing and active sensing
      in->setCallback(OnMessage, &queue);
      // The list may have changed since it was read: open only the port of that name.
      if (index >= in->getPortCount() || in->getPortName(index) != name) return nullptr;
      in->openPort(index, "in");
      if (!in->isPortOpen()) return nullptr;
      return std::make_unique<RtMidiConnection>(std::move(in));
    } catch (const std::exception&) {
      return nullptr;
    }
  }

 private:
  RtMidi::Api api_;
  std::string clientName_;
  std::unique_ptr<RtMidiIn> scanner_;
};

}  // namespace

std::unique_ptr<MidiBackend> OpenMidiBackend(const std::string& clientName, std::string& why) {
  std::vector<RtMidi::Api> compiled;
  RtMidi::getCompiledApi(compiled);
  for (RtMidi::Api api : {RtMidi::LINUX_ALSA, RtMidi::UNIX_JACK}) {
    if (std::find(compiled.begin(), compiled.end(), api) == compiled.end()) continue;
    if (api == RtMidi::LINUX_ALSA) {
      if (!AlsaSequencerThere()) continue;
    } else {
      std::string failed;
      const std::optional<bool> there =
          AskInChildProcess([&clientName] { return JackServerAnswers(clientName); }, kJackProbeTimeout, failed);
      if (!there) {
        why = "the JACK client library " + failed + " looking for a JACK server";
        return nullptr;
      }
      if (!*there) continue;
    }
    try {
      auto scanner = std::make_unique<RtMidiIn>(api, clientName);
      scanner->setErrorCallback(IgnoreError);
      return std::make_unique<RtMidiBackend>(api, clientName, std::move(scanner));
    } catch (const std::exception&) {
      // Gone between the question and the answer; try the next.
    }
  }
  return nullptr;
}

}  // namespace engine
