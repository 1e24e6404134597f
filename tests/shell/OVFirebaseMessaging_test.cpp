// Push messages: the topic of each build, what a message logs, and which links open.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/OVFirebaseMessaging.h"
#include "platform/sdk/PushMessaging.h"
#include "base/AppData.h"
#include "support/ShellFixture.h"

namespace {
using shell_test::ShellFixture;

// Drives the messaging component through sdk::Messaging and compares what it leaves in the
// fixture's captured log and on its device. Constructing the component is enough to subscribe it
// to a topic and hook up its handlers; Deliver and DeliverToken then reach those handlers before
// they return, so results are read straight afterwards. Expectations compare whole vectors, so an
// extra line or a changed order fails as well as a missing one. Each test drops the messaging
// service at its end, so that the next component starts from a fresh one.
class PushTest : public ShellFixture {};

TEST_F(PushTest, EachBuildJoinsItsTopic) {
  // The platform counts only in a release build: with release false, Android and iOS both expect
  // /topics/testdebug.
  struct Case {
    bool release;
    engine::Platform platform;
    const char* topic;
  } cases[] = {
      {true, engine::Platform::Android, "/topics/broadcast"},
      {true, engine::Platform::IOS, "/topics/iosbroadcast"},
      {false, engine::Platform::Android, "/topics/testdebug"},
      {false, engine::Platform::IOS, "/topics/testdebug"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.topic);
    // The flag and the platform must be set after this restart and before the constructor, which
    // picks the topic from them.
    StartOver();
    OV::AppData::BUILD_RELEASE = c.release;
    device().platform = c.platform;
    {
      OV::OVFirebaseMessaging messaging;
      EXPECT_EQ(sdk::Messaging::Get().subscribedTopics(), std::vector<std::string>{c.topic});
      EXPECT_EQ(log, std::vector<std::string>{std::string("OV_LOG: <OVFirebaseMessaging> Subscribed to topic: ") + c.topic});
    }
    engine::Engine::Get().DropService<sdk::Messaging>();  // its handlers went with the object
  }
}

TEST_F(PushTest, MessagesLogWhatTheyCarryAndOpenOnlyWebAndStoreLinks) {
  // `lines` is the complete log in order, `opened` the complete list of addresses handed to the
  // device; an empty list asserts that nothing was opened.
  struct Case {
    const char* name;
    sdk::FirebaseMessage message;
    std::vector<std::string> lines;
    std::vector<std::string> opened;
  };
  const std::string p = "OV_LOG: <OVFirebaseMessaging> ";
  const std::string data = p + "######################DATA KEY-VALUES#####################:";
  const std::string refused = "OV_ERROR: <OVFirebaseMessaging> Not opening the link of a push message: ";
  // An empty sender gives no "from:" line, and missing notification or data gives no heading. Data
  // pairs are logged in the order delivered: title, url, message would come out differently if
  // sorted. A refused link is still logged as data first, then as an error naming its scheme in
  // lower case, so "JavaScript:alert(1)" is reported as 'javascript:'.
  const std::vector<Case> cases = {
      {"notification only",
       {"sender", sdk::FirebaseNotification{"Hello", "World"}, {}},
       {p + "from: sender", p + "###################### NOTIFICATION KEY-VALUES#####################:",
        p + "Title: Hello", p + "Body: World"},
       {}},
      {"data with a link, opened after every line",
       {"", std::nullopt, {{"title", "T"}, {"url", "https://example.com/news"}, {"message", "M"}}},
       {data, p + "  title: T", p + "  url: https://example.com/news", p + "  message: M"},
       {"https://example.com/news"}},
      {"\"URL\" in capitals is only data",
       {"", std::nullopt, {{"URL", "https://example.com/x"}}},
       {data, p + "  URL: https://example.com/x"},
       {}},
      {"a store link of the app's own kind",
       {"", std::nullopt, {{"url", "market://details?id=com.example.sorvanta"}}},
       {data, p + "  url: market://details?id=com.example.sorvanta"},
       {"market://details?id=com.example.sorvanta"}},
      {"file: is refused",
       {"", std::nullopt, {{"url", "file:///etc/passwd"}}},
       {data, p + "  url: file:///etc/passwd", refused + "'file:' addresses are not opened"},
       {}},
      {"intent: is refused",
       {"", std::nullopt, {{"url", "intent://scan/#Intent;scheme=zxing;end"}}},
       {data, p + "  url: intent://scan/#Intent;scheme=zxing;end", refused + "'intent:' addresses are not opened"},
       {}},
      {"javascript: in capitals is refused",
       {"", std::nullopt, {{"url", "JavaScript:alert(1)"}}},
       {data, p + "  url: JavaScript:alert(1)", refused + "'javascript:' addresses are not opened"},
       {}},
      {"data: is refused",
       {"", std::nullopt, {{"url", "data:text/html,<b>x</b>"}}},
       {data, p + "  url: data:text/html,<b>x</b>", refused + "'data:' addresses are not opened"},
       {}},
      {"a custom scheme is refused",
       {"", std::nullopt, {{"url", "someapp://do-something"}}},
       {data, p + "  url: someapp://do-something", refused + "'someapp:' addresses are not opened"},
       {}},
      {"no scheme at all",
       {"", std::nullopt, {{"url", "example.com"}}},
       {data, p + "  url: example.com", refused + "it has no scheme"},
       {}},
      {"an empty message", {}, {}, {}},
  };
  device().platform = engine::Platform::Android;  // a phone opens a pushed link at once
  OV::OVFirebaseMessaging messaging;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // One component serves all cases, so both records are emptied each round; the first clear also
    // drops the line logged on subscribing.
    log.clear();
    device().openedUrls.clear();
    sdk::Messaging::Get().Deliver(c.message);
    EXPECT_EQ(log, c.lines);
    EXPECT_EQ(device().openedUrls, c.opened);
  }
  engine::Engine::Get().DropService<sdk::Messaging>();
}

TEST_F(PushTest, TheTokenIsNeverWritten) {
  OV::OVFirebaseMessaging messaging;
  log.clear();
  sdk::Messaging::Get().DeliverToken("tok-123-SECRET");
  // The line stops after the colon and blank, so any part of the token in the log would break the
  // match.
  EXPECT_EQ(log, std::vector<std::string>{"OV_LOG: <OVFirebaseMessaging> Received Registration Token: "});
  engine::Engine::Get().DropService<sdk::Messaging>();
}

}  // namespace
