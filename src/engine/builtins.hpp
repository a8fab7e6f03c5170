#pragma once

#include <string>

#include "engine/behaviour.hpp"
#include "engine/registry.hpp"

namespace lodge {

// A scene binding: a tap on this node (press and release on its collider) calls a named
// operation of the first behaviour on `target` that lists it, after `delay` seconds.
class Call_On_Release : public Behaviour {
 public:
  static constexpr const char* type_name = "Call_On_Release";
  NodeRef target;
  std::string operation;
  float delay = 0;

  void describe(Fields& f) override {
    f.add("target", target).add("operation", operation).add("delay", delay);
  }
  void on_pointer_up() override;
};

// The behaviours every scene may use, whatever game runs on it.
void register_builtin_behaviours(BehaviourRegistry& registry);

}  // namespace lodge
