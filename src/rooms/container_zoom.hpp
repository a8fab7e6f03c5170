#pragma once

#include <string>

#include "engine/behaviour.hpp"

namespace lodge {

// On a node of the scene: at start, appends the entries of `inner1` … `inner10` to `Global`'s
// inner-view lists. Each text is an inventory object number, then clue numbers, separated by
// commas; the entries are kept as text. Every instance appends, so a scene normally has one.
class Container_Zoom : public Behaviour {
 public:
  static constexpr const char* type_name = "Container_Zoom";
  static constexpr int kLists = 10;

  std::string inner1, inner2, inner3, inner4, inner5, inner6, inner7, inner8, inner9, inner10;

  void describe(Fields& f) override;
  void start() override;

  // The text `inner<k>`, k = 1..10.
  const std::string& inner(int k) const;
};

}  // namespace lodge
