#include "render/draw_list.hpp"

#include <algorithm>
#include <cmath>

#include "engine/world.hpp"

namespace lodge {

PixelRect intersect(const PixelRect& a, const PixelRect& b) {
  int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
  if (x1 <= x0 || y1 <= y0) return {};
  return {x0, y0, x1 - x0, y1 - y0};
}

Letterbox Letterbox::fit(int ref_w, int ref_h, int out_w, int out_h) {
  Letterbox b;
  b.ref_w = std::max(ref_w, 1);
  b.ref_h = std::max(ref_h, 1);
  auto f = [](int v) { return static_cast<float>(v); };
  b.scale = std::min(f(out_w) / f(b.ref_w), f(out_h) / f(b.ref_h));
  if (!(b.scale > 0)) b.scale = 1;
  b.x = (f(out_w) - f(b.ref_w) * b.scale) * 0.5f;
  b.y = (f(out_h) - f(b.ref_h) * b.scale) * 0.5f;
  return b;
}

PixelRect Letterbox::view() const {
  int x0 = static_cast<int>(std::lround(x)), y0 = static_cast<int>(std::lround(y));
  int x1 = static_cast<int>(std::lround(x + static_cast<float>(ref_w) * scale));
  int y1 = static_cast<int>(std::lround(y + static_cast<float>(ref_h) * scale));
  return {x0, y0, x1 - x0, y1 - y0};
}

View View::of(const World& world, int out_w, int out_h) {
  View v;
  v.box = Letterbox::fit(world.camera().width, world.camera().height, out_w, out_h);
  v.units_per_pixel = world.camera().units_per_pixel();
  v.camera = world.camera().position;
  v.rect = v.box.view();
  return v;
}

Quad picture_quad(const Picture& picture) {
  Vec2 size = picture.world_size();
  Vec2 lo{-picture.pivot.x * size.x, -picture.pivot.y * size.y};
  return {lo, {lo.x + size.x, lo.y + size.y}};
}

void DrawList::build(World& world, const View& view) {
  items_.clear();
  masks_.clear();
  std::uint32_t seq = 0;
  collect(world.root(), seq, view);
  std::sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) {
    if (a.order != b.order) return a.order < b.order;
    if (a.z != b.z) return a.z > b.z;
    return a.seq < b.seq;
  });
}

void DrawList::collect(Node& node, std::uint32_t& seq, const View& view) {
  if (!node.active_in_hierarchy()) return;
  const Affine& m = node.world_matrix();
  if (Sprite* s = node.sprite(); s && s->enabled && s->picture && s->color.a > 0)
    items_.push_back({s->sorting_order, m.tz, seq++, Item::sprite, &node});
  if (TextField* t = node.text(); t && t->enabled && !t->text.empty() && t->color.a > 0)
    items_.push_back({t->sorting_order, m.tz, seq++, Item::text, &node});
  if (ParticleEffect* p = node.particles(); p && !p->particles().empty())
    items_.push_back({p->sorting_order, m.tz, seq++, Item::particles, &node});
  if (SpriteMask* mk = node.mask(); mk && mk->enabled)
    masks_.push_back({mk->back_order, mk->front_order, mask_rect(node, view)});
  for (std::size_t i = 0; i < node.child_count(); ++i) collect(*node.child(i), seq, view);
}

PixelRect DrawList::mask_rect(Node& node, const View& view) const {
  const SpriteMask& mk = *node.mask();
  if (!mk.picture) return {};
  Quad q = picture_quad(*mk.picture);
  const Affine& m = node.world_matrix();
  float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
  for (Vec2 corner : {q.lo, Vec2{q.hi.x, q.lo.y}, Vec2{q.lo.x, q.hi.y}, q.hi}) {
    Vec2 p = view.map(m.apply(Vec3(corner.x, corner.y)).xy());
    x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
  }
  PixelRect r{static_cast<int>(std::lround(x0)), static_cast<int>(std::lround(y0)), 0, 0};
  r.w = static_cast<int>(std::lround(x1)) - r.x;
  r.h = static_cast<int>(std::lround(y1)) - r.y;
  return intersect(r, view.rect);
}

PixelRect DrawList::clip(const Item& item, const View& view, bool* masked) const {
  if (masked) *masked = false;
  // A sprite in a mask's range shows only inside the first such mask; the mask's picture is
  // taken as its on-screen box.
  if (item.kind == Item::sprite)
    for (const Mask& mk : masks_)
      if (item.order > mk.back && item.order <= mk.front) {
        if (masked) *masked = true;
        return intersect(mk.clip, view.rect);
      }
  return view.rect;
}

bool DrawList::covers(std::size_t index, const View& view,
                      const std::function<bool(const Picture&)>& opaque) const {
  const Item& it = items_[index];
  if (it.kind != Item::sprite) return false;
  for (const Mask& mk : masks_)
    if (it.order > mk.back && it.order <= mk.front) return false;
  const Sprite& s = *it.node->sprite();
  // Drawn at full strength only when its alpha rounds to the last of 256 steps.
  if (std::clamp(s.color.a, 0.0f, 1.0f) * 255.0f < 254.5f) return false;
  const Affine& m = it.node->world_matrix();
  if (m.b != 0 || m.c != 0) return false;
  if (!opaque(*s.picture)) return false;
  Quad q = picture_quad(*s.picture);
  Vec2 a = view.map(m.apply(Vec3(q.lo.x, q.lo.y)).xy());
  Vec2 b = view.map(m.apply(Vec3(q.hi.x, q.hi.y)).xy());
  // Whole pixels, as a renderer snaps an unturned copy.
  float x0 = std::round(std::min(a.x, b.x)), x1 = std::round(std::max(a.x, b.x));
  float y0 = std::round(std::min(a.y, b.y)), y1 = std::round(std::max(a.y, b.y));
  auto f = [](int v) { return static_cast<float>(v); };
  return x0 <= f(view.rect.x) && y0 <= f(view.rect.y) && x1 >= f(view.rect.x + view.rect.w) &&
         y1 >= f(view.rect.y + view.rect.h);
}

std::size_t DrawList::first_shown(const View& view,
                                  const std::function<bool(const Picture&)>& opaque) const {
  for (std::size_t i = items_.size(); i-- > 0;)
    if (covers(i, view, opaque)) return i;
  return 0;
}

}  // namespace lodge
