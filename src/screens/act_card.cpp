#include "screens/act_card.hpp"

#include "engine/world.hpp"
#include "game/content.hpp"
#include "game/global.hpp"
#include "game/save_data.hpp"

namespace lodge {

void Act_Card::describe(Fields& f) {
  f.add("hit_flag", hit_flag).add("delay", delay).add("seconds", seconds);
  f.operation("show", &Act_Card::show).operation("hide", &Act_Card::hide);
}

std::string Act_Card::check() const {
  if (hit_flag <= 0 || static_cast<std::size_t>(hit_flag) >= kFlagCount)
    return "hit_flag " + std::to_string(hit_flag) + " is not a flag number (1 to " +
           std::to_string(kFlagCount - 1) + ")";
  if (!node().child("card")) return "no child \"card\" to show";
  return {};
}

bool Act_Card::flag_on() const {
  const Global* g = Global::of(*this);
  return g && content::flag_at(g->hit_arr, hit_flag);
}

Node* Act_Card::card() const {
  return node().child("card");
}

void Act_Card::start() {
  was_on_ = flag_on();
  if (Node* c = card()) c->set_active(false);
}

void Act_Card::update() {
  // Only a flag that comes on from one frame to the next is the act beginning: a save read,
  // or a new game clearing the flags, is not.
  const bool on = flag_on();
  if (on && !was_on_) invoke(&Act_Card::show, delay);
  was_on_ = on;
  // A press lands on the card, which covers the view: the card goes once it holds the press,
  // whose release then goes to the card too, never to the room beneath.
  Node* c = card();
  if (c && c->active_self() && world().pressed_node() == c) hide();
}

void Act_Card::show() {
  Node* c = card();
  // A new game started in the meantime is not in the act any more.
  if (!c || !flag_on()) return;
  c->set_active(true);
  const int shown = ++shown_;
  invoke_fn(
      [this, shown] {
        if (shown_ == shown) hide();
      },
      seconds);
}

void Act_Card::hide() {
  ++shown_;
  if (Node* c = card()) c->set_active(false);
}

}  // namespace lodge
