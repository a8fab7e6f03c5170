#include "rooms/door_script.hpp"

#include "engine/world.hpp"
#include "game/global.hpp"
#include "items/item_support.hpp"
#include "rooms/view_rules.hpp"

namespace lodge {

void Door_script::describe(Fields& f) {
  f.add("door_val", door_val).add("move_clip", move_clip);
  f.add("moveX", moveX).add("moveY", moveY).add("Animation_Time", Animation_Time);
  f.add("zooming", zooming).add("saw_another_hint", saw_another_hint);
  f.add("iobj_remove", iobj_remove).add("open_eff", open_eff);
  f.add("hide_arr", hide_arr).add("show_arr", show_arr);
  f.operation("hide_show_fun", &Door_script::hide_show_fun);
}

std::string Door_script::check() const {
  return content::name_number_problem(node(), door_val, "door_val");
}

bool Door_script::number_known(const Global& g) {
  return rooms::resolve_number(node(), door_val) &&
         content::flag_index_ok(node(), g.door_arr, door_val, "door number");
}

void Door_script::start() {
  Global* g = Global::need(*this);
  if (!g) return;
  if (!number_known(*g)) return;
  const bool open = g->door_arr[static_cast<std::size_t>(door_val)];
  if (open) {
    hide_show_fun();
  } else {
    if (!node().collider()) node().add_collider();
    rooms::set_child_active(node(), "panel", true);
    rooms::set_child_active(node(), "object", false);
  }
  if (open && slides()) {
    // Opened in an earlier run: standing at its open place, with no animation.
    Node& clip = move_clip ? *move_clip : node();
    clip.set_active(true);
    clip.set_local_position({moveX, moveY, 0});
  }
}

void Door_script::on_pointer_down() {
  // Neither the input gate nor the menu stops a door: it may open while another action runs.
  Global* g = Global::need(*this);
  if (!g) return;
  if (zooming && !g->zoom) return;
  if (saw_another_hint != 0) {
    if (!content::flag_index_ok(node(), g->seen_arr, saw_another_hint, "clue number")) return;
    g->seen_arr[static_cast<std::size_t>(saw_another_hint)] = true;
  }
  if (iobj_remove != 0) g->iobj_remove_fun(iobj_remove);
  if (!number_known(*g)) return;
  if (g->door_arr[static_cast<std::size_t>(door_val)]) return;

  world().log().info("comee000");
  if (!move_clip) move_clip = &node();
  move_clip->set_active(true);
  g->door_arr[static_cast<std::size_t>(door_val)] = true;
  if (BoxCollider* c = node().collider()) c->set_enabled(false);
  g->SaveGame();
  g->Play_Sound("Dooropen_snd");
  Node* panel = node().child("panel");
  if (!panel) {
    // The door is open and saved by now; only its animation and open look are lost.
    world().log().error(node().path() + ": a door that can be tapped needs a child \"panel\"");
    return;
  }
  items::play_clip(*panel);
  if (slides()) {
    world().log().info("comee1111");
    world().tweens().local_move_x(*move_clip, moveX, kSlideSeconds);
    world().tweens().local_move_y(*move_clip, moveY, kSlideSeconds);
  }
  if (open_eff) g->open_eff_fun(node());
  invoke(&Door_script::hide_show_fun, Animation_Time);
}

void Door_script::hide_show_fun() {
  rooms::set_child_active(node(), "panel", false);
  rooms::set_child_active(node(), "object", true);
  rooms::apply_lists(hide_arr, show_arr);
  if (move_clip) move_clip->set_active(true);
}

}  // namespace lodge
