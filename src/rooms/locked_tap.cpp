#include "rooms/locked_tap.hpp"

#include "engine/world.hpp"
#include "game/global.hpp"

namespace lodge {

namespace {

// The rattle: the same short shake as an object a target turns away, across the door.
constexpr float kShakeReach = 0.06f;
constexpr float kShakeSeconds = 0.35f;
constexpr int kShakeVibrato = 24;

// A lock drawn inside a close-up answers there, where the player meets it; one in the room
// under an open view takes no tap, as the room's other handlers take none.
bool reachable(Global& g, const Node& n) {
  if (!g.zoom) return true;
  Node* zc = g.zoom_container.get();
  const Node* view = zc ? zc->child("zoom" + std::to_string(g.current_zoom)) : nullptr;
  return view && n.is_descendant_of(*view);
}

}  // namespace

void Locked_Tap::describe(Fields& f) {
  f.add("caption", caption);
}

bool Locked_Tap::locked() const {
  const Node* open = node().child("object");
  return open && !open->active_self();
}

bool Locked_Tap::answers_tap(Global& g) const {
  // The room's other handlers take no pointer under the menu or a drag either.
  return !g.menu_open && g.mouse_enabled && !g.inner_open && reachable(g, node());
}

void Locked_Tap::on_pointer_up() {
  Global* g = Global::of(*this);
  if (!g || !answers_tap(*g) || !locked()) return;
  g->Play_Sound("wrong_clk_snd");
  rattle();
  show_caption(*g);
}

void Locked_Tap::refuse_drop() {
  Global* g = Global::of(*this);
  if (!g || !locked()) return;
  rattle();
  show_caption(*g);
}

void Locked_Tap::rattle() {
  if (Node* panel = node().child("panel")) {
    shake_.kill(true);
    shake_ = world().tweens().shake_position(*panel, kShakeSeconds, {kShakeReach, 0, 0},
                                             kShakeVibrato, 0);
  }
}

void Locked_Tap::show_caption(Global& g) {
  Node* tip = g.canvas_find(kCaption);
  if (!tip || caption.empty()) return;
  if (Node* words = tip->child("text"); words && words->text()) words->text()->text = caption;
  tip->set_active(true);
  const int shown = ++shown_;
  invoke_fn(
      [this, shown] {
        if (shown_ == shown) hide_caption();
      },
      kCaptionSeconds);
}

void Locked_Tap::hide_caption() const {
  const Global* g = Global::of(*this);
  if (Node* tip = g ? g->canvas_find(kCaption) : nullptr) tip->set_active(false);
}

void Look_Tap::on_pointer_up() {
  if (Global* g = Global::of(*this); g && answers_tap(*g)) {
    g->Play_Sound("clk_snd");
    show_caption(*g);
  }
}

void Locked_Tap::on_disable() {
  shake_.kill(true);
  ++shown_;
  hide_caption();
}

}  // namespace lodge
