#include "engine/behaviour.hpp"

#include "engine/node.hpp"
#include "engine/registry.hpp"
#include "engine/world.hpp"

namespace lodge {

World& Behaviour::world() const {
  return node_->world();
}

bool Behaviour::active_and_enabled() const {
  return live_;
}

void Behaviour::set_enabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  World& w = world();
  if (on) {
    if (node_->active_in_hierarchy()) w.wake(*this);
  } else if (live_) {
    w.set_live(*this, false);
    on_disable();
  }
}

void Behaviour::schedule(float delay, std::function<void()> fn) {
  world().schedule(*this, delay, std::move(fn));
}

void Behaviour::invoke_member(Member fn, float delay_seconds) {
  schedule(delay_seconds, [this, fn] { (this->*fn)(); });
}

bool Behaviour::invoke(std::string_view operation, float delay_seconds) {
  auto it = type_->operations.find(operation);
  if (it == type_->operations.end()) return false;
  invoke_member(it->second, delay_seconds);
  return true;
}

bool Behaviour::call(std::string_view operation) {
  auto it = type_->operations.find(operation);
  if (it == type_->operations.end()) return false;
  (this->*it->second)();
  return true;
}

}  // namespace lodge
