// The desktop's push inbox: dropped files become messages in name order and are
// removed; what is no message is removed unread or refused; nothing is read before the
// app listens.
#include "platform/sdk/PushInbox.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iterator>
#include <map>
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
  box.Poll(0.22);  // a frame's budget is a millisecond, but every frame takes at least one file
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

// What a folder holds, name by name with its bytes: unchanged means untouched.
std::map<std::string, std::string> Contents(const fs::path& folder) {
  std::map<std::string, std::string> all;
  for (const auto& e : fs::recursive_directory_iterator(folder)) {
    std::ifstream in(e.path(), std::ios::binary);
    all[e.path().lexically_relative(folder).string()] =
        e.is_regular_file() ? std::string(std::istreambuf_iterator<char>(in), {}) : "<dir>";
  }
  return all;
}

// An inbox that is not a real directory of this user's is refused with one line, and
// nothing it leads to is read or removed (once, a link made the app read and delete
// every *.json of the folder it pointed at).
TEST_F(PushInboxTest, AnInboxThatIsNoDirectoryOfItsOwnIsNeverTouched) {
  const fs::path next = root / "next-to-it";
  fs::create_directories(next / "deeper");
  std::ofstream(next / "settings.json") << R"({"my":"settings"})";
  std::ofstream(next / "message.json") << R"({"from":"planted"})";
  std::ofstream(next / "deeper" / "x.json") << R"({"from":"deeper"})";
  const auto before = Contents(next);
  struct Case {
    const char* name;
    std::function<void()> plant;
  } cases[] = {
      {"a link to a folder", [&] { fs::create_directory_symlink(next, inbox); }},
      {"a link to a missing folder", [&] { fs::create_directory_symlink(root / "missing", inbox); }},
      {"a file", [&] { std::ofstream(inbox) << R"({"from":"file"})"; }},
  };
  Listen();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(inbox);
    c.plant();
    testing::internal::CaptureStderr();
    sdk::PushInbox box(inbox);
    box.Poll(0.0);
    box.Poll(1.5);
    EXPECT_EQ(box.DeliverWaiting(), 0);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(received.empty());
    EXPECT_EQ(Contents(next), before);
    EXPECT_FALSE(fs::exists(root / "missing"));  // a dangling link's target is not made either
    // One line for the refusal, however often it is looked at.
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find("not using"), std::string::npos) << said;
    fs::remove(inbox);
  }
  if (::geteuid() == 0) {  // another user's folder: only root can make one here
    fs::create_directories(inbox);
    Drop("m.json", R"({"from":"theirs"})");
    ASSERT_EQ(::chown(inbox.c_str(), 65534, 65534), 0);
    testing::internal::CaptureStderr();
    sdk::PushInbox box(inbox);
    EXPECT_EQ(box.DeliverWaiting(), 0);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("belongs to another user"), std::string::npos);
    EXPECT_TRUE(fs::exists(fs::path(inbox) / "m.json"));
  }
}

// A burst is spread over frames: a few messages a frame, every one in the end, in order.
TEST_F(PushInboxTest, ABurstIsTakenAFewPerFrame) {
  sdk::PushInbox box(inbox);
  constexpr int kBurst = 1000;
  for (int i = 0; i < kBurst; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "m%04d.json", i);
    Drop(name, std::string(R"({"from":")") + name + "\"}");
  }
  Listen();
  double now = 0;
  int frames = 0;
  size_t seen = 0;
  while (received.size() < kBurst && frames < 10 * kBurst) {
    int got = box.Poll(now);
    EXPECT_LE(got, sdk::PushInbox::kPerFrame);
    seen += static_cast<size_t>(got);
    now += 1.0 / 60;
    ++frames;
  }
  ASSERT_EQ(received.size(), static_cast<size_t>(kBurst));
  EXPECT_EQ(seen, received.size());
  std::sort(received.begin(), received.end());
  EXPECT_EQ(std::unique(received.begin(), received.end()), received.end()) << "each message once";
  EXPECT_GE(frames, kBurst / sdk::PushInbox::kPerFrame);
  EXPECT_TRUE(fs::is_empty(inbox));
}

}  // namespace
