// URL escaping and address schemes.
#include <gtest/gtest.h>

#include "platform/device/Url.h"

namespace {

TEST(Url, Escape) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"", ""},
      {"Velmora[Android]", "Velmora%5BAndroid%5D"},
      {"a b", "a+b"},          // a blank becomes "+"
      {"a+b", "a%2Bb"},        // so a plus sign of its own must be encoded
      {"-_.~AZaz09", "-_.~AZaz09"},
      {"&=?/#%", "%26%3D%3F%2F%23%25"},
      {"\xC3\xA9", "%C3%A9"},  // UTF-8 bytes one by one
  };
  for (const auto& c : cases) EXPECT_EQ(engine::EscapeURL(c.in), c.out) << c.in;
}

TEST(Url, Scheme) {
  struct Case {
    const char* url;
    const char* scheme;
  } cases[] = {
      {"https://example.com", "https"},
      {"HTTP://EXAMPLE.COM", "http"},
      {"market://details?id=x", "market"},
      {"itms-apps://itunes.apple.com/app/x", "itms-apps"},
      {"mailto:a@example.com", "mailto"},
      {"javascript:alert(1)", "javascript"},
      {"example.com/path", ""},       // no colon
      {":nothing", ""},
      {"1http://x", ""},              // a scheme starts with a letter
      {"ht tp://x", ""},              // and holds no blank
      {"/local/file:name", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(engine::UrlScheme(c.url), c.scheme) << c.url;
  EXPECT_TRUE(engine::HasScheme("HTTPS://x", {"http", "https"}));
  EXPECT_FALSE(engine::HasScheme("file:///etc/passwd", {"http", "https"}));
}

}  // namespace
