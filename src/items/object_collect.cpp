#include "items/object_collect.hpp"

#include "engine/world.hpp"
#include "game/global.hpp"
#include "items/box_add.hpp"
#include "items/item_support.hpp"

namespace lodge {

const FieldOps& FieldTraits<Object_Collect::effectz>::ops() {
  return items::EnumSetting<Object_Collect::effectz, 5>::ops(Object_Collect::kEffectNames);
}

void Object_Collect::describe(Fields& f) {
  f.add("target", target).add("iobj_remove", iobj_remove);
  f.add("iobj_conditions", iobj_conditions).add("appear_effect", appear_effect);
  f.operation("obj_showing_fun1", &Object_Collect::obj_showing_fun1);
}

void Object_Collect::start() {
  const std::string& name = node().name();
  world().log().info("obj_start..." + (name.size() > 3 ? name.substr(3) : std::string()));
  Global* g = Global::need(*this);
  world().shared<Shared>().global = g;
  if (!g) return;
  int n = 0;
  if (!content::name_number(node(), 3, n)) return;
  // 0 is the empty box and, in the flight lock, "nothing in flight": no collectible has it.
  if (n < 1 || !content::in_flag_range(n)) {
    world().log().error(node().path() + ": object number " + std::to_string(n) +
                        " is outside 1 to " + std::to_string(content::kFlags - 1));
    return;
  }
  if (!content::flag_index_ok(node(), g->obj_arr, n, "object number") ||
      !content::flag_index_ok(node(), g->obj_eff_arr1, n, "object number"))
    return;
  number_ = n;
  if (content::flag_at(g->obj_arr, n)) {
    world().destroy(node());
    return;
  }
  if (appear_effect != effectz::Thunder1 || content::flag_at(g->obj_eff_arr1, n)) return;

  const Vec3 at = node().position();
  node().set_active(false);
  Node* effect = g->obj_coll_eff.get();
  Node* canvas = g->Canvas.get();
  if (effect && canvas) {
    Node& copy = world().instantiate(*effect, canvas);
    copy.set_position(at);
    copy.set_active(true);
    if (ParticleEffect* p = copy.particles(); p && !p->is_playing()) p->play();
  } else {
    // The object still appears; only the flash around it is missing.
    world().log().error(node().path() + ": no Global.obj_coll_eff" +
                        (canvas ? "" : " or Global.Canvas") + " for the appear effect");
  }
  world().log().info("obj_enab");
  content::set_flag(g->obj_eff_arr1, n);
  g->SaveGame();
  invoke(&Object_Collect::obj_showing_fun1, 2.6f);
}

void Object_Collect::obj_showing_fun1() {
  Node& n = node();
  n.set_active(true);
  const float y0 = n.local_position().y;
  const Vec3 s0 = n.local_scale();
  n.set_local_scale({0, 0, 0});
  Tweens& tw = world().tweens();
  const Vec3 small{0.3f * s0.x, 0.3f * s0.y, s0.z};
  tw.sequence()
      .append(tw.scale(n, small, 0))
      .append(tw.scale(n, small, 0))
      .append(tw.scale(n, s0, 0.7f));
  tw.sequence().append(tw.fade(n, 0.4f, 0)).append(tw.fade(n, 1.0f, 0.4f));
  tw.sequence().append(tw.local_move_y(n, y0 + 0.5f, 0)).append(tw.local_move_y(n, y0, 0.4f));
}

void Object_Collect::on_pointer_down() {
  Global* g = world().shared<Shared>().global;
  if (!g) return;
  const bool named_obj = node().name().find("obj") != std::string::npos;
  if (g->menu_open || !named_obj) return;
  if (g->tween_val != 0 || !g->mouse_enabled) return;
  const int n = number_;
  if (n == 0) return;  // the name was reported at start
  // Checked before anything changes: once the gate closes only the strip's arrival opens it.
  Node* flight = g->tween_mc.get();
  lodge::box_add* boxes = g->box_add.get();
  Node* flight_child = flight ? flight->child(std::to_string(n)) : nullptr;
  if (!flight || !boxes || !g->Boxes || !flight_child) {
    world().log().error(node().path() + ": cannot be collected: " +
                        (!flight     ? std::string("no Global.tween_mc")
                         : !boxes    ? std::string("no Global.box_add")
                         : !g->Boxes ? std::string("no Global.Boxes")
                                     : "the flight node " + flight->path() + " has no child \"" +
                                           std::to_string(n) + "\""));
    return;
  }

  g->mouse_enabled = false;
  g->tween_val = n;
  g->obj_col_eff_fun(node());
  content::set_flag(g->obj_arr, n);
  if (iobj_remove != 0) g->iobj_remove_conditions(iobj_conditions, iobj_remove);
  world().destroy(node());

  target = world().pointer_world();
  flight->set_position(target);
  if (Node* e = flight->child("effect")) e->set_active(true);
  world().log().info(std::string("objjj...") + items::bool_text(named_obj) + std::to_string(n) +
                     items::bool_text(g->mouse_enabled));
  flight_child->set_active(true);
  world().tweens().local_move(*flight, g->ibox_pos, 0.7f);
  world().log().info("obj_click" + std::to_string(n));
  g->inv_arr.push_back(n);
  g->Play_Sound("objtake_snd");
  g->SaveGame();
  boxes->add_btn1();
}

}  // namespace lodge
