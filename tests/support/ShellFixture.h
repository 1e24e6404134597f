// A fixture for the shell's components: a fresh engine and fresh SDK stand-ins, the
// preference store in memory, every log line captured, and frames of 1/60 s.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/AppData.h"
#include "platform/core/Engine.h"
#include "platform/device/Device.h"
#include "platform/sdk/Analytics.h"
#include "platform/sdk/ConsentSdk.h"
#include "platform/sdk/PushMessaging.h"
#include "platform/storage/PrefStore.h"

namespace shell_test {

class ShellFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    Fresh();
    previousSink = engine::AppLog::SetSink([this](std::string_view l) { log.emplace_back(l); });
  }
  void TearDown() override {
    Fresh();
    engine::AppLog::SetSink(previousSink);
  }
  static void Fresh() {
    engine::Engine::Reset();
    sdk::ConsentInformation::Reset();
    sdk::Messaging::Reset();
    sdk::Analytics::Reset();
    OV::AppData::ResetSwitches();
    ASSERT_TRUE(engine::Engine::Get().prefs().OpenInMemory());
  }

  engine::Device& device() { return engine::Device::current(); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine::Engine::Get().RunFrame(1.0 / 60.0);
  }
  // The captured lines from `from` on.
  std::vector<std::string> LinesSince(size_t from) const {
    return {log.begin() + static_cast<std::ptrdiff_t>(std::min(from, log.size())), log.end()};
  }

  std::vector<std::string> log;
  engine::AppLog::Sink previousSink;
};

}  // namespace shell_test
