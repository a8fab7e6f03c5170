#include "render/backdrop.hpp"

#include <algorithm>
#include <cstring>
#include <variant>

namespace lodge {

std::optional<std::size_t> last_large_blend(const std::vector<DrawOp>& ops, const View& view,
                                            const std::function<bool(const Picture&)>& opaque) {
  const auto x0 = static_cast<float>(view.rect.x), y0 = static_cast<float>(view.rect.y);
  const auto x1 = static_cast<float>(view.rect.x + view.rect.w);
  const auto y1 = static_cast<float>(view.rect.y + view.rect.h);
  const float view_area = (x1 - x0) * (y1 - y0);
  for (std::size_t i = ops.size(); i-- > 1;) {
    const auto* op = std::get_if<PictureOp>(&ops[i]);
    if (!op || op->source != PictureOp::Source::sprite) continue;
    const bool translucent = op->tint.a < 1 || (op->picture && !opaque(*op->picture));
    if (!translucent || op->tint.a <= 0) continue;
    const OutputQuad q = op->corners();
    const float lo_x =
        std::max(x0, std::min({q.top_left.x, q.top_right.x, q.bottom_left.x, q.bottom_right.x}));
    const float hi_x =
        std::min(x1, std::max({q.top_left.x, q.top_right.x, q.bottom_left.x, q.bottom_right.x}));
    const float lo_y =
        std::max(y0, std::min({q.top_left.y, q.top_right.y, q.bottom_left.y, q.bottom_right.y}));
    const float hi_y =
        std::min(y1, std::max({q.top_left.y, q.top_right.y, q.bottom_left.y, q.bottom_right.y}));
    if (hi_x > lo_x && hi_y > lo_y && (hi_x - lo_x) * (hi_y - lo_y) * 4 >= view_area) return i;
  }
  return std::nullopt;
}

namespace {

struct KeyWriter {
  std::string out;
  template <class T>
  void raw(const T& v) {
    char b[sizeof(T)];
    std::memcpy(b, &v, sizeof(T));
    out.append(b, sizeof(T));
  }
  void affine(const Affine& m) {
    for (float f : {m.a, m.b, m.c, m.d, m.tx, m.ty, m.tz}) raw(f);
  }
  void color(const Color& c) {
    for (float f : {c.r, c.g, c.b, c.a}) raw(f);
  }
  void rect(const PixelRect& r) {
    for (int v : {r.x, r.y, r.w, r.h}) raw(v);
  }
};

}  // namespace

std::string ops_key(const std::vector<DrawOp>& ops, std::size_t count, const View& view) {
  KeyWriter k;
  for (float f :
       {view.box.scale, view.box.x, view.box.y, view.units_per_pixel, view.camera.x, view.camera.y})
    k.raw(f);
  k.raw(view.box.ref_w);
  k.raw(view.box.ref_h);
  k.rect(view.rect);
  for (std::size_t i = 0; i < count && i < ops.size(); ++i) {
    if (const auto* p = std::get_if<PictureOp>(&ops[i])) {
      k.raw('p');
      k.raw(p->picture);
      for (float f : {p->quad.lo.x, p->quad.lo.y, p->quad.hi.x, p->quad.hi.y}) k.raw(f);
      k.affine(p->to_output.world);
      k.color(p->tint);
      k.rect(p->clip);
      k.raw(p->source);
    } else {
      const TextRun& t = std::get<TextRun>(ops[i]);
      k.raw('t');
      k.raw(t.field);
      k.raw(t.text.size());
      k.out.append(t.text.data(), t.text.size());
      k.raw(t.font);
      for (float f : {t.line_pixels, t.size, t.width}) k.raw(f);
      k.raw(t.align);
      k.color(t.color);
      k.affine(t.to_output.world);
      k.rect(t.clip);
    }
  }
  return std::move(k.out);
}

}  // namespace lodge
