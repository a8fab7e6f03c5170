#include "game/save_notice.hpp"

#include "engine/behaviour.hpp"
#include "engine/components.hpp"
#include "engine/node.hpp"
#include "engine/world.hpp"

namespace lodge {

namespace {

// Above everything a scene draws, the completion screens and the menu included.
constexpr int kOrder = 30000;
// Narrow enough to leave the top corners, where scenes keep a close button and a badge, free.
constexpr float kWidth = 7.0f, kHeight = 0.84f;

}  // namespace

Node* SaveNotice::build(Behaviour& owner) {
  World& world = owner.world();
  if (Node* old = world.root().child("save_notice")) return old;
  if (!backdrop_) {
    backdrop_ = std::make_unique<Picture>();
    backdrop_->name = "save_notice";
    backdrop_->width = 100;
    backdrop_->height = 100;
    backdrop_->pixels_per_unit = 100;  // one unit square, scaled to the panel
  }
  Node& notice = world.create_node("save_notice", &world.root());
  Node& panel = world.create_node("panel", &notice);
  Sprite& s = panel.add_sprite();
  s.picture = backdrop_.get();
  s.color = {0.16f, 0.07f, 0.05f, 0.92f};  // dark red-brown: a warning, not a part of the room
  s.sorting_order = kOrder;
  panel.set_local_scale({kWidth, kHeight, 1});
  Node& text = world.create_node("text", &notice);
  TextField& t = text.add_text();
  t.size = 0.27f;  // 27 pixels a line at 720: readable on a phone held sideways
  t.color = {1.0f, 0.93f, 0.82f, 1};
  t.sorting_order = kOrder + 1;
  t.width = kWidth - 0.4f;
  return &notice;
}

void SaveNotice::show(Behaviour& owner, const std::string& text) {
  Node* notice = build(owner);
  const Camera& cam = owner.world().camera();
  // In world units whatever the root's scale, at the top of the view, between the corners
  // where scenes keep their buttons.
  const Vec3 root_scale = owner.world().root().lossy_scale();
  notice->set_local_scale(
      {root_scale.x != 0 ? 1 / root_scale.x : 1, root_scale.y != 0 ? 1 / root_scale.y : 1, 1});
  notice->set_position({cam.position.x, cam.position.y + cam.size - kHeight / 2 - 0.12f, 0});
  if (Node* t = notice->child("text"); t && t->text()) t->text()->text = text;
  notice->set_active(true);
  const std::uint64_t mine = ++shown_;
  owner.invoke_fn(
      [this, mine, &owner] {
        if (mine != shown_) return;  // a later failure keeps it up longer
        if (Node* n = owner.world().root().child("save_notice")) n->set_active(false);
      },
      kSeconds);
}

}  // namespace lodge
