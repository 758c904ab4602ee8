#pragma once
// A record entity's list of keys (or of their tags): the lists entities of one type build are the
// same, so each distinct list is kept once and entities hold a pointer to it. Appending finds
// the longer list among those already made from this one, or makes it; lists are never freed,
// and only code can make new ones (level text sets values, never keys). Entities are made on the
// game's thread only, so the lists take no lock.
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vexo {

class KeyList {
 public:
  using value_type = std::string;
  using const_iterator = std::vector<std::string>::const_iterator;
  using iterator = const_iterator;

  const std::vector<std::string>& items() const { return node_->items; }
  operator const std::vector<std::string>&() const { return node_->items; }
  std::size_t size() const { return node_->items.size(); }
  bool empty() const { return node_->items.empty(); }
  const std::string& operator[](std::size_t i) const { return node_->items[i]; }
  const_iterator begin() const { return node_->items.begin(); }
  const_iterator end() const { return node_->items.end(); }

  void clear() { node_ = &root(); }
  // Names the list: equal lists have the same identity.
  const void* identity() const { return node_; }
  void push_back(std::string_view item);

  // Equal lists are the same list.
  friend bool operator==(const KeyList& a, const KeyList& b) { return a.node_ == b.node_; }
  friend bool operator==(const KeyList& a, const std::vector<std::string>& b) { return a.items() == b; }

 private:
  struct Node {
    std::vector<std::string> items;
    std::vector<std::pair<std::string, Node*>> longer;  // by the item appended
  };
  static Node& root();
  const Node* node_ = &root();
};

}  // namespace vexo
