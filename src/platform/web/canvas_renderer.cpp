#include "platform/web/canvas_renderer.hpp"

#include <algorithm>
#include <cmath>

#include "engine/world.hpp"
#include "platform/web/web_js.hpp"

namespace lodge {

namespace {

// The bundled font's line height over its size in pixels: what the desktop's text library
// steps lines by, so a text takes the same room on both.
constexpr float kLineRatio = 1.172f;

const char* font_key(const TextField& t) {
  return t.font && !t.font->file.empty() ? t.font->file.c_str() : "";
}

}  // namespace

void CanvasRenderer::picture(const Picture& pic, const Affine& m, Color tint) {
  if (!(tint.a > 0)) return;
  Quad q = picture_quad(pic);
  Vec2 p00 = view_.map(m.apply(Vec3(q.lo.x, q.lo.y)).xy());
  Vec2 p11 = view_.map(m.apply(Vec3(q.hi.x, q.hi.y)).xy());
  Vec2 p01 = view_.map(m.apply(Vec3(q.lo.x, q.hi.y)).xy());
  const double w = std::max(pic.width, 1), h = std::max(pic.height, 1);
  // The picture's first pixel row is its top, the high y of the node's space.
  double a = (p11.x - p01.x) / w, b = (p11.y - p01.y) / w;
  double c = (p00.x - p01.x) / h, d = (p00.y - p01.y) / h;
  double e = p01.x, f = p01.y;
  if (b == 0 && c == 0) {
    // Unturned pictures start on whole pixels, as on the desktop, so they stay sharp.
    e = std::round(e);
    f = std::round(f);
  }
  int id = pictures_->image(pic);
  if (id < 0) {  // a picture with a size and no pixels: a plain rectangle of its colour
    lodge_web_fill(a, b, c, d, e, f, w, h, tint.r, tint.g, tint.b, tint.a);
    return;
  }
  lodge_web_draw_image(id, a, b, c, d, e, f, std::clamp(tint.a, 0.0f, 1.0f), tint.r, tint.g,
                       tint.b);
}

void CanvasRenderer::text(const World& world, Node& node, bool measure_only, Vec2* size) {
  const TextField& t = *node.text();
  const Affine& m = node.world_matrix();
  // The line height in canvas pixels, as the text shows now.
  const float pixels =
      t.size * std::hypot(m.c, m.d) / world.camera().units_per_pixel() * view_.box.scale;
  if (!(pixels >= 1) || pixels > 4000 || !(t.size > 0)) return;
  const float per_unit = pixels / t.size;  // canvas pixels per node unit
  Vec2 p0 = view_.map(m.apply(Vec3(0, 0)).xy());
  Vec2 ux = view_.map(m.apply(Vec3(1, 0)).xy()), uy = view_.map(m.apply(Vec3(0, 1)).xy());
  ux = {(ux.x - p0.x) / per_unit, (ux.y - p0.y) / per_unit};
  uy = {(uy.x - p0.x) / per_unit, (uy.y - p0.y) / per_unit};
  const int align = t.align == TextField::Align::left    ? 0
                    : t.align == TextField::Align::right ? 2
                                                         : 1;
  const double wrap = t.width > 0 ? t.width * per_unit : 0;
  float out[2] = {0, 0};
  lodge_web_draw_text(t.text.c_str(), font_key(t), pixels / kLineRatio, pixels, wrap, align, ux.x,
                      ux.y, -uy.x, -uy.y, p0.x, p0.y, t.color.r, t.color.g, t.color.b,
                      std::clamp(t.color.a, 0.0f, 1.0f), measure_only ? 1 : 0, out);
  if (size) *size = {out[0] / per_unit, out[1] / per_unit};
}

void CanvasRenderer::particles(Node& node) {
  const ParticleEffect& fx = *node.particles();
  for (const auto& p : fx.particles()) {
    // A particle fades out over its life, so bursts end softly instead of blinking out.
    Color c = fx.color;
    if (p.lifetime > 0) c.a *= std::clamp(1 - p.age / p.lifetime, 0.0f, 1.0f);
    if (fx.picture) {
      // The picture stretched over the particle's square, as the desktop draws it.
      Picture unit = *fx.picture;
      unit.pixels_per_unit = 1;
      unit.pivot = {0.5f, 0.5f};
      const float w = static_cast<float>(std::max(unit.width, 1));
      const float h = static_cast<float>(std::max(unit.height, 1));
      picture(unit, Affine{p.size / w, 0, 0, p.size / h, p.position.x, p.position.y, 0}, c);
    } else {
      Affine at{p.size, 0, 0, p.size, p.position.x, p.position.y, 0};
      Picture square;
      square.width = square.height = 1;
      square.pixels_per_unit = 1;
      picture(square, at, c);
    }
  }
}

void CanvasRenderer::cursor(const World& world) {
  const Picture* pic = world.cursor_picture();
  if (!pic) return;
  int id = pictures_->image(*pic);
  if (id < 0) return;
  Vec2 at = view_.box.to_output(world.pointer_screen());
  Vec2 hot = world.cursor_hotspot();
  float s = view_.box.scale;
  lodge_web_draw_image(id, s, 0, 0, s, at.x - hot.x * s, at.y - hot.y * s, 1, 1, 1, 1);
}

void CanvasRenderer::build(World& world) {
  lodge_web_canvas_size(&out_w_, &out_h_);
  view_ = View::of(world, out_w_, out_h_);
  list_.build(world, view_);
}

void CanvasRenderer::draw(World& world, bool show_cursor) {
  build(world);
  auto is_opaque = [&](const Picture& p) { return pictures_->opaque(pictures_->image(p)); };
  const std::size_t first = list_.first_shown(view_, is_opaque);
  lodge_web_clip(0, 0, 0, 0);
  lodge_web_clear();
  PixelRect current{-1, -1, -1, -1};
  for (std::size_t i = first; i < list_.items().size(); ++i) {
    const DrawList::Item& it = list_.items()[i];
    PixelRect clip = list_.clip(it, view_);
    if (clip.empty()) continue;
    if (!(clip == current)) {
      lodge_web_clip(clip.x, clip.y, clip.w, clip.h);
      current = clip;
    }
    Node& n = *it.node;
    switch (it.kind) {
      case DrawList::Item::sprite:
        picture(*n.sprite()->picture, n.world_matrix(), n.sprite()->color);
        break;
      case DrawList::Item::text:
        text(world, n, false, nullptr);
        break;
      case DrawList::Item::particles:
        particles(n);
        break;
    }
  }
  lodge_web_clip(view_.rect.x, view_.rect.y, view_.rect.w, view_.rect.h);
  if (show_cursor) cursor(world);
  lodge_web_clip(0, 0, 0, 0);
}

std::optional<Vec2> CanvasRenderer::text_extent(World& world, Node& node) {
  if (!node.text()) return std::nullopt;
  Vec2 size{-1, -1};
  text(world, node, true, &size);
  if (size.x < 0) return std::nullopt;
  return size;
}

CanvasRenderer::Missing CanvasRenderer::missing(World& world) {
  build(world);
  Missing m;
  for (const DrawList::Item& it : list_.items()) {
    const Picture* pic = it.kind == DrawList::Item::sprite      ? it.node->sprite()->picture
                         : it.kind == DrawList::Item::particles ? it.node->particles()->picture
                                                                : nullptr;
    if (!pic || pic->file.empty() || pictures_->made_image(pic) >= 0) continue;
    int id = pictures_->request_file(pic->file);
    std::uint64_t bytes = pictures_->bytes_of(pic->file);
    m.bytes_needed += bytes;
    if (!pictures_->ready(id) && !pictures_->failed(id)) {
      ++m.pictures;
      m.bytes += bytes;
    }
  }
  if (!lodge_web_font_ready()) ++m.pictures;
  return m;
}

void CanvasRenderer::draw_loading(double done) {
  lodge_web_canvas_size(&out_w_, &out_h_);
  lodge_web_clip(0, 0, 0, 0);
  lodge_web_clear();
  const double w = out_w_ * 0.4, h = std::max(4.0, out_h_ * 0.012);
  const double x = (out_w_ - w) / 2, y = out_h_ * 0.6;
  // The track, then the part loaded, in the lodge's warm brass.
  lodge_web_fill(1, 0, 0, 1, x, y, w, h, 0.22, 0.18, 0.15, 1);
  lodge_web_fill(1, 0, 0, 1, x, y, w * std::clamp(done, 0.0, 1.0), h, 0.85, 0.65, 0.3, 1);
}

}  // namespace lodge
