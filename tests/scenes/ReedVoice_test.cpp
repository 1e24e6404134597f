// The reeds beyond the default set are read off the frame: the first ask starts the
// read and answers null at once, a later ask hands the recording over (the same one
// every time after); a missing note is said once and stays silent. Headless runs read
// at once.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/core/AppLog.h"
#include "scenes/Voices.h"

namespace {

std::shared_ptr<engine::AudioClip> AskUntilThere(int bank, const std::string& note) {
  for (int i = 0; i < 2000; ++i) {
    if (auto clip = scenes::ReedVoice(bank, note)) return clip;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return nullptr;
}

TEST(ReedVoice, IsReadOffTheFrameAndThenKept) {
  scenes::LoadReedsAtOnce(false);
  struct Case {
    int bank;
    const char* note;
  };
  // Notes no other test of this process asks for: the first ask must find nothing read.
  for (const Case c : {Case{0, "C2#"}, Case{2, "C7#"}, Case{1, "A2"}}) {
    SCOPED_TRACE(std::to_string(c.bank) + " " + c.note);
    EXPECT_EQ(scenes::ReedVoice(c.bank, c.note), nullptr) << "the read is not done inside the ask";
    auto clip = AskUntilThere(c.bank, c.note);
    ASSERT_NE(clip, nullptr);
    EXPECT_GT(clip->frames(), 48000);
    EXPECT_EQ(scenes::ReedVoice(c.bank, c.note), clip) << "kept, not read again";
  }
}

TEST(ReedVoice, AMissingNoteIsSaidOnceAndStaysSilent) {
  int errors = 0;
  auto previous = engine::AppLog::SetSink([&errors](std::string_view line) {
    if (line.find("cannot load") != std::string_view::npos) ++errors;
  });
  for (bool atOnce : {false, true}) {
    scenes::LoadReedsAtOnce(atOnce);
    const std::string note = atOnce ? "B9" : "C9";  // beyond every bank
    for (int i = 0; i < 40; ++i) {  // the worker finds no file at once
      scenes::ReedVoice(1, note);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(scenes::ReedVoice(1, note), nullptr);
    EXPECT_EQ(scenes::ReedVoice(1, note), nullptr);
  }
  engine::AppLog::SetSink(previous);
  scenes::LoadReedsAtOnce(false);
  EXPECT_EQ(errors, 2);
}

}  // namespace
