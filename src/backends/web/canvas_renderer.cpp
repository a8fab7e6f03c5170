#include "backends/web/canvas_renderer.hpp"

#include <algorithm>
#include <cmath>

#include "backends/web/web_js.hpp"
#include "engine/world.hpp"

namespace lodge {

namespace {

// The bundled font's line height over its size in pixels: what the desktop's text library
// steps lines by, so a text takes the same room on both. A scene's own font has its own, read
// from the font when it arrives.
constexpr double kLineRatio = 1.172;

const char* font_key(const TextRun& run) {
  return run.font && !run.font->file.empty() ? run.font->file.c_str() : "";
}

}  // namespace

void CanvasRenderer::begin(bool) {
  // The canvas keeps nothing of the last frame worth keeping: it is cleared whole every time.
  lodge_web_clip(0, 0, 0, 0);
  lodge_web_clear();
  clip_ = {-1, -1, -1, -1};
}

void CanvasRenderer::clip(const PixelRect& rect) {
  if (rect == clip_) return;
  lodge_web_clip(rect.x, rect.y, rect.w, rect.h);
  clip_ = rect;
}

void CanvasRenderer::picture(const PictureOp& op) {
  const Color tint = op.tint;
  if (!(tint.a > 0)) return;
  clip(op.clip);
  const OutputQuad q = op.corners();
  // A particle without a picture is a square of one pixel stretched over its quad.
  const Picture* pic = op.picture;
  const double w = pic ? std::max(pic->width, 1) : 1, h = pic ? std::max(pic->height, 1) : 1;
  // Picture pixels to canvas pixels; the first pixel row is the picture's top.
  double a = (q.top_right.x - q.top_left.x) / w, b = (q.top_right.y - q.top_left.y) / w;
  double c = (q.bottom_left.x - q.top_left.x) / h, d = (q.bottom_left.y - q.top_left.y) / h;
  double e = q.top_left.x, f = q.top_left.y;
  if (b == 0 && c == 0) {
    // Unturned pictures start on whole pixels, as on the desktop, so they stay sharp.
    e = std::round(e);
    f = std::round(f);
  }
  const int id = pic ? pictures_->image(*pic) : -1;
  if (id < 0) {  // no pixels: a plain rectangle of its colour
    lodge_web_fill(a, b, c, d, e, f, w, h, tint.r, tint.g, tint.b, tint.a);
    return;
  }
  lodge_web_draw_image(id, a, b, c, d, e, f, std::clamp(tint.a, 0.0f, 1.0f), tint.r, tint.g,
                       tint.b);
}

void CanvasRenderer::run_text(const TextRun& run, bool measure_only, Vec2* size) {
  const float per_unit = run.pixels_per_unit();  // canvas pixels per node unit
  const Vec2 p0 = run.to_output({0, 0});
  Vec2 ux = run.to_output({1, 0}), uy = run.to_output({0, 1});
  ux = {(ux.x - p0.x) / per_unit, (ux.y - p0.y) / per_unit};
  uy = {(uy.x - p0.x) / per_unit, (uy.y - p0.y) / per_unit};
  const int align = run.align == TextField::Align::left    ? 0
                    : run.align == TextField::Align::right ? 2
                                                           : 1;
  const double wrap = run.width > 0 ? run.width * per_unit : 0;
  const std::string text(run.text);
  float out[2] = {0, 0};
  const double line = run.font && !run.font->file.empty() ? lodge_web_font_line(font_key(run)) : 0;
  lodge_web_draw_text(text.c_str(), font_key(run), run.line_pixels / (line > 0 ? line : kLineRatio),
                      run.line_pixels, wrap, align, ux.x, ux.y, -uy.x, -uy.y, p0.x, p0.y,
                      run.color.r, run.color.g, run.color.b, std::clamp(run.color.a, 0.0f, 1.0f),
                      measure_only ? 1 : 0, out);
  if (size) *size = {out[0] / per_unit, out[1] / per_unit};
}

void CanvasRenderer::text(const TextRun& run) {
  clip(run.clip);
  run_text(run, false, nullptr);
}

void CanvasRenderer::cursor(const CursorOp& op) {
  clip(op.clip);
  const int id = pictures_->image(*op.picture);
  if (id < 0) return;
  const float s = op.scale;
  lodge_web_draw_image(id, s, 0, 0, s, op.top_left.x, op.top_left.y, 1, 1, 1, 1);
}

void CanvasRenderer::end() {
  lodge_web_clip(0, 0, 0, 0);
}

bool CanvasRenderer::opaque(const Picture& picture) {
  return pictures_->opaque(pictures_->image(picture));
}

void CanvasRenderer::draw(World& world, bool show_cursor) {
  lodge_web_canvas_size(&out_w_, &out_h_);
  drawer_.draw(world, out_w_, out_h_, *this, show_cursor);
}

std::optional<Vec2> CanvasRenderer::text_extent(World&, Node& node) {
  const std::optional<TextRun> run = text_run(node, drawer_.view());
  if (!run) return std::nullopt;
  Vec2 size{-1, -1};
  run_text(*run, true, &size);
  return size;
}

CanvasRenderer::Missing CanvasRenderer::missing(World& world) {
  lodge_web_canvas_size(&out_w_, &out_h_);
  drawer_.prepare(world, out_w_, out_h_);
  Missing m;
  for (const DrawList::Item& it : drawer_.list().items()) {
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
