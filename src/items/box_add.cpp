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

std::vector<Node*> box_add::staying_boxes(Node& strip) {
  std::vector<Node*> out;
  for (std::size_t i = 0; i < strip.child_count(); ++i)
    if (!strip.child(i)->marked_for_destroy()) out.push_back(strip.child(i));
  return out;
}

box_add::Shared& box_add::shared() const {
  Shared& s = world().shared<Shared>();
  // An arrival may come before the strip's own start has run; the controller is the same.
  if (!s.global) s.global = Global::of(*this);
  return s;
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
    // A number the template has no picture for still gets its (empty) box, so that box i
    // keeps belonging to entry i.
    int number = g->inv_arr[static_cast<std::size_t>(i)];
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

void box_add::slide_to(Node& box, std::size_t k) {
  // A box still in an earlier slide is sent to its place, not one pitch on from where it
  // happens to be, and the earlier slide must not pull it back.
  world().tweens().kill_target(box);
  world().tweens().local_move_y(box, static_cast<float>(k) * -kPitch, 0.3f);
}

void box_add::add_btn() {
  Global* g = shared().global;
  Node* strip = g ? g->Boxes.get() : nullptr;
  if (!strip) return;
  // Boxes removed in this frame are still children until its end; they hold no place.
  std::size_t place = 1;
  for (std::size_t i = strip->child_count(); i-- > 0;) {
    Node* b = strip->child(i);
    if (!b->marked_for_destroy()) slide_to(*b, place++);
  }
  shared().arriving = true;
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
  shared().arriving = false;
  if (Node* arrival = g->canvas_need("Box")) arrival->set_active(false);
  // Whatever goes wrong here, the input gate must open again.
  if (!g->inv_arr.empty() && g->flag_in_range(g->inv_arr.back(), "object number"))
    make_box(g->inv_arr.back(), 0);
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
  // The older boxes each move up one place. Their places are counted from the boxes that stay
  // (a box removed earlier in this frame is still a child) and from an arrival on its way.
  std::size_t staying = shared().arriving ? 1 : 0;
  for (std::size_t k = 0; k < strip->child_count(); ++k)
    if (!strip->child(k)->marked_for_destroy()) ++staying;
  std::size_t place = staying;
  for (std::size_t k = 0; k < s; ++k) {
    Node* b = strip->child(k);
    if (!b->marked_for_destroy()) slide_to(*b, --place);
  }
}

}  // namespace lodge
