#include "backends/desktop/offscreen.hpp"

namespace lodge {

std::optional<Image> read_pixels(SDL_Renderer* renderer) {
  int w = 0, h = 0;
  if (SDL_GetRendererOutputSize(renderer, &w, &h) != 0 || w <= 0 || h <= 0) return std::nullopt;
  Image img;
  img.width = w;
  img.height = h;
  img.rgba.resize(static_cast<std::size_t>(w) * h * 4);
  if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGBA32, img.rgba.data(), w * 4) != 0)
    return std::nullopt;
  return img;
}

OffscreenCanvas::OffscreenCanvas(int width, int height, const PictureStore* store, Log* log)
    : width_(width), height_(height) {
  // The format SDL's blitters are fastest at; read-backs convert to RGBA.
  surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGB888);
  if (surface_) sdl_ = SDL_CreateSoftwareRenderer(surface_);
  if (!sdl_) {
    error_ = SDL_GetError();
    return;
  }
  renderer_ = std::make_unique<Renderer>(sdl_, store, log);
}

OffscreenCanvas::~OffscreenCanvas() {
  renderer_.reset();  // its textures belong to the SDL renderer
  if (sdl_) SDL_DestroyRenderer(sdl_);
  if (surface_) SDL_FreeSurface(surface_);
}

void OffscreenCanvas::draw(World& world, const Renderer::Options& options) {
  if (renderer_) renderer_->draw(world, options);
}

std::optional<Image> OffscreenCanvas::pixels() const {
  if (!sdl_) return std::nullopt;
  return read_pixels(sdl_);
}

}  // namespace lodge
