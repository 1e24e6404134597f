// The ports as this machine has them. Where there is no MIDI sequencer (a build server,
// a container) the app says so once and runs on.
#include "platform/midi/MidiPorts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/input/Input.h"
#include "platform/midi/MidiKeyboard.h"

namespace {

TEST(MidiPortsTest, WithoutASequencerMidiIsOffOnce) {
  std::error_code ec;
  if (std::filesystem::exists("/dev/snd/seq", ec)) GTEST_SKIP() << "this machine has an ALSA sequencer";
  engine::Input input;
  engine::MidiKeyboard keyboard(input, 48, 39, [](int) { return std::optional<engine::Vec2>(); });
  std::vector<std::string> said;
  engine::MidiPorts ports(keyboard, "Test", [&](const std::string& line) { said.push_back(line); });
  EXPECT_FALSE(ports.Start());
  EXPECT_FALSE(ports.on());
  for (int i = 0; i < 3; ++i) ports.Poll();
  EXPECT_FALSE(ports.Start());
  ASSERT_EQ(said.size(), 1u);
  EXPECT_EQ(said[0].rfind("MIDI is off", 0), 0u) << said[0];
  EXPECT_TRUE(ports.openPorts().empty());
}

}  // namespace
