// A fixture for the shell's components: the engine fixture (a fresh engine with fresh SDK
// stand-ins, every log line captured) with the preference store in memory.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/device/Device.h"
#include "support/EngineFixture.h"

namespace shell_test {

class ShellFixture : public test_support::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    PrefsInMemory();
  }

  engine::Device& device() { return engine::Device::current(); }
};

}  // namespace shell_test
