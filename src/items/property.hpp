#pragma once

#include <string>

#include "engine/behaviour.hpp"

namespace lodge {

// A small record a puzzle piece carries. The owning puzzle gives `val`, `pro`, `pos` and `id`
// their meaning; at start the record notes the node's place, size and drawing order so the
// puzzle can put the piece back later.
class Property : public Behaviour {
 public:
  static constexpr const char* type_name = "Property";

  int val = 0;
  int pro = 0;
  int pos = 0;
  Vec2 scale;
  Vec2 position;
  int sort_order = 0;
  std::string id;

  void describe(Fields& f) override;
  void start() override;
};

}  // namespace lodge
