#include "items/hit_script.hpp"

#include "engine/world.hpp"
#include "game/global.hpp"
#include "items/item_support.hpp"

namespace lodge {

namespace {
// The one tag the dragged pictures look for on what they pass over.
constexpr const char* kDropTag = "Finish";
constexpr float kSlotColliderSize = 0.05f;
}  // namespace

const FieldOps& FieldTraits<HitScript::MyEnum>::ops() {
  return items::EnumSetting<HitScript::MyEnum, 5>::ops(HitScript::kMoveNames);
}

void HitScript::describe(Fields& f) {
  f.add("hit_arr", hit_arr).add("hide_arr", hide_arr).add("show_arr", show_arr);
  f.add("Panel_Active", Panel_Active).add("Hit_Type", Hit_Type);
  f.add("Animation_Time", Animation_Time).add("Saw_Another_Hint", Saw_Another_Hint);
  f.add("char_scale", char_scale).add("Board_val", Board_val);
  f.add("Hit_move_type", Hit_move_type);
  f.operation("hide_show", &HitScript::hide_show);
  f.operation("call_fun", &HitScript::call_fun);
  f.operation("panel_remove_fun", &HitScript::panel_remove_fun);
}

Node* HitScript::slot(int n) const {
  return node().find("panel/" + std::to_string(n));
}

void HitScript::show_child(const char* name, bool on) {
  if (Node* c = node().child(name)) c->set_active(on);
}

void HitScript::start() {
  if (Board_val == 0 && !content::name_number(node(), 5, Board_val)) return;
  Global* g = Global::need(*this);
  if (!g) return;
  for (int n : hit_arr)
    if (!content::flag_index_ok(node(), g->hit_arr, n, "hit number")) return;

  if (hit_arr.size() == 1) {
    const int n = hit_arr[0];
    if (Node* pic = slot(n)) items::set_sprite_shown(*pic, false);
    if (content::flag_at(g->hit_arr, n)) {
      finished_state();
      return;
    }
    show_child("panel", true);
    show_child("object", false);
    look_pending_ = !takes_drops();
    // The board itself is the drop zone. Without a collider of its own it takes its picture's.
    BoxCollider& c = node().add_collider();
    c.trigger = true;
    node().set_tag(kDropTag);
    return;
  }

  // Every slot is checked first, so a board with a missing one is left as the scene made it.
  for (int n : hit_arr) {
    if (!slot(n)) {
      world().log().error(node().path() + ": no slot \"panel/" + std::to_string(n) + "\"");
      return;
    }
  }
  std::size_t filled = 0;
  for (int n : hit_arr) {
    Node& s = *slot(n);
    if (content::flag_at(g->hit_arr, n)) {
      items::set_sprite_shown(s, true);
      if (BoxCollider* c = s.collider()) c->set_enabled(false);
      ++filled;
    } else {
      items::set_sprite_shown(s, false);
      // A room's look takes no drops, and a slot of its in front of the room's own hotspot
      // would take a finger's tap there for nothing.
      if (!s.collider() && takes_drops()) {
        BoxCollider& c = s.add_collider();
        c.size = {kSlotColliderSize, kSlotColliderSize};
        c.offset = {};
        c.trigger = true;
      }
      s.set_tag(kDropTag);
    }
  }
  if (filled < hit_arr.size()) {
    show_child("panel", true);
    show_child("object", false);
    look_pending_ = !takes_drops();
    return;
  }
  finished_state();
}

bool HitScript::takes_drops() const {
  const std::string& name = node().name();
  return name.find("board") != std::string::npos || name.find("key_hit") != std::string::npos;
}

bool HitScript::flags_all_set(const Global& g) const {
  for (int n : hit_arr)
    if (!content::flag_at(g.hit_arr, n)) return false;
  return true;
}

void HitScript::on_enable() {
  // A room's look of a lock in a view (or of any target elsewhere) never takes a drop, so its
  // own start-up is the only step that ever moved it. It catches up with the flags whenever
  // it shows again: the room shows what the view's lock did as soon as the view closes.
  if (!look_pending_) return;
  Global* g = Global::of(*this);
  if (!g || !flags_all_set(*g)) return;
  look_pending_ = false;
  finished_state();
}

void HitScript::finished_state() {
  show_child("panel", false);
  show_child("object", true);
  if (BoxCollider* c = node().collider()) c->set_enabled(false);
  hide_show();
}

void HitScript::hide_show() {
  for (NodeRef& n : hide_arr)
    if (n) n->set_active(false);
  for (NodeRef& n : show_arr)
    if (n) n->set_active(true);
  if (Panel_Active) show_child("panel", true);
}

void HitScript::hide_show_fun(float anim_time) {
  invoke(&HitScript::hide_show, anim_time);
}

void HitScript::object_mc_visible_fun(float time_cnt) {
  invoke(&HitScript::call_fun, time_cnt);
}

void HitScript::call_fun() {
  show_child("object", true);
}

void HitScript::panel_remove_fun() {
  if (Node* p = node().child("panel")) world().destroy(*p);
}

void HitScript::panel_remove_after(float seconds) {
  invoke(&HitScript::panel_remove_fun, seconds);
}

void HitScript::hit_obj_anim(Node& hit_obj, MyEnum move_type) {
  const Vec3 p0 = hit_obj.local_position();
  const Vec3 s0 = hit_obj.local_scale();
  const auto type = static_cast<std::size_t>(move_type);
  world().log().info(std::string("hittt....type...") +
                     (type < kMoveNames.size() ? kMoveNames[type] : "None"));
  // The picture's bounds in the world; a slot without a picture slides no distance.
  Vec2 size;
  if (Sprite* s = hit_obj.sprite(); s && s->picture) {
    Vec3 ls = hit_obj.lossy_scale();
    Vec2 w = s->picture->world_size();
    size = {std::fabs(w.x * ls.x), std::fabs(w.y * ls.y)};
  }
  Shared& sh = world().shared<Shared>();
  Vec3 from = p0;
  switch (move_type) {
    case MyEnum::None:
      return;
    case MyEnum::Top:
      sh.hit_move_disY = p0.y + size.y;
      from.y = sh.hit_move_disY;
      break;
    case MyEnum::Bottom:
      sh.hit_move_disY = p0.y - size.y;
      from.y = sh.hit_move_disY;
      break;
    case MyEnum::Left:
      sh.hit_move_disX = p0.x - size.x;
      from.x = sh.hit_move_disX;
      break;
    case MyEnum::Right:
      sh.hit_move_disX = p0.x + size.x;
      from.x = sh.hit_move_disX;
      break;
  }
  Tweens& tw = world().tweens();
  scale_Sequence = tw.sequence();
  scale_Sequence.append(tw.local_move(hit_obj, from, 0))
      .append(tw.local_move(hit_obj, p0, 0.3f))
      .append(tw.scale(hit_obj, {1.15f * s0.x, 1.15f * s0.y, s0.z}, 0.1f))
      .append(tw.scale(hit_obj, s0, 0.1f));
}

}  // namespace lodge
