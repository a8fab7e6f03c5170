#include "items/inventory_script.hpp"

#include <algorithm>

#include "engine/world.hpp"
#include "game/custom_script.hpp"
#include "game/global.hpp"
#include "items/hit_script.hpp"
#include "items/item_support.hpp"
#include "rooms/locked_tap.hpp"

namespace lodge {

namespace {

constexpr const char* kDropTag = "Finish";
// Far out of view: where a used picture waits when it must not leave the strip yet.
constexpr Vec3 kParked{5000, 5000, 1000};
// A box this far right of the down arrow is outside the strip's column and always pressable.
constexpr float kBesideStrip = 2.0f;
// A refused drop: the picture shakes sideways in its box, in world units and seconds.
constexpr float kRefusedShakeReach = 0.08f;
constexpr float kRefusedShakeSeconds = 0.35f;
constexpr int kRefusedShakeVibrato = 24;

bool contains(const std::string& s, const char* part) {
  return s.find(part) != std::string::npos;
}

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// A child of a view holder by path, or one error line naming the holder.
Node* need(const Node& holder, const std::string& path) {
  Node* n = holder.find(path);
  if (!n) holder.world().log().error(holder.path() + ": no node \"" + path + "\"");
  return n;
}

void set_shown(Node* n, bool on) {
  if (n) n->set_active(on);
}

}  // namespace

Inventory_Script::Shared& Inventory_Script::shared() const {
  return world().shared<Shared>();
}

void Inventory_Script::describe(Fields& f) {
  f.operation("repeat_inv_fun", &Inventory_Script::repeat_inv_fun);
  f.operation("game_complete_fun", &Inventory_Script::game_complete_fun);
  f.operation("congrts_page", &Inventory_Script::congrts_page);
}

void Inventory_Script::start() {
  shared().global = Global::need(*this);
}

// --- the collider window -------------------------------------------------------------------

void Inventory_Script::update() {
  if (window_holds()) return;
  Global* g = global();
  if (g) collider_window(*g);
}

bool Inventory_Script::window_holds() const {
  if (!window_) return false;
  const Node* box = node().parent();
  const Node* d = window_->down.get();
  const Node* u = window_->up.get();
  const BoxCollider* c = node().collider();
  return box && d && u && c && box->moves() == window_->box_moves &&
         d->moves() == window_->down_moves && u->moves() == window_->up_moves &&
         c->enabled() == window_->on;
}

void Inventory_Script::collider_window(Global& g) {
  BoxCollider* c = node().collider();
  if (!c) return;
  if (node().name() == "0") {
    if (c->enabled()) c->set_enabled(false);
    return;
  }
  Shared& sh = shared();
  if (!sh.down_marker) sh.down_marker = g.canvas_find("inventory/i_btn/ipanel_down");
  if (!sh.up_marker) sh.up_marker = g.canvas_find("inventory/i_btn/ipanel_up");
  Node* box = node().parent();
  if (!sh.down_marker || !sh.up_marker || !box) {
    if (!sh.window_missing_logged) {
      sh.window_missing_logged = true;
      world().log().error(node().path() +
                          ": no inventory/i_btn/ipanel_down or ipanel_up under Global.Canvas; "
                          "the boxes keep their colliders as they are");
    }
    return;
  }
  const Vec3 d = sh.down_marker->position();
  const Vec3 u = sh.up_marker->position();
  const Vec3 p = box->position();
  const bool on = p.x >= d.x + kBesideStrip || (d.y <= p.y && p.y < u.y);
  if (c->enabled() != on) c->set_enabled(on);
  // Looked at again only when the strip changes: the box or an arrow moves, or someone else
  // switches the collider. The counts are read after the positions, which bring them up to date.
  window_ = Window{sh.down_marker,          sh.up_marker,          box->moves(),
                   sh.down_marker->moves(), sh.up_marker->moves(), on};
}

// --- press, drag, overlaps -----------------------------------------------------------------

void Inventory_Script::on_pointer_down() {
  Global* g = global();
  if (!g || g->menu_open) return;
  int n = 0;
  if (!content::parse_number(node().name(), n)) {
    world().log().error(node().path() + ": an inventory picture's name must be its object number");
    return;
  }
  // A picture still shaking from a refusal is picked up from its place in the box.
  refused_shake_.kill(true);
  dragging = true;
  drag_val = n;
  world().log().info("iobj" + std::to_string(n));
  if (!g->inner_open && open_inner_view(*g)) return;
  offset = node().position() - world().pointer_world();
  world().log().info("init_drag_val" + std::to_string(drag_val));
}

bool Inventory_Script::open_inner_view(Global& g) {
  for (int i = 1; i <= 10; ++i) {
    const std::vector<std::string>& list = g.inner(i);
    if (list.empty()) continue;
    world().log().info("current...inner..." + list[0] + "...drag_val..." +
                       std::to_string(drag_val));
    int first = 0;
    if (!content::parse_number(trimmed(list[0]), first)) {
      world().log().error("inner" + std::to_string(i) + ": \"" + list[0] +
                          "\" is not an object number; the list is skipped");
      continue;
    }
    if (first != drag_val) continue;

    for (std::size_t k = 1; k < list.size(); ++k) {
      int clue = 0;
      if (!content::parse_number(trimmed(list[k]), clue)) {
        world().log().error("inner" + std::to_string(i) + ": clue \"" + list[k] +
                            "\" is not a whole number");
        continue;
      }
      if (!content::flag_index_ok(node(), g.seen_arr, clue, "clue number")) continue;
      content::set_flag(g.seen_arr, clue);
      world().log().info("inner...true......" + std::to_string(clue));
    }
    dragging = false;
    g.current_inner_num = i;
    node().set_active(false);
    g.inner_open = true;
    g.current_inner_box = &node();
    set_shown(g.canvas_need("Menu"), false);
    Node* zc = g.zoom_container.get();
    if (!zc) world().log().error(node().path() + ": no Global.zoom_container for inner views");
    if (zc && g.current_zoom != 0)
      set_shown(need(*zc, "zoom" + std::to_string(g.current_zoom)), false);
    set_shown(g.canvas_need("Bg" + std::to_string(g.current_bg)), false);
    set_shown(g.canvas_need("inventory/left_arw"), false);
    set_shown(g.canvas_need("inventory/right_arw"), false);
    if (zc) {
      set_shown(need(*zc, "zoom_close"), true);
      set_shown(need(*zc, "ibg"), true);
      set_shown(need(*zc, "inner" + std::to_string(i)), true);
    }
    return true;
  }
  return false;
}

void Inventory_Script::on_pointer_drag() {
  Global* g = global();
  if (!g || g->menu_open) return;
  if (!dragging && !g->mouse_enabled) return;
  node().set_position(world().pointer_world() + offset);
}

void Inventory_Script::on_overlap_start(BoxCollider& other) {
  Node& o = other.node();
  if (!dragging || o.tag() != kDropTag) return;
  hitted = true;
  hit_node = &o;
  world().log().info("hit_node..." + o.name());
}

void Inventory_Script::on_overlap_end(BoxCollider& other) {
  Node& o = other.node();
  if (!dragging || o.tag() != kDropTag) return;
  if (hit_node.get() == &o) hitted = false;
}

// --- release and the drop rules --------------------------------------------------------------

void Inventory_Script::on_pointer_up() {
  Global* g = global();
  if (!g || g->menu_open) return;
  if (!dragging && !g->mouse_enabled) return;
  hit = false;
  hit_complete = false;
  Node* target = hit_node.get();
  if (hitted && target) {
    board = target;
    if (contains(target->name(), "board")) {
      single_hit_rule(*g, *target);
    } else if (Node* gp = target->parent() ? target->parent()->parent() : nullptr) {
      board = gp;
      if (contains(gp->name(), "board")) multi_slot_rule(*g, *target, *gp);
    }
    if (contains(target->name(), "key_hit")) key_rule(*g, *target);
  }
  world().log().info(std::string("hit...") + items::bool_text(hit));
  apply_outcome(*g);
}

namespace {

void saw_hint(Global& g, const HitScript& hs) {
  if (hs.Saw_Another_Hint == 0) return;
  if (content::flag_index_ok(hs.node(), g.seen_arr, hs.Saw_Another_Hint, "Saw_Another_Hint"))
    content::set_flag(g.seen_arr, hs.Saw_Another_Hint);
}

// The target's behaviour and its "panel", or one error line naming the target.
HitScript* usable_target(Node& target) {
  HitScript* hs = target.get<HitScript>();
  const char* missing = !hs                      ? "no HitScript"
                        : !target.child("panel") ? "no child \"panel\""
                        : hs->hit_arr.empty()    ? "an empty hit_arr"
                                                 : nullptr;
  if (!missing) return hs;
  target.world().log().error(target.path() + ": a drop target with " + missing +
                             "; the object goes back");
  return nullptr;
}

}  // namespace

void Inventory_Script::board_finished(Global& g, HitScript& hs, float plain_delay) {
  Node* panel = hs.node().child("panel");
  if (items::has_clip(panel)) {
    items::play_clip(*panel);
    if (!hs.Panel_Active) {
      hs.object_mc_visible_fun(hs.Animation_Time);
      hs.panel_remove_after(hs.Animation_Time);
    }
  } else {
    hs.object_mc_visible_fun(plain_delay);
    if (!hs.Panel_Active) hs.panel_remove_after(plain_delay);
  }
  g.Play_Sound("Dooropen_snd");
}

void Inventory_Script::single_hit_rule(Global& g, Node& target) {
  Node* gp = target.parent() ? target.parent()->parent() : nullptr;
  world().log().info("singlehit...drag_val.." + std::to_string(drag_val) + "hit_val.." + "0" +
                     "board_name......" + (gp ? gp->name() : std::string()));
  shared().HitScript = &target;
  HitScript* hs = usable_target(target);
  if (!hs) return;
  if (!content::flag_index_ok(target, g.hit_arr, drag_val, "object number")) return;
  if (!content::flag_at(g.hit_arr, drag_val) && hs->hit_arr[0] == drag_val) {
    hit = true;
    hit_complete = true;
    content::set_flag(g.hit_arr, drag_val);
    saw_hint(g, *hs);
    Node* placed = hs->slot(drag_val);
    if (placed) items::set_sprite_shown(*placed, true);
    if (items::has_clip(target.child("panel"))) {
      board_finished(g, *hs, 0);
    } else if (hs->Panel_Active) {
      hs->call_fun();
      g.Play_Sound("Dooropen_snd");
    } else {
      board_finished(g, *hs, placed ? 0.3f : 0.1f);
    }
  }
  if (hit)
    if (BoxCollider* c = target.collider()) c->set_enabled(false);
}

void Inventory_Script::multi_slot_rule(Global& g, Node& target, Node& the_board) {
  shared().HitScript = &the_board;
  HitScript* hs = usable_target(the_board);
  if (!hs) return;
  int pos = 0;
  if (hs->Hit_Type == 1) {
    if (!content::name_number(target, 0, pos)) return;
  } else if (hs->Hit_Type == 2) {
    pos = drag_val;
  }
  const int first = hs->hit_arr.front(), last = hs->hit_arr.back();
  world().log().info(std::to_string(drag_val) + "multihit...drag_val_start.." +
                     std::to_string(first) + "drag_val_end.." + std::to_string(last) +
                     "board_name......" + the_board.name());
  if (drag_val < first || drag_val > last) return;
  if (!content::flag_index_ok(the_board, g.hit_arr, pos, "slot number")) return;
  if (content::flag_at(g.hit_arr, pos)) return;
  Node* s = hs->slot(pos);
  if (!s) {
    world().log().error(the_board.path() + ": no slot \"panel/" + std::to_string(pos) +
                        "\"; the object goes back");
    return;
  }
  hit = true;
  g.Play_Sound("Objhit_snd");
  content::set_flag(g.hit_arr, pos);
  items::set_sprite_shown(*s, true);
  if (BoxCollider* c = s->collider()) c->set_enabled(false);
  if (hs->Hit_move_type != HitScript::MyEnum::None) hs->hit_obj_anim(*s, hs->Hit_move_type);
  if (!g.condition_check(first, static_cast<int>(hs->hit_arr.size()))) return;
  hit_complete = true;
  saw_hint(g, *hs);
  board_finished(g, *hs, 0.5f);
  if (BoxCollider* c = the_board.collider()) c->set_enabled(false);
}

void Inventory_Script::key_rule(Global& g, Node& target) {
  world().log().info("hit...ffgfgfdg");
  auto use = [&](int flag, float seconds) {
    shared().HitScript = &target;
    HitScript* hs = usable_target(target);
    if (!hs) return;
    hit = true;
    repeat_hit = true;
    content::set_flag(g.hit_arr, flag);
    saw_hint(g, *hs);
    items::play_clip(*target.child("panel"));
    hs->panel_remove_after(seconds);
    invoke(&Inventory_Script::repeat_inv_fun, seconds);
    g.Play_Sound("Dooropen_snd");
    hs->object_mc_visible_fun(seconds);
  };
  if (target.name() == "key_hit1" && drag_val == 6) use(6, 2.2f);
  if (target.name() == "key_hit2" && drag_val == 6) use(50, 2.5f);
  // The second lock uses the key up.
  if (content::flag_at(g.hit_arr, 50) && content::flag_at(g.hit_arr, 6)) repeat_hit = false;
  if (hit)
    if (BoxCollider* c = target.collider()) c->set_enabled(false);
}

void Inventory_Script::apply_outcome(Global& g) {
  if (!hit) {
    node().set_local_position({0, 0, 0});
    if (hitted && hit_node.get()) refused_feedback(g);
    return;
  }
  Shared& sh = shared();
  HitScript* hs = sh.HitScript.get();
  if (hit_complete && hs) {
    if (items::has_clip(hs->node().child("panel")))
      hs->hide_show_fun(hs->Animation_Time);
    else
      hs->hide_show();
  }
  if (hs && hs->char_scale != 0 && hit_complete) {
    sh.char_scale = hs->char_scale;
    sh.game_end = true;
    g.mouse_enabled = false;
    g.Stop_Sound("Bg_snd");
    invoke(&Inventory_Script::game_complete_fun, 2.0f);
  }
  if (Node* at = hit_node.get(); at && g.Custom_Script) {
    if (Node* e = g.Custom_Script->hit_eff.get()) {
      e->set_position(at->position());
      if (ParticleEffect* p = e->particles()) p->play();
    }
  }
  if (sh.game_end || repeat_hit)
    node().set_local_position(kParked);
  else
    g.iobj_remove_fun(drag_val);
  g.SaveGame();
}

void Inventory_Script::refused_feedback(Global& g) {
  g.Play_Sound("wrong_clk_snd");
  // A locked door that answers taps answers the wrong key too, where the player is looking.
  if (Node* target = hit_node.get())
    if (auto* lock = target->get<Locked_Tap>()) lock->refuse_drop();
  refused_shake_.kill(true);
  // The shake's reach in the picture's own units, whatever the strip's scale.
  const Node* box = node().parent();
  const Vec3 unit = box ? box->lossy_scale() : Vec3{1, 1, 1};
  const float reach = kRefusedShakeReach / std::max(unit.x, 1e-6f);
  refused_shake_ = world().tweens().shake_position(node(), kRefusedShakeSeconds, {reach, 0, 0},
                                                   kRefusedShakeVibrato, 0);
}

void Inventory_Script::repeat_inv_fun() {
  node().set_local_position({0, 0, 0});
}

// --- the end of the game ---------------------------------------------------------------------

void Inventory_Script::game_complete_fun() {
  Global* g = global();
  if (!g) return;
  Shared& sh = shared();
  g->Play_Sound("Gameover_snd");
  Tweens& tw = world().tweens();
  // Each piece of the banner is optional to the rest: the completion screen must come.
  if (Node* complete = g->root_find("complete")) {
    complete->set_active(true);
    const Vec3 lp = complete->local_position();
    complete->set_local_scale({0, 0, 0});
    tw.local_move(*complete, {lp.x, lp.y, 0}, 1.0f);
    tw.scale(*complete, {100, 100, 100}, 1.0f);
  }
  if (HitScript* hs = sh.HitScript.get()) {
    if (Node* ch = need(hs->node(), "char")) {
      ch->set_active(true);
      const float s = sh.char_scale;
      tw.scale(*ch, {s, s, s}, 0.5f);
    }
  }
  invoke(&Inventory_Script::congrts_page, 3.0f);
}

void Inventory_Script::congrts_page() {
  if (Global* g = global()) g->show_completion_screen();
}

}  // namespace lodge
