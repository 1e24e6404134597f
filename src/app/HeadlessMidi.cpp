// MIDI in a headless run: `midi BYTES...` delivers one raw message, as a port of the
// desktop would, into the queue of the same MIDI keyboard the desktop plays through;
// the queue is drained at the start of each frame, before the key pass.
#include <cctype>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/HeadlessFeatures.h"
#include "app/HeadlessRunner.h"
#include "platform/core/AppLog.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "scenes/MidiKeys.h"

namespace app {
namespace {

struct HeadlessMidi {
  std::unique_ptr<engine::MidiKeyboard> keyboard;
  int source = 0;
};
HeadlessMidi& Midi() { return engine::Engine::Get().Service<HeadlessMidi>(); }

ScenarioError CheckMidi(const ScenarioArgs& c) {
  constexpr auto usage = "BYTES..., hexadecimal bytes such as 90 3C 64";
  if (auto e = c.Count(1, -1, usage)) return e;
  for (const std::string& b : c.a) {
    bool hex = !b.empty() && b.size() <= 2;
    for (char ch : b) hex = hex && std::isxdigit(static_cast<unsigned char>(ch));
    if (!hex) return c.Cmd() + " expects " + usage + ", got " + QuoteScenarioToken(b);
  }
  return std::nullopt;
}

void SendMidi(const ScenarioCommand& cmd) {
  HeadlessMidi& midi = Midi();
  if (!midi.keyboard) FailScenario(cmd, "MIDI input is not set up in this run");
  std::vector<uint8_t> bytes;
  for (const std::string& b : cmd.args) bytes.push_back(static_cast<uint8_t>(std::stoul(b, nullptr, 16)));
  midi.keyboard->queue(midi.source)->Push(bytes.data(), bytes.size(), engine::MidiQueue::Now());
}

}  // namespace

void AddMidiCommands(ScenarioCommandTable& commands) {
  commands.Add({"midi", ScenarioStage::Running, CheckMidi, SendMidi});
}

void InstallMidiHeadless() {
  // The input first: the keyboard holds it, and the engine drops its services last made,
  // first gone.
  engine::Input& input = engine::Input::current();
  HeadlessMidi& midi = Midi();
  midi.keyboard = scenes::MakeMidiKeyboard(input, engine::AppLog::Say);
  midi.source = midi.keyboard->AddSource("scenario");
  AddHeadlessFrameStart([] { Midi().keyboard->BeforeFrame(); });
}

}  // namespace app
