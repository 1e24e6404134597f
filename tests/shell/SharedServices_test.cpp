// The shared service objects of OV::Utils come into being at their first use, and the
// last of them joins a push topic with a log line as it does. In the app that happens
// once, as the main scene starts; here it happens once before any test, so that no
// test's captured lines depend on which test of the binary came first.
#include <gtest/gtest.h>

#include "platform/core/AppLog.h"
#include "platform/core/Engine.h"
#include "shell/Utils.h"

namespace {
class SharedServicesFirst : public ::testing::Environment {
 public:
  void SetUp() override {
    auto previous = engine::AppLog::SetSink([](std::string_view) {});
    OV::Utils::logger();
    engine::AppLog::SetSink(previous);
    engine::Engine::Reset();
  }
};

[[maybe_unused]] ::testing::Environment* const kSharedServicesFirst =
    ::testing::AddGlobalTestEnvironment(new SharedServicesFirst);
}  // namespace
