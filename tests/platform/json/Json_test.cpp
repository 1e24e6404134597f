// The JSON reader: the text a value reads as, the boolean rule, lookups that never
// throw, and input from outside that is not what it should be.
#include <gtest/gtest.h>

#include <string>

#include "platform/json/Json.h"

namespace {

using engine::JsonNode;

JsonNode ParseOk(const std::string& text) {
  std::string why;
  auto node = JsonNode::Parse(text, why);
  EXPECT_TRUE(node) << text << ": " << why;
  return node ? *node : JsonNode();
}

TEST(Json, ValuesReadAsTextAndAsBooleans) {
  struct Case {
    const char* value;  // JSON of the value under "k"; nullptr: no key at all
    const char* text;
    bool on;
  } cases[] = {
      {"true", "True", true},
      {"false", "False", false},
      {"null", "null", false},
      {nullptr, "", false},
      {R"("true")", "true", true},
      {R"("TRUE")", "TRUE", true},
      {R"("False")", "False", false},
      {R"("false")", "false", false},
      {R"(" false ")", " false ", false},  // the words read with blanks around them
      {R"("yes")", "yes", true},           // any other non-empty value is on
      {R"("no")", "no", true},
      {R"("")", "", false},
      {"0", "0", true},
      {"1.5", "1.5", true},
      {"[]", "[]", true},
      {R"({"a":1})", R"({"a":1})", true},
  };
  for (const auto& c : cases) {
    std::string text = c.value ? std::string(R"({"k":)") + c.value + "}" : "{}";
    SCOPED_TRACE(text);
    JsonNode k = ParseOk(text)["k"];
    EXPECT_EQ(k.exists(), c.value != nullptr);
    EXPECT_EQ(k.Value(), c.text);
    EXPECT_EQ(k.AsBool(), c.on);
  }
}

TEST(Json, LookupsOfWhatIsNotThereAreEmpty) {
  JsonNode root = ParseOk(R"({"info":"a text","list":[1,2],"obj":{"link":"https://x"},"n":null})");
  EXPECT_EQ(root["obj"]["link"].Value(), "https://x");
  for (const char* outer : {"info", "list", "n", "missing"}) {
    SCOPED_TRACE(outer);
    JsonNode inner = root[outer]["link"];
    EXPECT_FALSE(inner.exists());
    EXPECT_EQ(inner.Value(), "");
    EXPECT_FALSE(inner.AsBool());
    EXPECT_FALSE(inner["deeper"].exists());
  }
  // A node outlives the tree it was read from being dropped by its first holder.
  JsonNode kept = ParseOk(R"({"a":{"b":"c"}})")["a"]["b"];
  EXPECT_EQ(kept.Value(), "c");
}

TEST(Json, TextThatIsNotJsonIsRefusedWithAReason) {
  const std::string deep64 = std::string(63, '[') + "{}" + std::string(63, ']');
  EXPECT_TRUE(ParseOk(deep64).exists());

  struct Case {
    std::string text;
    const char* why;
  } cases[] = {
      {"", "parse error"},
      {"<html>404</html>", "parse error"},
      {R"({"a":1)", "parse error"},
      {R"({"a":1} trailing)", "parse error"},
      {"{\"a\":\"\xff\xfe\"}", "parse error"},  // not UTF-8
      {std::string(100000, '[') + std::string(100000, ']'), "nested deeper than 64 levels"},
      {std::string(64, '[') + "{}" + std::string(64, ']'), "nested deeper than 64 levels"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 40));
    std::string why;
    EXPECT_FALSE(JsonNode::Parse(c.text, why));
    EXPECT_NE(why.find(c.why), std::string::npos) << why;
  }
}

}  // namespace
