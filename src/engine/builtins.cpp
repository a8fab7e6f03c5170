#include "engine/builtins.hpp"

#include "engine/world.hpp"

namespace lodge {

void Call_On_Release::on_pointer_up() {
  World& w = world();
  BoxCollider* c = node().collider();
  // A release away from the control cancels it, as with any button.
  if (!c || !w.pointer_over(*c)) return;
  Node* t = target.get();
  if (!t) {
    w.log().error(node().path() + ": Call_On_Release has no target");
    return;
  }
  if (Behaviour* b = t->offering(operation)) {
    if (delay > 0)
      b->invoke(operation, delay);
    else
      b->call(operation);
    return;
  }
  w.log().error(node().path() + ": no behaviour on " + t->path() + " has the operation \"" +
                operation + "\"");
}

std::string Call_On_Release::check() const {
  Node* t = target.get();
  if (!t) return "has no target";
  if (t->offering(operation)) return {};
  return "no behaviour on \"" + t->path() + "\" has the operation \"" + operation + "\"";
}

void Switch_Active::apply(bool on) {
  for (auto& n : show_arr)
    if (n) n->set_active(on);
  for (auto& n : hide_arr)
    if (n) n->set_active(!on);
}

void Switch_Active::toggle_fun() {
  for (auto* list : {&show_arr, &hide_arr})
    for (auto& n : *list)
      if (n) n->set_active(!n->active_self());
}

void Button::on_pointer_up() {
  BoxCollider* c = node().collider();
  if (!c || !world().pointer_over(*c)) return;
  // A listener may add another; that one hears the next tap.
  std::vector<std::function<void()>> now = listeners_;
  for (auto& fn : now) fn();
}

void register_builtin_behaviours(BehaviourRegistry& registry) {
  registry.add<Call_On_Release>();
  registry.add<Button>();
  registry.add<Switch_Active>();
}

}  // namespace lodge
