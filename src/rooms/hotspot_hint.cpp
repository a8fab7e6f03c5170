#include "rooms/hotspot_hint.hpp"

#include <algorithm>

#include "engine/plain_frame.hpp"
#include "engine/world.hpp"
#include "game/content.hpp"
#include "game/global.hpp"
#include "items/hit_script.hpp"
#include "items/object_collect.hpp"
#include "rooms/door_script.hpp"
#include "rooms/zoom_touch.hpp"

namespace lodge::rooms {

namespace {

constexpr int kOrder = 1000;  // above every picture of a scene
constexpr float kLinePixels = 3;
constexpr float kMarginPixels = 4;
const Color kColor{1.0f, 0.82f, 0.3f, 0.95f};

// The room or view on screen: an inner view over everything, else the open zoom view, else
// the room.
Node* on_screen(Global& g) {
  Node* zc = g.zoom_container.get();
  if (g.inner_open) return zc ? zc->child("inner" + std::to_string(g.current_inner_num)) : nullptr;
  if (g.zoom) return zc ? zc->child("zoom" + std::to_string(g.current_zoom)) : nullptr;
  return g.canvas_find("Bg" + std::to_string(g.current_bg));
}

// Whether what a zoom view holds is all used: every object in it taken, every door opened,
// every target filled. Read from the progress flags, so a view never opened yet (whose
// behaviours have not started) is judged as well, and objects that only show later count too.
// A view holding none of these is there to be looked at, and stays worth a look; so does one
// whose hotspot shows a clue (its `seen_true`), which a player may come back to read.
bool view_used_up(Global& g, int zoom_num) {
  Node* zc = g.zoom_container.get();
  Node* view = zc ? zc->child("zoom" + std::to_string(zoom_num)) : nullptr;
  if (!view) return false;
  bool any = false, open = false;
  view->visit([&](Node& n) {
    int k = 0;
    if (n.get<Object_Collect>() && content::number_after(n.name(), 3, k)) {
      any = true;
      open = open || !content::flag_at(g.obj_arr, k);
    }
    if (const auto* d = n.get<Door_script>()) {
      int v = d->door_val;
      if (v != 0 || content::number_after(n.name(), 4, v)) {
        any = true;
        open = open || !content::flag_at(g.door_arr, v);
      }
    }
    if (const auto* h = n.get<HitScript>())
      for (int e : h->hit_arr) {
        any = true;
        open = open || !content::flag_at(g.hit_arr, e);
      }
  });
  return any && !open;
}

bool holds(const Global& g, int object) {
  return object != 0 && std::find(g.inv_arr.begin(), g.inv_arr.end(), object) != g.inv_arr.end();
}

// Whether a drop target on screen would take an object the player holds now. A target whose
// object is still to be found is left dark: the outline points where the strip's things go, and
// gives away nothing not yet in hand.
bool wants_held_object(Global& g, const Node& n) {
  if (const auto* h = n.get<HitScript>()) {
    if (n.name().find("key_hit") != std::string::npos) return holds(g, 6);
    if (n.name().find("board") == std::string::npos || h->hit_arr.empty()) return false;
    const int k = h->hit_arr.front();
    return holds(g, k) && !content::flag_at(g.hit_arr, k);
  }
  // A numbered slot under a multi-slot board's "panel"; a filled one has lost its collider.
  const Node* panel = n.parent();
  const Node* board = panel && panel->name() == "panel" ? panel->parent() : nullptr;
  const auto* h = board ? board->get<HitScript>() : nullptr;
  int slot = 0;
  if (!h || h->hit_arr.empty() || board->name().find("board") == std::string::npos ||
      !content::number_after(n.name(), 0, slot))
    return false;
  if (h->Hit_Type == 2) return holds(g, slot) && !content::flag_at(g.hit_arr, slot);
  for (int k = h->hit_arr.front(); k <= h->hit_arr.back(); ++k)
    if (holds(g, k)) return true;
  return false;
}

}  // namespace

bool HotspotHint::usable(Global& g, const Node& n) {
  if (!n.active_in_hierarchy() || !n.collider() || !n.collider()->enabled()) return false;
  if (const auto* z = n.get<Zoom_Touch>()) {
    // A hotspot whose closing conditions hold would switch off at its next tap.
    return !content::flag_at(g.code_arr, z->zoom_num) &&
           (z->zoom_end_conditions.empty() || z->zoom_end_conditions == "0" ||
            !g.conditions_hold(z->zoom_end_conditions, false)) &&
           (!z->seen_true.empty() || !view_used_up(g, z->zoom_num));
  }
  if (const auto* d = n.get<Door_script>())
    return !content::flag_at(g.door_arr, d->door_val) && (!d->zooming || g.zoom);
  if (n.get<Object_Collect>()) {
    int k = 0;
    return content::number_after(n.name(), 3, k) && !content::flag_at(g.obj_arr, k);
  }
  return wants_held_object(g, n);
}

void HotspotHint::show(Global& g) {
  if (g.menu_open) return;
  World& w = g.world();
  Node* holder = holder_.get();
  if (!holder) {
    holder = &w.create_node(kHolder, &g.node().root());
    holder_ = holder;
  }
  fade_.kill();
  for (std::size_t i = 0; i < holder->child_count(); ++i) w.destroy(*holder->child(i));
  holder->set_active(true);
  Node* view = on_screen(g);
  shown_on_ = view;
  if (view)
    view->visit([&](Node& n) {
      if (usable(g, n)) outline(g, *holder, n);
    });
  Tweens& tw = w.tweens();
  fade_ = tw.sequence();
  fade_.append_interval(kShowSeconds);
  NodeRef h = holder;
  fade_.append_callback([h, &w] {
    if (Node* n = h.get())
      for (std::size_t i = 0; i < n->child_count(); ++i)
        for (std::size_t k = 0; k < n->child(i)->child_count(); ++k)
          w.tweens().fade(*n->child(i)->child(k), 0, kFadeSeconds);
  });
  fade_.append_interval(kFadeSeconds);
  fade_.append_callback([h] {
    if (Node* n = h.get()) n->set_active(false);
  });
}

void HotspotHint::follow(Global& g) {
  Node* holder = holder_.get();
  if (holder && holder->active_self() && on_screen(g) != shown_on_.get()) hide();
}

void HotspotHint::hide() {
  fade_.kill();
  if (Node* holder = holder_.get()) holder->set_active(false);
}

void HotspotHint::outline(Global& g, Node& holder, const Node& target) {
  World& w = g.world();
  const float px = w.camera().units_per_pixel();
  const float t = kLinePixels * px, m = kMarginPixels * px;
  Rect r = target.collider()->world_rect();
  r.min_x -= m, r.min_y -= m, r.max_x += m, r.max_y += m;
  // The holder's units, from the world's: the outline is drawn where the collider is.
  const Vec3 unit = holder.lossy_scale(), at = holder.position();
  const float ux = std::max(unit.x, 1e-6f), uy = std::max(unit.y, 1e-6f);
  const Vec2 centre{((r.min_x + r.max_x) / 2 - at.x) / ux, ((r.min_y + r.max_y) / 2 - at.y) / uy};
  plain_frame(w, holder, target.name(), centre,
              {(r.max_x - r.min_x) / ux, (r.max_y - r.min_y) / uy}, {t / ux, t / uy}, kColor,
              kOrder);
}

}  // namespace lodge::rooms

namespace lodge {

void Global::show_hint() {
  if (hotspot_hint) hint_.show(*this);
}

void Global::follow_hint() {
  hint_.follow(*this);
}

}  // namespace lodge
