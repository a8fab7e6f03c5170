#include "items/box_add.hpp"

#include "engine/world.hpp"
#include "game/global.hpp"

namespace lodge {

void box_add::describe(Fields& f) {
  f.operation("add_btn1", &box_add::add_btn1);
  f.operation("add_btn", &box_add::add_btn);
  f.operation("add_fun", &box_add::add_fun);
  f.operation("clk_enab_fun", &box_add::clk_enab_fun);
}

box_add::Shared& box_add::shared() const {
  return world().shared<Shared>();
}

Node* box_add::make_box(int number, float local_y) {
  Global* g = shared().global;
  Node* strip = g ? g->Boxes.get() : nullptr;
  Node* tmpl = g ? g->iBox.get() : nullptr;
  if (!strip || !tmpl) {
    world().log().error(node().path() + ": box_add needs Global.Boxes and Global.iBox");
    return nullptr;
  }
  Node& box = world().instantiate(*tmpl, strip);
  box.set_local_position({0, local_y, 0});
  box.set_local_scale({1, 1, 1});
  box.set_active(true);
  Node* pic = box.child(std::to_string(number));
  if (!pic) {
    world().log().error(tmpl->path() + ": the box template has no child \"" +
                        std::to_string(number) + "\"");
    return &box;
  }
  pic->set_active(true);
  if (!pic->collider()) {
    // 0.5 x 0.5 in the box's own space, whatever the picture's scale.
    BoxCollider& c = pic->add_collider();
    Vec3 s = pic->local_scale();
    c.size = {s.x != 0 ? 0.5f / s.x : 0.5f, s.y != 0 ? 0.5f / s.y : 0.5f};
    c.offset = {};
    c.trigger = true;
  }
  return &box;
}

void box_add::start() {
  Global* g = Global::of(*this);
  shared().global = g;
  if (!g || !g->Boxes) {
    world().log().error(node().path() + ": box_add finds no Global.Boxes");
    return;
  }
  shared().init_box_pos = g->Boxes->position().y;
  const int n = static_cast<int>(g->inv_arr.size());
  for (int i = 0; i < n; ++i) {
    int number = g->inv_arr[static_cast<std::size_t>(i)];
    if (!g->flag_in_range(number, "object number")) continue;
    if (!make_box(number, static_cast<float>(n - 1 - i) * -kPitch)) return;
  }
}

void box_add::add_btn1() {
  Global* g = shared().global;
  Node* strip = g ? g->Boxes.get() : nullptr;
  if (!strip) return;
  float y = strip->position().y;
  world().log().info(std::to_string(y));
  if (y >= 1.0f) {
    world().log().info("come111");
    Vec3 p = strip->position();
    world().tweens().move(*strip, {p.x, shared().init_box_pos, p.z}, 0.7f);
  } else {
    world().log().info("come222");
  }
  add_btn();
}

void box_add::add_btn() {
  Global* g = shared().global;
  Node* strip = g ? g->Boxes.get() : nullptr;
  if (!strip) return;
  const std::size_t count = strip->child_count();
  for (std::size_t i = 0; i < count; ++i) {
    Node* b = strip->child(count - 1 - i);  // the newest first
    world().tweens().local_move_y(*b, static_cast<float>(i + 1) * -kPitch, 0.3f);
  }
  if (Node* arrival = g->canvas_need("Box")) {
    arrival->set_active(true);
    arrival->set_local_scale({1, 1, 1});
    float s = strip->child(1) ? strip->child(1)->local_scale().x : 1.0f;
    world().tweens().scale(*arrival, {100 * s, 100, 0}, 0.6f);
  }
  invoke(&box_add::add_fun, 0.7f);
}

void box_add::add_fun() {
  Global* g = shared().global;
  if (!g) return;
  if (Node* arrival = g->canvas_need("Box")) arrival->set_active(false);
  if (g->inv_arr.empty()) return;
  int number = g->inv_arr.back();
  if (!g->flag_in_range(number, "object number")) return;
  make_box(number, 0);
  if (Node* flight = g->tween_mc.get()) {
    if (Node* c = flight->child(std::to_string(g->tween_val))) c->set_active(false);
    if (Node* e = flight->child("effect")) e->set_active(false);
  }
  invoke(&box_add::clk_enab_fun, 0.3f);
}

void box_add::clk_enab_fun() {
  Global* g = shared().global;
  if (!g) return;
  g->tween_val = 0;
  g->mouse_enabled = true;
}

void box_add::i_remove(Node& remove_box) {
  Node* strip = remove_box.parent();
  if (!strip) return;
  std::size_t s = remove_box.sibling_index();
  world().destroy(remove_box);
  for (std::size_t k = s; k-- > 0;) {
    Node* b = strip->child(k);
    world().tweens().local_move_y(*b, b->local_position().y + kPitch, 0.3f);
  }
}

}  // namespace lodge
