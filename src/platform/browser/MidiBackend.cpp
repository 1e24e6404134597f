// MIDI in the browser: Web MIDI's inputs, where the browser has it and the user allows
// it. Access is asked for once, when the ports are first looked for; until the answer
// comes the list is empty, and MidiPorts opens each input as it appears on a later look.
// Without Web MIDI there is no backend ("MIDI is off"). A message arrives on the main
// thread between frames and only goes into its port's queue, as on the desktop.
#include <emscripten.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/midi/MidiPorts.h"
#include "platform/midi/MidiQueue.h"

extern "C" {
// Called by the page with one message's bytes.
EMSCRIPTEN_KEEPALIVE void sonaris_midi_message(void* queue, const std::uint8_t* data, int size) {
  if (queue && data && size > 0)
    static_cast<engine::MidiQueue*>(queue)->Push(data, static_cast<size_t>(size), engine::MidiQueue::Now());
}
}

namespace engine {
namespace {

// clang-format off
EM_JS(int, WebMidiAsk, (), {
  if (!navigator.requestMIDIAccess) return 0;
  if (Module.sonarisMidi) return 1;
  Module.sonarisMidi = { access: null, refused: "", open: {} };
  navigator.requestMIDIAccess({ sysex: false }).then(
    function(access) { Module.sonarisMidi.access = access; },
    function(e) { Module.sonarisMidi.refused = String(e && e.message || e); });
  return 1;
});

// The input names, one a line; "!" and the reason when access was refused.
EM_JS(char*, WebMidiList, (), {
  var m = Module.sonarisMidi, text = "";
  if (m.refused) text = "!" + m.refused;
  else if (m.access) m.access.inputs.forEach(function(input) { text += (input.name || input.id) + "\n"; });
  return stringToNewUTF8(text);
});

EM_JS(int, WebMidiOpen, (int index, const char* name, void* queue), {
  var m = Module.sonarisMidi;
  if (!m.access) return 0;
  var inputs = [];
  m.access.inputs.forEach(function(input) { inputs.push(input); });
  var input = inputs[index];
  if (!input || (input.name || input.id) !== UTF8ToString(name)) return 0;
  var buffer = _malloc(256);
  input.onmidimessage = function(e) {
    var bytes = e.data;
    if (!bytes || bytes.length === 0 || bytes.length > 256) return;
    HEAPU8.set(bytes, buffer);
    _sonaris_midi_message(queue, buffer, bytes.length);
    // Played now, not at the next frame (which may be 100 ms off on an idle page); a
    // note-on wakes the page's audio at once (a clock or a note-off need not).
    if (Module.sonarisLoop) Module.sonarisLoop.inputNow((bytes[0] & 0xf0) === 0x90 && bytes.length > 2 && bytes[2] > 0);
  };
  var id = ++Module.sonarisMidiIds || (Module.sonarisMidiIds = 1);
  m.open[id] = { input: input, buffer: buffer };
  return id;
});

EM_JS(void, WebMidiClose, (int id), {
  var m = Module.sonarisMidi, o = m && m.open[id];
  if (!o) return;
  o.input.onmidimessage = null;
  _free(o.buffer);
  delete m.open[id];
});
// clang-format on

class WebMidiConnection : public MidiConnection {
 public:
  explicit WebMidiConnection(int id) : id_(id) {}
  ~WebMidiConnection() override { WebMidiClose(id_); }

 private:
  int id_;
};

class WebMidiBackend : public MidiBackend {
 public:
  bool List(std::vector<std::string>& names, std::string& error) override {
    char* text = WebMidiList();
    std::string all = text ? text : "";
    std::free(text);
    if (!all.empty() && all[0] == '!') {
      error = "MIDI access was not allowed (" + all.substr(1) + ")";
      return false;
    }
    for (size_t start = 0, end; (end = all.find('\n', start)) != std::string::npos; start = end + 1)
      names.push_back(all.substr(start, end - start));
    return true;
  }

  std::unique_ptr<MidiConnection> Open(unsigned index, const std::string& name, MidiQueue& queue) override {
    const int id = WebMidiOpen(static_cast<int>(index), name.c_str(), &queue);
    if (id <= 0) return nullptr;
    return std::make_unique<WebMidiConnection>(id);
  }
};

}  // namespace

std::unique_ptr<MidiBackend> OpenMidiBackend(const std::string&, std::string& why) {
  if (!WebMidiAsk()) {
    why = "this browser has no Web MIDI";
    return nullptr;
  }
  return std::make_unique<WebMidiBackend>();
}

}  // namespace engine
