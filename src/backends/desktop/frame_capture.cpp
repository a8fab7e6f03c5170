#include "backends/desktop/frame_capture.hpp"

#include "backends/desktop/offscreen.hpp"

namespace lodge {

namespace {

// The view's part of the output, at the reference size.
std::optional<Image> read_view(SDL_Renderer* renderer, const Letterbox& box) {
  SDL_Rect view = sdl_rect(box.view());
  int out_w = 0, out_h = 0;
  if (SDL_GetRendererOutputSize(renderer, &out_w, &out_h) != 0) return std::nullopt;
  SDL_Rect all{0, 0, out_w, out_h};
  if (!SDL_IntersectRect(&view, &all, &view) || box.ref_w <= 0 || box.ref_h <= 0)
    return std::nullopt;
  Image img{view.w, view.h,
            std::vector<std::uint8_t>(static_cast<std::size_t>(view.w) * view.h * 4)};
  if (SDL_RenderReadPixels(renderer, &view, SDL_PIXELFORMAT_RGBA32, img.rgba.data(), view.w * 4) !=
      0)
    return std::nullopt;
  if (view.w == box.ref_w && view.h == box.ref_h) return img;
  Image out{box.ref_w, box.ref_h,
            std::vector<std::uint8_t>(static_cast<std::size_t>(box.ref_w) * box.ref_h * 4)};
  SDL_Surface* from = SDL_CreateRGBSurfaceWithFormatFrom(img.rgba.data(), img.width, img.height, 32,
                                                         img.width * 4, SDL_PIXELFORMAT_RGBA32);
  SDL_Surface* to = SDL_CreateRGBSurfaceWithFormatFrom(out.rgba.data(), out.width, out.height, 32,
                                                       out.width * 4, SDL_PIXELFORMAT_RGBA32);
  bool ok = from && to && SDL_SoftStretchLinear(from, nullptr, to, nullptr) == 0;
  SDL_FreeSurface(from);
  SDL_FreeSurface(to);
  if (!ok) return std::nullopt;
  return out;
}

}  // namespace

void FrameCapture::take(SDL_Renderer* renderer, const Letterbox& box, double now) {
  if (waiting_.empty()) return;
  if (!latest_ || now - taken_at_ >= max_age_) {
    if (auto img = read_view(renderer, box)) {
      latest_ = store_->add(std::move(*img), {0.5f, 0.5f}, 100, "capture");
      taken_at_ = now;
      ++read_backs_;
    }
  }
  // Callbacks may ask for the next capture; those wait for the next frame.
  std::vector<Done> done;
  done.swap(waiting_);
  for (Done& d : done) d(latest_);
}

bool FrameCapture::export_png(const std::string& path) const {
  if (!latest_) return false;
  const PictureStore::Entry* e = store_->find(latest_.get());
  return e && write_png(e->image, path);
}

}  // namespace lodge
