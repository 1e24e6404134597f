// The one link policy: web and mail everywhere, each phone's store (and the social app)
// only on that phone, nothing else anywhere.
#include "platform/device/Links.h"

#include <gtest/gtest.h>

namespace {
using engine::Platform;

TEST(LinkPolicy, WhatOpensWhere) {
  struct Case {
    const char* url;
    bool desktop, android, ios;
  } cases[] = {
      {"https://www.example.com/privacy-policy", true, true, true},
      {"http://example.com", true, true, true},
      {"HTTPS://EXAMPLE.COM", true, true, true},
      {"mailto:support@example.com?subject=x&body=", true, true, true},
      {"market://details?id=x", false, true, false},
      {"itms-apps://itunes.apple.com/app/x", false, false, true},  // the App Store link of the house advert
      {"fb://page/1", false, true, true},
      {"file:///etc/passwd", false, false, false},
      {"ftp://example.com/x", false, false, false},
      {"javascript:alert(1)", false, false, false},
      {"intent://x#Intent;end", false, false, false},
      {"tel:+15550100", false, false, false},
      {"example.com", false, false, false},
      {"", false, false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(engine::LinkRefusal(c.url, Platform::Desktop).empty(), c.desktop) << c.url;
    EXPECT_EQ(engine::LinkRefusal(c.url, Platform::Android).empty(), c.android) << c.url;
    EXPECT_EQ(engine::LinkRefusal(c.url, Platform::IOS).empty(), c.ios) << c.url;
  }
}

TEST(LinkPolicy, ARefusalSaysWhyInWords) {
  struct Case {
    const char* url;
    Platform platform;
    const char* why;
  } cases[] = {
      {"file:///etc/passwd", Platform::Android, "'file:' addresses are not opened"},
      {"market://details?id=x", Platform::Desktop, "'market:' addresses open only on a phone"},
      {"market://details?id=x", Platform::IOS, "'market:' addresses are not opened"},
      {"no scheme here", Platform::Desktop, "it has no scheme"},
  };
  for (const auto& c : cases) EXPECT_EQ(engine::LinkRefusal(c.url, c.platform), c.why) << c.url;
}

// A link of about a megabyte opened nothing and said nothing (the launcher refused the
// argument, the opener reported success). Links are capped well below any such limit.
TEST(LinkPolicy, ALinkLongerThanTheCapIsRefusedWithItsLength) {
  const std::string page = "https://www.example.com/";
  const std::string longest = page + std::string(engine::kMaxLinkBytes - page.size(), 'a');
  struct Case {
    std::string url;
    std::string why;
  } cases[] = {
      {longest, ""},
      {longest + "a", "it is 4097 bytes long; links of at most 4096 bytes are opened"},
      {page + std::string(1 << 20, 'a'), "it is 1048600 bytes long; links of at most 4096 bytes are opened"},
  };
  for (const auto& c : cases)
    for (Platform p : {Platform::Desktop, Platform::Android, Platform::IOS})
      EXPECT_EQ(engine::LinkRefusal(c.url, p), c.why) << c.url.size();
}

}  // namespace
