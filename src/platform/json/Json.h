// The JSON reader: parse a text into a tree, look up keys, read a value as text or as
// a boolean. Built on nlohmann/json. Reading never throws: a key that is missing, or
// asked of something that is not an object, is an empty node, and an empty node reads
// as no text and as off. The tree is shared, so nodes are cheap to copy.
//
//   std::string why;
//   std::optional<engine::JsonNode> config = engine::JsonNode::Parse(body, why);
//   if (!config) { log(why); return; }
//   bool on = (*config)["isBannerAdEnabled"].AsBool();
//   std::string link = (*config)["homeScreenAdInfo"]["link"].Value();
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace engine {

class JsonNode {
 public:
  // Deeper nesting than any configuration needs is refused, so that outside input
  // cannot make the reader's work (or a later walk of the tree) unbounded.
  static constexpr int kMaxDepth = 64;

  // The tree of `text`, or nothing with `error` saying why (not JSON, nested too deep).
  static std::optional<JsonNode> Parse(std::string_view text, std::string& error, int maxDepth = kMaxDepth);

  JsonNode();  // the empty node

  // The value under `key`; the empty node when there is none or this is no object.
  JsonNode operator[](std::string_view key) const;

  bool exists() const { return node_ != nullptr; }
  bool IsObject() const;
  bool IsNull() const;

  // The value as text: a text as itself, a boolean as "True" or "False", null as
  // "null", a number, object or array in its JSON form; the empty node as "".
  std::string Value() const;

  // A boolean is itself; null and the empty node are off; a text that reads "true" or
  // "false" in any letter case (blanks around allowed) is that; an empty text is off;
  // any other value is on.
  bool AsBool() const;

 private:
  JsonNode(std::shared_ptr<const nlohmann::json> root, const nlohmann::json* node);
  std::shared_ptr<const nlohmann::json> root_;
  const nlohmann::json* node_ = nullptr;
};

}  // namespace engine
