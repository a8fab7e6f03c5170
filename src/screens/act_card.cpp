#include "screens/act_card.hpp"

#include "engine/world.hpp"
#include "game/content.hpp"
#include "game/global.hpp"
#include "game/save_data.hpp"

namespace lodge {

void Act_Card::describe(Fields& f) {
  f.add("hit_flag", hit_flag).add("delay", delay).add("seconds", seconds);
  f.add("seen_flag", seen_flag);
  f.operation("show", &Act_Card::show).operation("hide", &Act_Card::hide);
}

std::string Act_Card::check() const {
  if (hit_flag <= 0 || static_cast<std::size_t>(hit_flag) >= kFlagCount)
    return "hit_flag " + std::to_string(hit_flag) + " is not a flag number (1 to " +
           std::to_string(kFlagCount - 1) + ")";
  if (seen_flag < 0 || static_cast<std::size_t>(seen_flag) >= kFlagCount)
    return "seen_flag " + std::to_string(seen_flag) + " is not a clue number (0 for none, 1 to " +
           std::to_string(kFlagCount - 1) + ")";
  if (!node().child("card")) return "no child \"card\" to show";
  return {};
}

bool Act_Card::flag_on() const {
  const Global* g = Global::of(*this);
  return g && content::flag_at(g->hit_arr, hit_flag);
}

bool Act_Card::seen() const {
  const Global* g = Global::of(*this);
  return seen_flag > 0 && g && content::flag_at(g->seen_arr, seen_flag);
}

bool Act_Card::in_play() const {
  const Global* g = Global::of(*this);
  if (!g || g->zoom || g->inner_open) return false;
  const Node* title = g->canvas_find("Title");
  return !title || !title->active_self();
}

Node* Act_Card::card() const {
  return node().child("card");
}

void Act_Card::start() {
  was_on_ = flag_on();
  owed_ = was_on_ && seen_flag > 0 && !seen();
  if (Node* c = card()) c->set_active(false);
}

void Act_Card::update() {
  // Only a flag that comes on from one frame to the next is the act beginning: a save read,
  // or a new game clearing the flags, is not.
  const bool on = flag_on();
  if (on && !was_on_) invoke(&Act_Card::show, delay);
  was_on_ = on;
  // A card owed from a run that ended too soon comes once the player is back in a room; a new
  // game (the flag cleared) owes nothing.
  if (owed_ && (!on || seen())) owed_ = false;
  if (owed_ && in_play()) {
    owed_ = false;
    invoke(&Act_Card::show, delay);
  }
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
  if (seen_flag > 0) {
    if (Global* g = Global::of(*this); g && !seen()) {
      g->seen_arr[static_cast<std::size_t>(seen_flag)] = true;
      g->SaveGame();
    }
  }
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
