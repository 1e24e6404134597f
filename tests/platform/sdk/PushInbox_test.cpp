// The desktop's push inbox: dropped files become messages in name order and are
// removed; what is no message is removed unread or refused; nothing is read before the
// app listens.
#include "platform/sdk/PushInbox.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/sdk/PushMessaging.h"
#include "support/EngineFixture.h"

namespace {
namespace fs = std::filesystem;

class PushInboxTest : public test_support::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    root = fs::temp_directory_path() / ("sonaris-inbox-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root);
    inbox = (root / "push-inbox").string();
  }
  void TearDown() override {
    EngineFixture::TearDown();
    fs::remove_all(root);
  }
  void Drop(const std::string& name, const std::string& text) { std::ofstream(fs::path(inbox) / name) << text; }
  void Listen() {
    sdk::Messaging::Get().MessageReceived.AddListener(
        [this](const sdk::MessageReceivedEventArgs& e) { received.push_back(e.message.from); });
  }
  fs::path root;
  std::string inbox;
  std::vector<std::string> received;
};

TEST_F(PushInboxTest, FilesBecomeMessagesOnceASecondAndAreRemoved) {
  sdk::PushInbox box(inbox);
  ASSERT_TRUE(fs::is_directory(inbox));
  Drop("b.json", R"({"from":"second"})");
  Drop("a.json", R"({"from":"first","data":{"url":"https://example.com"}})");
  box.Poll(0.0);  // nobody listens yet: the files wait
  EXPECT_TRUE(received.empty());
  EXPECT_TRUE(fs::exists(fs::path(inbox) / "a.json"));

  Listen();
  box.Poll(0.2);
  EXPECT_EQ(received, (std::vector<std::string>{"first", "second"}));
  EXPECT_TRUE(fs::is_empty(inbox));

  Drop("c.json", R"({"from":"third"})");
  box.Poll(0.9);  // within the second of the last look
  EXPECT_EQ(received.size(), 2u);
  box.Poll(1.2);
  EXPECT_EQ(received.back(), "third");
}

TEST_F(PushInboxTest, WhatIsNoMessageIsNeverDelivered) {
  sdk::PushInbox box(inbox);
  Listen();
  std::ofstream(root / "outside.json") << R"({"from":"outside"})";
  fs::create_symlink(root / "outside.json", fs::path(inbox) / "link.json");
  Drop("broken.json", "{not json");
  Drop("list.json", "[1,2]");
  Drop("big.json", "{\"from\":\"" + std::string(sdk::PushInbox::kMaxMessageBytes, 'x') + "\"}");
  Drop("notes.txt", R"({"from":"not json by name"})");
  fs::create_directories(fs::path(inbox) / "dir.json");
  EXPECT_EQ(box.DeliverWaiting(), 0);
  EXPECT_TRUE(received.empty());
  EXPECT_FALSE(fs::exists(fs::path(inbox) / "broken.json"));
  EXPECT_FALSE(fs::exists(fs::path(inbox) / "big.json"));
  EXPECT_TRUE(fs::exists(root / "outside.json"));  // a link is never followed, its target untouched
  EXPECT_TRUE(fs::exists(fs::path(inbox) / "notes.txt"));
}

}  // namespace
