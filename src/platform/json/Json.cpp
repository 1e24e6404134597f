/*
 * Wraps nlohmann's parser and tree in read-only nodes. Parse builds the tree; a node holds the
 * shared root and a pointer to its place inside it, and operator[] passes the root on, so a child
 * stays valid after its parent node is gone. A failed lookup gives a null node_, which the readers
 * test first, so lookups can be chained unchecked.
 */
#include "platform/json/Json.h"

#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace engine {
namespace {

// Not one of nlohmann's exceptions, so Parse needs a separate catch for it.
struct TooDeep : std::runtime_error {
  using std::runtime_error::runtime_error;
};

std::string Lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

}  // namespace

JsonNode::JsonNode() = default;

JsonNode::JsonNode(std::shared_ptr<const nlohmann::json> root, const nlohmann::json* node)
    : root_(std::move(root)), node_(node) {}

std::optional<JsonNode> JsonNode::Parse(std::string_view text, std::string& error, int maxDepth) {
  // The outermost value starts at depth 0. With maxDepth 2, "[[1]]" passes with starts at 0 and 1,
  // while the third bracket of "[[[1]]]" comes at depth 2 and throws, before the rest is read.
  auto callback = [maxDepth](int depth, nlohmann::json::parse_event_t event, nlohmann::json&) {
    if (depth >= maxDepth && (event == nlohmann::json::parse_event_t::object_start ||
                             event == nlohmann::json::parse_event_t::array_start))
      throw TooDeep("nested deeper than " + std::to_string(maxDepth) + " levels");
    return true;
  };
  try {
    auto root = std::make_shared<nlohmann::json>(nlohmann::json::parse(text.begin(), text.end(), callback));
    // Taken before root is moved from. Moving the shared pointer leaves the tree where it is, so
    // the address stays good.
    const nlohmann::json* node = root.get();
    return JsonNode(std::move(root), node);
  } catch (const TooDeep& e) {
    error = e.what();
  } catch (const nlohmann::json::exception& e) {
    error = e.what();
  }
  return std::nullopt;
}

JsonNode JsonNode::operator[](std::string_view key) const {
  if (!node_ || !node_->is_object()) return {};
  auto it = node_->find(key);
  if (it == node_->end()) return {};
  return JsonNode(root_, &*it);
}

bool JsonNode::IsObject() const { return node_ && node_->is_object(); }
bool JsonNode::IsNull() const { return node_ && node_->is_null(); }

std::string JsonNode::Value() const {
  if (!node_) return "";
  if (node_->is_string()) return node_->get_ref<const std::string&>();
  if (node_->is_boolean()) return node_->get<bool>() ? "True" : "False";
  // Indent -1 gives one compact line, and the replace handler substitutes invalid UTF-8 where dump
  // would otherwise throw.
  return node_->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

bool JsonNode::AsBool() const {
  if (!node_ || node_->is_null()) return false;
  if (node_->is_boolean()) return node_->get<bool>();
  if (node_->is_string()) {
    std::string word = Lower(Trim(node_->get_ref<const std::string&>()));
    if (word == "true") return true;
    if (word == "false") return false;
    // Tests the untrimmed text, so " " is on though "" is off. "0" is on as well, like the number
    // 0 below.
    return !node_->get_ref<const std::string&>().empty();
  }
  return true;
}

}  // namespace engine
