// A table that keeps its entries in insertion order, with lookup by key. The key pass
// and the label tables walk their entries in the order they were filled.
#pragma once

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace OV {

template <class V>
class OrderedMap {
 public:
  OrderedMap() = default;
  OrderedMap(std::initializer_list<std::pair<std::string, V>> init) {
    for (auto& [k, v] : init) Add(k, v);
  }

  // Adds the entry; a key already present keeps its place and its value.
  bool Add(const std::string& key, V value) {
    if (index_.count(key)) return false;
    index_.emplace(key, entries_.size());
    entries_.emplace_back(key, std::move(value));
    return true;
  }
  bool Contains(const std::string& key) const { return index_.count(key) > 0; }
  const V* Find(const std::string& key) const {
    auto it = index_.find(key);
    return it == index_.end() ? nullptr : &entries_[it->second].second;
  }
  V* Find(const std::string& key) {
    auto it = index_.find(key);
    return it == index_.end() ? nullptr : &entries_[it->second].second;
  }
  const V& at(const std::string& key) const { return entries_.at(index_.at(key)).second; }
  size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  void clear() {
    entries_.clear();
    index_.clear();
  }
  auto begin() const { return entries_.begin(); }
  auto end() const { return entries_.end(); }

 private:
  std::vector<std::pair<std::string, V>> entries_;
  std::unordered_map<std::string, size_t> index_;
};

}  // namespace OV
