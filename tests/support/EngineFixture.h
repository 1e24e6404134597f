// The one fixture of every test that starts the engine or the app in the test's own
// process: a fresh engine before and after each test (Engine::Reset drops the scene, the
// SDK stand-ins, the app's shared services, the registries and AppData's switches), every
// log line captured, and frames of 1/60 s.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/AppLog.h"
#include "platform/core/Engine.h"
#include "platform/storage/PrefStore.h"
#include "shell/Utils.h"

namespace test_support {

class EngineFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Engine::Reset();
    log.clear();
    previousSink_ = engine::AppLog::SetSink([this](std::string_view l) { log.emplace_back(l); });
  }
  void TearDown() override {
    engine::Engine::Reset();
    engine::AppLog::SetSink(previousSink_);
  }
  // For a table of cases inside one test: each case starts from a fresh engine and an
  // empty log (and whatever the derived fixture's SetUp adds).
  void StartOver() {
    TearDown();
    SetUp();
  }

  // OV::Utils' shared services as the app has them once its main scene started: made
  // now, and the lines of their making (the push topic's) left out of the log, so that
  // a test of what comes after reads only its own lines.
  void StartSharedServices() {
    const size_t before = log.size();
    OV::Utils::logger();
    log.resize(before);
  }

  static engine::Engine& eng() { return engine::Engine::Get(); }
  // The preference store in memory: nothing of a test reaches the disk.
  static void PrefsInMemory() { ASSERT_TRUE(engine::Engine::Get().prefs().OpenInMemory()); }
  static void Frames(int n = 1) {
    for (int i = 0; i < n; ++i) engine::Engine::Get().RunFrame(1.0 / 60.0);
  }
  // The captured lines from `from` on.
  std::vector<std::string> LinesSince(size_t from) const {
    return {log.begin() + static_cast<std::ptrdiff_t>(std::min(from, log.size())), log.end()};
  }

  std::vector<std::string> log;

 private:
  engine::AppLog::Sink previousSink_;
};

}  // namespace test_support
