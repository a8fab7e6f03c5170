#pragma once

#include <cstdint>
#include <vector>

namespace lodge {

class Node;

// Every node of a world has a slot here while it lives, with a generation that changes when
// the node is destroyed and the slot is used again. A reference keeps the slot and the
// generation it saw, so resolving it is two loads and a comparison, with no count to touch;
// the table outlives its world as long as a reference holds it, so a reference kept past the
// world (a late download's callback) resolves to nothing.
class NodeTable {
 public:
  std::uint32_t add(Node* node) {
    if (free_.empty()) {
      slots_.push_back({node, 1});
      return static_cast<std::uint32_t>(slots_.size() - 1);
    }
    const std::uint32_t slot = free_.back();
    free_.pop_back();
    slots_[slot].node = node;
    return slot;
  }
  // The node is gone: references to it resolve to nothing from now on.
  void remove(std::uint32_t slot) {
    slots_[slot].node = nullptr;
    ++slots_[slot].generation;
    free_.push_back(slot);
  }
  std::uint32_t generation(std::uint32_t slot) const { return slots_[slot].generation; }
  Node* at(std::uint32_t slot, std::uint32_t generation) const {
    const Slot& s = slots_[slot];
    return s.generation == generation ? s.node : nullptr;
  }
  // The world ends: every node it had is gone, whoever still refers to one.
  void clear() {
    for (std::uint32_t i = 0; i < slots_.size(); ++i)
      if (slots_[i].node) remove(i);
  }

 private:
  struct Slot {
    Node* node;
    std::uint32_t generation;
  };
  std::vector<Slot> slots_;
  std::vector<std::uint32_t> free_;
};

}  // namespace lodge
