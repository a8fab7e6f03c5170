#pragma once

#include <functional>
#include <string>
#include <vector>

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
  std::string check() const override;
};

// A control whose taps reach listeners the game adds while it runs (a downloaded game's icon).
// A release away from the control cancels the tap. Listeners are not scene settings: a copy
// of the node starts without them.
class Button : public Behaviour {
 public:
  static constexpr const char* type_name = "Button";
  void add_listener(std::function<void()> listener) { listeners_.push_back(std::move(listener)); }
  std::size_t listeners() const { return listeners_.size(); }
  void on_pointer_up() override;

 private:
  std::vector<std::function<void()>> listeners_;
};

// Shows and hides nodes when one of its operations is called (by a binding or a delayed call):
// `show_fun` shows `show_arr` and hides `hide_arr`, `hide_fun` does the reverse, `toggle_fun`
// flips every node of both lists.
class Switch_Active : public Behaviour {
 public:
  static constexpr const char* type_name = "Switch_Active";
  std::vector<NodeRef> show_arr;
  std::vector<NodeRef> hide_arr;

  void describe(Fields& f) override {
    f.add("show_arr", show_arr).add("hide_arr", hide_arr);
    f.operation("show_fun", &Switch_Active::show_fun);
    f.operation("hide_fun", &Switch_Active::hide_fun);
    f.operation("toggle_fun", &Switch_Active::toggle_fun);
  }
  void show_fun() { apply(true); }
  void hide_fun() { apply(false); }
  void toggle_fun();

 private:
  void apply(bool on);
};

// The behaviours every scene may use, whatever game runs on it.
void register_builtin_behaviours(BehaviourRegistry& registry);

}  // namespace lodge
