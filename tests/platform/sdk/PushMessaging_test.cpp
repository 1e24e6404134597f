// Push messages as JSON: the parts a message may have, their order, and what is refused.
#include <gtest/gtest.h>

#include <string>

#include "platform/sdk/PushMessaging.h"

namespace {

TEST(PushMessageParse, PartsOrderAndValues) {
  std::string error;
  auto m = sdk::ParseMessage(
      R"({"from":"srv","notification":{"title":"T","body":"B"},"data":{"z":"1","a":"2","n":3,"b":true}})", error);
  ASSERT_TRUE(m) << error;
  EXPECT_EQ(m->from, "srv");
  ASSERT_TRUE(m->notification);
  EXPECT_EQ(m->notification->title, "T");
  EXPECT_EQ(m->notification->body, "B");
  // In the message's own order; values that are not text in their JSON form.
  std::vector<std::pair<std::string, std::string>> data = {{"z", "1"}, {"a", "2"}, {"n", "3"}, {"b", "true"}};
  EXPECT_EQ(m->data, data);

  auto empty = sdk::ParseMessage("{}", error);
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->from, "");
  EXPECT_FALSE(empty->notification);
  EXPECT_TRUE(empty->data.empty());
}

TEST(PushMessageParse, RefusesWhatIsNoMessage) {
  for (const char* text : {"", "[1]", "\"x\"", "{\"data\":[1]}", "{\"notification\":\"x\"}", "{\"from\":"}) {
    SCOPED_TRACE(text);
    std::string error;
    EXPECT_FALSE(sdk::ParseMessage(text, error));
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
