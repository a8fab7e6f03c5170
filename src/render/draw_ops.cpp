#include "render/draw_ops.hpp"

#include <algorithm>
#include <cmath>

#include "engine/world.hpp"

namespace lodge {

OutputQuad output_quad(const ToOutput& to_output, const Quad& q) {
  return {to_output({q.lo.x, q.hi.y}), to_output(q.hi), to_output(q.lo),
          to_output({q.hi.x, q.lo.y})};
}

Quad TextRun::box(Vec2 extent) const {
  const float w = extent.x, h = extent.y;
  const float left = align == TextField::Align::left    ? 0
                     : align == TextField::Align::right ? -w
                                                        : -w * 0.5f;
  return {{left, -h * 0.5f}, {left + w, h * 0.5f}};
}

float shown_line_pixels(const TextField& text, const Affine& world, const View& view) {
  // The size the text shows at on the output, so it is laid out sharp rather than stretched.
  const float pixels =
      text.size * std::hypot(world.c, world.d) / view.units_per_pixel * view.box.scale;
  if (!(pixels >= 1) || pixels > 4000 || !(text.size > 0)) return 0;
  return pixels;
}

std::optional<TextRun> text_run(Node& node, const View& view) {
  const TextField* t = node.text();
  if (!t) return std::nullopt;
  const Affine& m = node.world_matrix();
  const float pixels = shown_line_pixels(*t, m, view);
  if (pixels == 0) return std::nullopt;
  TextRun run;
  run.field = t;
  run.text = t->text;
  run.font = t->font;
  run.line_pixels = pixels;
  run.size = t->size;
  run.width = t->width;
  run.align = t->align;
  run.color = t->color;
  run.to_output = {m, &view};
  run.clip = view.rect;
  return run;
}

Color particle_tint(const ParticleEffect& effect, const ParticleEffect::Particle& p) {
  Color c = effect.color;
  if (p.lifetime > 0) c.a *= std::clamp(1 - p.age / p.lifetime, 0.0f, 1.0f);
  return c;
}

std::optional<CursorOp> cursor_op(const World& world, const View& view) {
  const Picture* pic = world.cursor_picture();
  if (!pic) return std::nullopt;
  const Vec2 at = view.box.to_output(world.pointer_screen());
  const Vec2 hot = world.cursor_hotspot();
  const float s = view.box.scale;
  return CursorOp{pic, {at.x - hot.x * s, at.y - hot.y * s}, s, view.rect};
}

void FrameDrawer::prepare(World& world, int out_w, int out_h) {
  view_ = View::of(world, out_w, out_h);
  list_.build(world, view_);
}

void FrameDrawer::resolve(World& world, int out_w, int out_h,
                          const std::function<bool(const Picture&)>& opaque) {
  prepare(world, out_w, out_h);
  ops_.clear();
  counts_ = {};
  const auto& items = list_.items();
  const std::size_t first = list_.first_shown(view_, opaque);
  const bool hidden = !items.empty() && (first > 0 || list_.covers(0, view_, opaque));
  const PixelRect& r = view_.rect;
  // Letterbox bars are never drawn over, so an output wider or taller than the view is
  // cleared whatever covers the view.
  covered_ = hidden && r.x <= 0 && r.y <= 0 && r.w >= out_w && r.h >= out_h;

  for (std::size_t i = first; i < items.size(); ++i) {
    const DrawList::Item& it = items[i];
    bool masked = false;
    const PixelRect clip = list_.clip(it, view_, &masked);
    if (masked) ++counts_.masked;
    if (clip.empty()) continue;
    Node& n = *it.node;
    switch (it.kind) {
      case DrawList::Item::sprite: {
        const Sprite& s = *n.sprite();
        ops_.push_back(PictureOp{s.picture,
                                 picture_quad(*s.picture),
                                 {n.world_matrix(), &view_},
                                 s.color,
                                 clip,
                                 PictureOp::Source::sprite});
        ++counts_.sprites;
        break;
      }
      case DrawList::Item::text:
        if (std::optional<TextRun> run = text_run(n, view_)) {
          run->clip = clip;
          ops_.push_back(*run);
          ++counts_.texts;
        }
        break;
      case DrawList::Item::particles: {
        const ParticleEffect& fx = *n.particles();
        for (const auto& p : fx.particles()) {
          const float half = p.size * 0.5f;
          ops_.push_back(PictureOp{fx.picture,
                                   {{-half, -half}, {half, half}},
                                   {Affine{1, 0, 0, 1, p.position.x, p.position.y, 0}, &view_},
                                   particle_tint(fx, p),
                                   clip,
                                   PictureOp::Source::particle});
          ++counts_.particles;
        }
        break;
      }
    }
  }
}

void FrameDrawer::draw(World& world, int out_w, int out_h, DrawTarget& target, bool cursor) {
  resolve(world, out_w, out_h, [&target](const Picture& p) { return target.opaque(p); });
  target.begin(covered_);
  for (const DrawOp& op : ops_) {
    if (const auto* picture = std::get_if<PictureOp>(&op))
      target.picture(*picture);
    else
      target.text(std::get<TextRun>(op));
  }
  if (cursor)
    if (std::optional<CursorOp> c = cursor_op(world, view_)) target.cursor(*c);
  target.end();
}

}  // namespace lodge
