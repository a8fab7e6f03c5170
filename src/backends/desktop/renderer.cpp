#include "backends/desktop/renderer.hpp"

#include <algorithm>
#include <cmath>

#include "engine/world.hpp"
#include "render/backdrop.hpp"

namespace lodge {

namespace fs = std::filesystem;

fs::path default_font_file() {
  // Debian's fonts-dejavu-core puts it here; other systems keep it in one of the others.
  static constexpr const char* candidates[] = {
      "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
      "/usr/share/fonts/dejavu/DejaVuSans.ttf",
      "/usr/share/fonts/TTF/DejaVuSans.ttf",
  };
  std::error_code ec;
  for (const char* c : candidates)
    if (fs::is_regular_file(c, ec)) return c;
  return candidates[0];
}

namespace {

Uint8 channel(float v) {
  return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

// True when every pixel is fully opaque: such pictures (room backgrounds) are copied rather
// than blended, which the software renderer does several times faster.
bool opaque(SDL_Surface* s) {
  if (!s->format->Amask) return true;
  if (s->format->BytesPerPixel != 4 || SDL_MUSTLOCK(s)) return false;
  for (int y = 0; y < s->h; ++y) {
    auto* row =
        reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < s->w; ++x)
      if ((row[x] & s->format->Amask) != s->format->Amask) return false;
  }
  return true;
}

SDL_Texture* texture_from(SDL_Renderer* r, SDL_Surface* s, bool* is_opaque = nullptr) {
  SDL_Texture* t = SDL_CreateTextureFromSurface(r, s);
  if (t) SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  // Scaled pictures are sampled linearly on every renderer, in the window and off-screen alike.
  if (t) SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
  if (is_opaque) *is_opaque = opaque(s);
  return t;
}

}  // namespace

Renderer::Renderer(SDL_Renderer* renderer, const PictureStore* store, Log* log,
                   std::size_t texture_budget)
    : renderer_(renderer), store_(store), log_(log), options_budget_(texture_budget) {
  TTF_Init();
  SDL_RendererInfo info;
  software_ = SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) &&
              (info.flags & SDL_RENDERER_TARGETTEXTURE);
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 1, 1, 32, SDL_PIXELFORMAT_RGBA32);
  if (s) {
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 255, 255, 255, 255));
    white_ = {texture_from(renderer_, s), 1, 1};
    white_.opaque = true;
    white_.id = ++textures_made_;
    SDL_FreeSurface(s);
  }
}

Renderer::~Renderer() {
  auto drop = [](Texture& t) {
    if (t.texture) SDL_DestroyTexture(t.texture);
  };
  drop(white_);
  for (auto& [k, t] : scaled_) SDL_DestroyTexture(t.texture);
  if (backdrop_.texture) SDL_DestroyTexture(backdrop_.texture);
  for (auto& [k, t] : files_) drop(t);
  for (auto& [k, t] : stored_) drop(t);
  for (auto& [k, t] : texts_) drop(t.texture);
  for (auto& [k, f] : fonts_)
    if (f.font) TTF_CloseFont(f.font);
  TTF_Quit();
}

Letterbox Renderer::letterbox(const World& world) const {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  return Letterbox::fit(world.camera().width, world.camera().height, w, h);
}

const Renderer::Texture* Renderer::file_texture(const fs::path& file) {
  std::string key = file.string();
  auto it = files_.find(key);
  if (it != files_.end()) return it->second.texture ? &it->second : nullptr;
  Texture t;
  // Decoded by the same decoder as every other picture of the game: the window need not load
  // an image library with codecs for kinds of files no scene holds.
  std::optional<Image> img = load_image_file(file);
  SDL_Surface* s =
      img ? SDL_CreateRGBSurfaceWithFormatFrom(img->rgba.data(), img->width, img->height, 32,
                                               img->width * 4, SDL_PIXELFORMAT_RGBA32)
          : nullptr;
  // A picture without a see-through pixel (a room's background) is kept without alpha, in the
  // outputs' own layout, so drawing it copies rows instead of converting every pixel; the
  // others keep the layout the image library gave them, so they blend to the same pixels.
  bool solid = s != nullptr;
  for (std::size_t i = 3; solid && i < img->rgba.size(); i += 4) solid = img->rgba[i] == 255;
  if (solid) {
    SDL_Surface* copy = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGB888, 0);
    SDL_FreeSurface(s);
    s = copy;
  }
  if (s) {
    t.texture = texture_from(renderer_, s, &t.opaque);
    t.width = s->w;
    t.height = s->h;
    t.id = ++textures_made_;
    SDL_FreeSurface(s);
  }
  if (!t.texture && log_)
    log_->error("cannot draw picture file " + key + ": " +
                (img ? SDL_GetError() : "not a PNG or JPEG picture it can read"));
  if (t.texture) file_bytes_ += static_cast<std::size_t>(t.width) * t.height * 4;
  return (files_[key] = t).texture ? &files_[key] : nullptr;
}

void Renderer::keep_to_budget() {
  if (file_bytes_ <= options_budget_) return;
  // The pictures drawn longest ago go first; a room the player comes back to is decoded
  // again, which costs a moment once instead of memory for the whole game.
  std::vector<std::pair<std::uint64_t, std::string>> idle;
  for (auto& [key, t] : files_)
    if (t.texture && t.used < frame_) idle.emplace_back(t.used, key);
  std::sort(idle.begin(), idle.end());
  for (auto& [used, key] : idle) {
    if (file_bytes_ <= options_budget_) break;
    Texture& t = files_[key];
    for (auto p = pictures_.begin(); p != pictures_.end();)
      p = p->second.texture == &t ? pictures_.erase(p) : std::next(p);
    file_bytes_ -= static_cast<std::size_t>(t.width) * t.height * 4;
    drop_scaled(t.texture);
    SDL_DestroyTexture(t.texture);
    files_.erase(key);
  }
}

const Renderer::Texture* Renderer::picture_texture(const World& world, const Picture* picture) {
  PictureSlot& slot = pictures_[picture];
  if (store_) {
    if (const PictureStore::Entry* e = store_->find(picture)) {
      if (slot.store_id == e->id && slot.texture) return slot.texture;
      auto it = stored_.find(e->id);
      if (it == stored_.end()) {
        Texture t;
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(
            const_cast<std::uint8_t*>(e->image.rgba.data()), e->image.width, e->image.height, 32,
            e->image.width * 4, SDL_PIXELFORMAT_RGBA32);
        if (s) {
          t.texture = texture_from(renderer_, s, &t.opaque);
          t.width = e->image.width;
          t.height = e->image.height;
          t.id = ++textures_made_;
          SDL_FreeSurface(s);
        }
        it = stored_.emplace(e->id, t).first;
      }
      slot = {{}, {}, e->id, it->second.texture ? &it->second : &white_};
      return slot.texture;
    }
  }
  if (slot.texture && slot.store_id == 0 && slot.file == picture->file &&
      slot.dir == world.scene_dir)
    return slot.texture;
  const Texture* t = &white_;
  if (!picture->file.empty()) {
    const Texture* f = file_texture(fs::path(world.scene_dir) / picture->file);
    if (f) t = f;
  }
  slot = {world.scene_dir, picture->file, 0, t};
  return t;
}

Renderer::FontSlot* Renderer::font(const std::string& file, int point_size) {
  std::string key = file + "@" + std::to_string(point_size);
  auto it = fonts_.find(key);
  if (it != fonts_.end()) return it->second.font ? &it->second : nullptr;
  // Sizes follow the window, so a player resizing it would otherwise gather fonts without end.
  if (fonts_.size() > 48) {
    for (auto& [k, t] : texts_)
      if (t.texture.texture) SDL_DestroyTexture(t.texture.texture);
    texts_.clear();
    for (auto& [k, f] : fonts_)
      if (f.font) TTF_CloseFont(f.font);
    fonts_.clear();
  }
  FontSlot slot;
  slot.font = TTF_OpenFont(file.c_str(), point_size);
  if (slot.font) {
    slot.line_ratio =
        static_cast<float>(TTF_FontLineSkip(slot.font)) / static_cast<float>(point_size);
  } else if (log_) {
    log_->error("cannot open font " + file + ": " + TTF_GetError());
  }
  return (fonts_[key] = slot).font ? &fonts_[key] : nullptr;
}

Renderer::TextSlot* Renderer::text_texture(const std::string& scene_dir, const TextRun& text) {
  std::string file = text.font && !text.font->file.empty()
                         ? (fs::path(scene_dir) / text.font->file).string()
                         : default_font_file().string();
  // The font's line height, not its point size, is what the scene's size gives; the ratio of
  // the two is the font's own, measured once at a large size.
  FontSlot* probe = font(file, 64);
  if (!probe) return nullptr;
  int point =
      std::clamp(static_cast<int>(std::lround(text.line_pixels / probe->line_ratio)), 1, 400);
  int align = text.align == TextField::Align::left    ? TTF_WRAPPED_ALIGN_LEFT
              : text.align == TextField::Align::right ? TTF_WRAPPED_ALIGN_RIGHT
                                                      : TTF_WRAPPED_ALIGN_CENTER;
  FontSlot* f = font(file, point);
  if (!f) return nullptr;
  const float line = static_cast<float>(std::max(TTF_FontLineSkip(f->font), 1));
  // The width in the node's units, in texture pixels: the line height is `size` units.
  const int wrap = text.width > 0 && text.size > 0
                       ? std::max(1, static_cast<int>(std::floor(text.width * line / text.size)))
                       : 0;
  TextSlot& slot = texts_[text.field];
  slot.used = frame_;
  if (slot.texture.texture && slot.text == text.text && slot.font == file &&
      slot.point_size == point && slot.align == align && slot.wrap == wrap)
    return &slot;
  if (slot.texture.texture) SDL_DestroyTexture(slot.texture.texture);
  slot.texture = {};
  slot.text = text.text;
  slot.font = file;
  slot.point_size = point;
  slot.align = align;
  slot.wrap = wrap;
  slot.line_pixels = line;
  TTF_SetFontWrappedAlign(f->font, align);
  // Drawn white once; the field's colour is applied when it is drawn, so a fade costs nothing.
  if (SDL_Surface* s = TTF_RenderUTF8_Blended_Wrapped(
          f->font, slot.text.c_str(), {255, 255, 255, 255}, static_cast<Uint32>(wrap))) {
    slot.texture = {texture_from(renderer_, s), s->w, s->h};
    slot.texture.id = ++textures_made_;
    SDL_FreeSurface(s);
  }
  return slot.texture.texture ? &slot : nullptr;
}

void Renderer::set_clip(const SDL_Rect* rect) {
  if (rect == clip_ || (rect && clip_ && SDL_RectEquals(rect, &clip_rect_))) return;
  SDL_RenderSetClipRect(renderer_, rect);
  clip_ = rect ? &clip_rect_ : nullptr;
  if (rect) clip_rect_ = *rect;
}

bool Renderer::crop(const Texture& tex, int flip, SDL_FRect& dst, SDL_Rect& src) const {
  // A picture blown up far past the view (a cover scaled up to hide everything) would make
  // the software renderer scale all of it, off-screen too, into a temporary picture of
  // hundreds of megabytes. Only the source pixels that reach the clip are copied instead,
  // whole, so the sampling stays the same.
  float x0 = std::max(dst.x, static_cast<float>(clip_rect_.x));
  float y0 = std::max(dst.y, static_cast<float>(clip_rect_.y));
  float x1 = std::min(dst.x + dst.w, static_cast<float>(clip_rect_.x + clip_rect_.w));
  float y1 = std::min(dst.y + dst.h, static_cast<float>(clip_rect_.y + clip_rect_.h));
  if (x1 <= x0 || y1 <= y0) return false;
  // Output pixels per source pixel.
  float px = dst.w / static_cast<float>(tex.width), py = dst.h / static_cast<float>(tex.height);
  int sx0 = std::clamp(static_cast<int>(std::floor((x0 - dst.x) / px)), 0, tex.width - 1);
  int sx1 = std::clamp(static_cast<int>(std::ceil((x1 - dst.x) / px)), sx0 + 1, tex.width);
  int sy0 = std::clamp(static_cast<int>(std::floor((y0 - dst.y) / py)), 0, tex.height - 1);
  int sy1 = std::clamp(static_cast<int>(std::ceil((y1 - dst.y) / py)), sy0 + 1, tex.height);
  // Columns counted from the output's left are the source's from its right when mirrored.
  src.x = flip & SDL_FLIP_HORIZONTAL ? tex.width - sx1 : sx0;
  src.y = flip & SDL_FLIP_VERTICAL ? tex.height - sy1 : sy0;
  src.w = sx1 - sx0;
  src.h = sy1 - sy0;
  auto f = [](int v) { return static_cast<float>(v); };
  dst = {dst.x + f(sx0) * px, dst.y + f(sy0) * py, f(src.w) * px, f(src.h) * py};
  return true;
}

void Renderer::draw_quad(const Texture& tex, const ToOutput& to_output, const Quad& quad,
                         Color tint, bool keep_scaled) {
  SDL_Color c{channel(tint.r), channel(tint.g), channel(tint.b), channel(tint.a)};
  if (c.a == 0) return;
  const OutputQuad q = output_quad(to_output, quad);
  const Vec2 p00 = q.bottom_left, p10 = q.bottom_right, p01 = q.top_left, p11 = q.top_right;
  const Affine& m = to_output.world;
  if (to_output.upright()) {
    // Unturned: a plain copy, which the software renderer does fastest. Mirrors flip it.
    if (m.a == 0 || m.d == 0) return;
    SDL_FRect dst{std::min(p00.x, p11.x), std::min(p00.y, p11.y), std::fabs(p11.x - p00.x),
                  std::fabs(p11.y - p00.y)};
    // Whole pixels: a picture shown at its own size then takes the software renderer's plain
    // copy rather than its much slower scaling one, and stays sharp on any renderer.
    auto snap = [](float v) {
      float r = std::round(v);
      return std::fabs(v - r) < 0.01f ? r : v;
    };
    dst = {std::round(dst.x), std::round(dst.y), snap(dst.w), snap(dst.h)};
    int flip = (m.a < 0 ? SDL_FLIP_HORIZONTAL : 0) | (m.d < 0 ? SDL_FLIP_VERTICAL : 0);
    SDL_Rect src{0, 0, tex.width, tex.height};
    if (clip_ && dst.w * dst.h > 4.0f * static_cast<float>(clip_rect_.w * clip_rect_.h))
      if (!crop(tex, flip, dst, src)) return;
    SDL_Texture* drawn = tex.texture;
    if (keep_scaled && software_ && !flip && src.x == 0 && src.y == 0 && src.w == tex.width &&
        src.h == tex.height) {
      // The software renderer scales a picture several times slower than it copies one; a
      // copy stretched once to this whole-pixel size is drawn as a plain copy from then on.
      int w = static_cast<int>(std::lround(dst.w)), h = static_cast<int>(std::lround(dst.h));
      if ((w != tex.width || h != tex.height) && w > 0 && h > 0)
        if (SDL_Texture* t = scaled(tex, w, h, 0)) {
          drawn = t;
          dst.w = static_cast<float>(w);
          dst.h = static_cast<float>(h);
          src = {0, 0, w, h};
        }
    }
    SDL_SetTextureColorMod(drawn, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(drawn, c.a);
    SDL_SetTextureBlendMode(drawn,
                            tex.opaque && c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    if (drawn != tex.texture)
      SDL_RenderCopyF(renderer_, drawn, &src, &dst);
    else if (flip)
      SDL_RenderCopyExF(renderer_, tex.texture, &src, &dst, 0, nullptr,
                        static_cast<SDL_RendererFlip>(flip));
    else
      SDL_RenderCopyF(renderer_, tex.texture, &src, &dst);
    return;
  }
  if (std::fabs(m.determinant()) < 1e-9f) return;  // edge-on: nothing to see
  float scale = std::hypot(m.a, m.b);
  if (std::fabs(m.a - m.d) < 1e-4f * scale && std::fabs(m.b + m.c) < 1e-4f * scale) {
    // Turned about z only, at an even scale: a rotated copy, which the software renderer
    // does many times faster than triangles. The output's y points down, so the turn runs
    // the other way.
    Vec2 centre{(p00.x + p11.x) * 0.5f, (p00.y + p11.y) * 0.5f};
    float w = std::hypot(p10.x - p00.x, p10.y - p00.y),
          h = std::hypot(p01.x - p00.x, p01.y - p00.y);
    SDL_FRect dst{centre.x - w * 0.5f, centre.y - h * 0.5f, w, h};
    double angle = -std::atan2(m.b, m.a) * 180.0 / 3.14159265358979323846;
    if (keep_scaled && software_) {
      // Turning is the software renderer's slowest copy of all: a turned copy kept per size
      // and quarter degree makes a piece at rest, or one turning back and forth, a plain copy.
      int quarter = static_cast<int>(std::lround(angle * 4.0)) % 1440;
      int iw = static_cast<int>(std::lround(w)), ih = static_cast<int>(std::lround(h));
      if (iw > 0 && ih > 0)
        if (SDL_Texture* t = scaled(tex, iw, ih, quarter)) {
          int bw = 0, bh = 0;
          SDL_QueryTexture(t, nullptr, nullptr, &bw, &bh);
          SDL_FRect box{std::round(centre.x - static_cast<float>(bw) * 0.5f),
                        std::round(centre.y - static_cast<float>(bh) * 0.5f),
                        static_cast<float>(bw), static_cast<float>(bh)};
          SDL_SetTextureColorMod(t, c.r, c.g, c.b);
          SDL_SetTextureAlphaMod(t, c.a);
          SDL_RenderCopyF(renderer_, t, nullptr, &box);
          return;
        }
    }
    SDL_SetTextureColorMod(tex.texture, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(tex.texture, c.a);
    SDL_SetTextureBlendMode(tex.texture, SDL_BLENDMODE_BLEND);
    SDL_RenderCopyExF(renderer_, tex.texture, nullptr, &dst, angle, nullptr, SDL_FLIP_NONE);
    return;
  }
  // Squashed or sheared: two textured triangles carry any affine map. The tint rides on the
  // vertices, so the texture's own modulation is reset.
  SDL_SetTextureColorMod(tex.texture, 255, 255, 255);
  SDL_SetTextureAlphaMod(tex.texture, 255);
  SDL_SetTextureBlendMode(tex.texture, SDL_BLENDMODE_BLEND);  // the edges are blended
  // Pictures have their first row at the top, which is the high y of the node's space.
  SDL_Vertex v[4] = {{{p01.x, p01.y}, c, {0, 0}},
                     {{p11.x, p11.y}, c, {1, 0}},
                     {{p10.x, p10.y}, c, {1, 1}},
                     {{p00.x, p00.y}, c, {0, 1}}};
  static constexpr int kIndices[6] = {0, 1, 2, 0, 2, 3};
  SDL_RenderGeometry(renderer_, tex.texture, v, 4, kIndices, 6);
}

void Renderer::picture(const PictureOp& op) {
  const SDL_Rect clip = sdl_rect(op.clip);
  set_clip(&clip);
  const Texture* tex = &white_;
  if (op.picture)
    if (const Texture* t = picture_texture(*frame_world_, op.picture)) tex = t;
  tex->used = frame_;
  // A sprite's picture lives as long as its entry, so a stretched copy of it may be kept.
  draw_quad(*tex, op.to_output, op.quad, op.tint, op.source == PictureOp::Source::sprite);
}

Renderer::TextSlot* Renderer::shown_text(const std::string& scene_dir, const TextRun& run,
                                         Vec2& size) {
  TextSlot* slot = text_texture(scene_dir, run);
  if (!slot) return nullptr;
  float unit = run.size / slot->line_pixels;  // node units per texture pixel
  size = {static_cast<float>(slot->texture.width) * unit,
          static_cast<float>(slot->texture.height) * unit};
  return slot;
}

std::optional<Vec2> Renderer::text_extent(World& world, Node& node) {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  const View view = View::of(world, w, h);
  const std::optional<TextRun> run = text_run(node, view);
  Vec2 size;
  if (!run || !shown_text(world.scene_dir, *run, size)) return std::nullopt;
  return size;
}

void Renderer::text(const TextRun& run) {
  Vec2 size;
  TextSlot* slot = shown_text(frame_world_->scene_dir, run, size);
  if (!slot) return;
  const SDL_Rect clip = sdl_rect(run.clip);
  set_clip(&clip);
  draw_quad(slot->texture, run.to_output, run.box(size), run.color);
}

bool Renderer::opaque(const Picture& picture) {
  const Texture* tex = picture_texture(*frame_world_, &picture);
  return tex && tex->opaque;
}

void Renderer::cursor(const CursorOp& op) {
  const Texture* tex = picture_texture(*frame_world_, op.picture);
  if (!tex) return;
  tex->used = frame_;
  const SDL_Rect clip = sdl_rect(op.clip);
  set_clip(&clip);
  SDL_FRect dst{op.top_left.x, op.top_left.y, static_cast<float>(op.picture->width) * op.scale,
                static_cast<float>(op.picture->height) * op.scale};
  SDL_SetTextureColorMod(tex->texture, 255, 255, 255);
  SDL_SetTextureAlphaMod(tex->texture, 255);
  SDL_SetTextureBlendMode(tex->texture, SDL_BLENDMODE_BLEND);
  SDL_RenderCopyF(renderer_, tex->texture, nullptr, &dst);
}

SDL_Texture* Renderer::scaled(const Texture& tex, int w, int h, int quarter_degrees) {
  // A turned copy holds the whole turned picture: its box grows with the turn.
  int bw = w, bh = h;
  if (quarter_degrees != 0) {
    double a = quarter_degrees / 4.0 * 3.14159265358979323846 / 180.0;
    double cs = std::fabs(std::cos(a)), sn = std::fabs(std::sin(a));
    bw = static_cast<int>(std::ceil(w * cs + h * sn));
    bh = static_cast<int>(std::ceil(w * sn + h * cs));
  }
  const std::size_t bytes = static_cast<std::size_t>(bw) * static_cast<std::size_t>(bh) * 4;
  if (bytes > kScaledBudget / 4) return nullptr;  // a copy that would crowd out all others
  ScaledKey key{tex.texture, w, h, quarter_degrees};
  auto it = scaled_.find(key);
  if (it != scaled_.end()) {
    it->second.used = frame_;
    return it->second.texture;
  }
  SDL_Texture* t =
      SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, bw, bh);
  if (!t) return nullptr;
  SDL_Texture* target = SDL_GetRenderTarget(renderer_);
  if (SDL_SetRenderTarget(renderer_, t) != 0) {
    SDL_DestroyTexture(t);
    return nullptr;
  }
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
  SDL_RenderClear(renderer_);
  SDL_SetTextureColorMod(tex.texture, 255, 255, 255);
  SDL_SetTextureAlphaMod(tex.texture, 255);
  SDL_SetTextureBlendMode(tex.texture, SDL_BLENDMODE_NONE);  // the pixels as they are, alpha too
  if (quarter_degrees == 0) {
    SDL_RenderCopy(renderer_, tex.texture, nullptr, nullptr);
  } else {
    SDL_FRect at{(static_cast<float>(bw) - static_cast<float>(w)) * 0.5f,
                 (static_cast<float>(bh) - static_cast<float>(h)) * 0.5f, static_cast<float>(w),
                 static_cast<float>(h)};
    SDL_RenderCopyExF(renderer_, tex.texture, nullptr, &at, quarter_degrees / 4.0, nullptr,
                      SDL_FLIP_NONE);
  }
  SDL_SetRenderTarget(renderer_, target);
  // Changing the target drops the clip; the frame's own comes back.
  SDL_RenderSetClipRect(renderer_, clip_ ? &clip_rect_ : nullptr);
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  scaled_bytes_ += bytes;
  scaled_.emplace(key, Scaled{t, bytes, frame_});
  return t;
}

void Renderer::drop_scaled(SDL_Texture* source) {
  for (auto it = scaled_.begin(); it != scaled_.end();) {
    if (it->first.source != source) {
      ++it;
      continue;
    }
    scaled_bytes_ -= it->second.bytes;
    SDL_DestroyTexture(it->second.texture);
    it = scaled_.erase(it);
  }
}

void Renderer::trim_scaled() {
  // Sizes not drawn for a second go first; past the budget, the ones drawn longest ago.
  if (scaled_.empty()) return;
  std::vector<std::pair<std::uint64_t, ScaledKey>> old;
  for (auto& [k, s] : scaled_)
    if (s.used + 60 < frame_ || scaled_bytes_ > kScaledBudget) old.emplace_back(s.used, k);
  std::sort(old.begin(), old.end(), [](auto& a, auto& b) { return a.first < b.first; });
  for (auto& [used, k] : old) {
    if (used + 60 >= frame_ && scaled_bytes_ <= kScaledBudget) break;
    auto it = scaled_.find(k);
    scaled_bytes_ -= it->second.bytes;
    SDL_DestroyTexture(it->second.texture);
    scaled_.erase(it);
  }
}

void Renderer::begin(bool covered) {
  set_clip(nullptr);
  if (!covered) {
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
  }
}

void Renderer::end() {
  set_clip(nullptr);
}

void Renderer::run(const DrawOp& op) {
  if (const auto* p = std::get_if<PictureOp>(&op))
    picture(*p);
  else
    text(std::get<TextRun>(op));
}

std::uint64_t Renderer::texture_id(const DrawOp& op) {
  if (const auto* p = std::get_if<PictureOp>(&op)) {
    const Texture* t = p->picture ? picture_texture(*frame_world_, p->picture) : &white_;
    if (!t) return 0;
    t->used = frame_;
    return t->id;
  }
  Vec2 size;
  TextSlot* slot = shown_text(frame_world_->scene_dir, std::get<TextRun>(op), size);
  return slot ? slot->texture.id : 0;
}

bool Renderer::draw_under_backdrop(std::size_t end, int out_w, int out_h) {
  if (!SDL_RenderTargetSupported(renderer_)) return false;
  const std::vector<DrawOp>& ops = drawer_.ops();
  // The operations as they stand, and the pixels they draw with: a picture decoded again or a
  // text laid out anew is another texture, so the kept result is not used for it.
  std::string key = ops_key(ops, end, drawer_.view());
  for (std::size_t i = 0; i < end; ++i) {
    const std::uint64_t id = texture_id(ops[i]);
    key.append(reinterpret_cast<const char*>(&id), sizeof id);
  }
  if (!backdrop_.texture || backdrop_.w != out_w || backdrop_.h != out_h) {
    if (backdrop_.texture) SDL_DestroyTexture(backdrop_.texture);
    backdrop_ = {};
    backdrop_.texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                          SDL_TEXTUREACCESS_TARGET, out_w, out_h);
    if (!backdrop_.texture) return false;
    backdrop_.w = out_w;
    backdrop_.h = out_h;
    SDL_SetTextureBlendMode(backdrop_.texture, SDL_BLENDMODE_NONE);
  }
  if (key != backdrop_.key) {
    if (SDL_SetRenderTarget(renderer_, backdrop_.texture) != 0) return false;
    // Each target keeps its own clip: start from none, as the frame does.
    SDL_RenderSetClipRect(renderer_, nullptr);
    clip_ = nullptr;
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    for (std::size_t i = 0; i < end; ++i) run(ops[i]);
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_RenderSetClipRect(renderer_, nullptr);
    clip_ = nullptr;
    backdrop_.key = std::move(key);
  }
  set_clip(nullptr);
  SDL_RenderCopy(renderer_, backdrop_.texture, nullptr, nullptr);
  return true;
}

void Renderer::draw(World& world, const Options& options) {
  ++frame_;
  trim_scaled();
  int out_w = 0, out_h = 0;
  SDL_GetRendererOutputSize(renderer_, &out_w, &out_h);
  frame_world_ = &world;
  drawer_.resolve(world, out_w, out_h, [this](const Picture& p) { return opaque(p); });
  begin(drawer_.covered());
  const std::vector<DrawOp>& ops = drawer_.ops();
  // A large translucent picture (an inner view's backdrop) is blended once, with what lies
  // under it, and the result copied while none of that changes: one copy a frame.
  std::size_t from = 0;
  if (std::optional<std::size_t> cover =
          last_large_blend(ops, drawer_.view(), [this](const Picture& p) { return opaque(p); })) {
    // The texts written on it (a panel's lines) go with it: they change as rarely.
    std::size_t end = *cover + 1;
    while (end < ops.size() && std::holds_alternative<TextRun>(ops[end])) ++end;
    if (draw_under_backdrop(end, out_w, out_h)) from = end;
  }
  for (std::size_t i = from; i < ops.size(); ++i) run(ops[i]);
  if (options.cursor)
    if (std::optional<CursorOp> c = cursor_op(world, drawer_.view())) cursor(*c);
  end();
  frame_world_ = nullptr;

  keep_to_budget();
  // Texts of fields that are gone or hidden, and captures nobody holds, free their textures.
  for (auto it = texts_.begin(); it != texts_.end();)
    if (it->second.used + 2 < frame_) {
      if (it->second.texture.texture) SDL_DestroyTexture(it->second.texture.texture);
      it = texts_.erase(it);
    } else {
      ++it;
    }
  for (auto it = stored_.begin(); it != stored_.end();) {
    if (it->second.used + 2 < frame_) {
      for (auto p = pictures_.begin(); p != pictures_.end();)
        p = p->second.texture == &it->second ? pictures_.erase(p) : std::next(p);
      drop_scaled(it->second.texture);
      if (it->second.texture) SDL_DestroyTexture(it->second.texture);
      it = stored_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace lodge
