#include "rooms/bg_enter.hpp"

#include "engine/world.hpp"
#include "game/global.hpp"
#include "items/item_support.hpp"
#include "rooms/click_fun.hpp"
#include "rooms/view_rules.hpp"

namespace lodge {

// --- Bg_Enter ---------------------------------------------------------------------------------

void Bg_Enter::describe(Fields& f) {
  f.add("left_bg_num", left_bg_num).add("right_bg_num", right_bg_num);
  f.add("left_bg_rot", left_bg_rot).add("right_bg_rot", right_bg_rot);
  f.add("seen_true", seen_true);
}

void Bg_Enter::start() {
  Global* g = Global::of(*this);
  if (!g || seen_true.empty()) return;
  if (!rooms::mark_clues_seen(*g, node(), seen_true)) return;
  if (Node* black = g->canvas_need("black")) black->set_active(true);
}

void Bg_Enter::on_enable() {
  Global* g = Global::of(*this);
  if (!g) return;
  g->test_fun(seen_true, false, 0, 0);
  Shared& s = world().shared<Shared>();
  s.left_arw = g->canvas_need("inventory/left_arw");
  s.right_arw = g->canvas_need("inventory/right_arw");
  if (!s.left_arw || !s.right_arw) return;
  s.left_arw->set_local_scale({1, 1, 1});
  s.right_arw->set_local_scale({1, 1, 1});
  g->left_bg_num = left_bg_num;
  g->right_bg_num = right_bg_num;
  set_arrow(s.left_arw.get(), left_bg_num, left_bg_rot);
  set_arrow(s.right_arw.get(), right_bg_num, right_bg_rot);
}

void Bg_Enter::set_arrow(Node* arrow, int target, int rotation) {
  if (target != 0) {
    arrow->set_active(true);
    arrow->set_local_rotation({0, 0, static_cast<float>(rotation)});
  } else {
    arrow->set_active(false);
  }
}

void Bg_Enter::update() {
  // The screenshot kit keeps a capture of the room view up to date while it is shown.
  Global* g = Global::of(*this);
  if (Node* kit = g ? g->MyScreenShot.get() : nullptr)
    if (Behaviour* b = kit->offering("Capture")) b->call("Capture");
}

// --- Bgmove -----------------------------------------------------------------------------------

void Bgmove::describe(Fields& f) {
  f.operation("clk_enab_fun", &Bgmove::clk_enab_fun);
}

Bgmove::Shared& Bgmove::shared() const {
  return world().shared<Shared>();
}

void Bgmove::start() {
  if (node().name().find("arw") != std::string::npos && node().sprite())
    node().sprite()->sorting_order = 10;
}

bool Bgmove::parent_is_number_lock() const {
  return Click_fun::receiver_of(node()) != nullptr;
}

void Bgmove::on_pointer_down() {
  Global* g = Global::of(*this);
  if (!g || g->menu_open) return;
  world().log().info(std::string("click_fun") + (g->mouse_enabled ? "True" : "False"));
  Shared& s = shared();
  if (s.bgmove_enable != 0 || !g->mouse_enabled) return;
  s.temp_bgscale = node().local_scale();
  s.bgmove_enable = 1;
  if (!parent_is_number_lock()) {
    Vec3 t = s.temp_bgscale;
    world().tweens().scale(node(), {t.x * 0.9f, t.y * 0.9f, node().local_scale().z}, 0.1f);
  }
}

void Bgmove::on_pointer_up() {
  Global* g = Global::of(*this);
  Shared& s = shared();
  if (!g || s.bgmove_enable != 1 || !g->mouse_enabled) return;
  if (!parent_is_number_lock()) world().tweens().scale(node(), s.temp_bgscale, 0.1f);
  // Both rooms are found before the gate closes: a content error leaves the room shown and
  // the input open, not the game without a room and deaf for good.
  int next = 0;
  const std::string& name = node().name();
  if (name == "left_arw") {
    next = g->left_bg_num;
  } else if (name == "right_arw") {
    next = g->right_bg_num;
  } else if (!content::number_after(name, 3, next)) {
    world().log().error(node().path() + ": a jump node's name must end in a background number");
    s.bgmove_enable = 0;
    return;
  }
  Node* shown = g->canvas_need("Bg" + std::to_string(g->current_bg));
  Node* target = shown ? g->canvas_need("Bg" + std::to_string(next)) : nullptr;
  if (!target) {
    s.bgmove_enable = 0;
    return;
  }
  g->mouse_enabled = false;
  s.bgmove_enable = 2;
  shown->set_active(false);
  g->current_bg = next;
  g->Play_Sound("Bgmove_snd");
  world().log().info("current_bg" + std::to_string(next));
  target->set_active(true);
  g->invoke(&Global::mouse_enab_fun, 0.7f);
  invoke(&Bgmove::clk_enab_fun, 0.7f);
}

void Bgmove::clk_enab_fun() {
  shared().bgmove_enable = 0;
}

}  // namespace lodge
