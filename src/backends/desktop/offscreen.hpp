#pragma once

#include <SDL.h>

#include <memory>

#include "backends/desktop/images.hpp"
#include "backends/desktop/renderer.hpp"

namespace lodge {

// Reads back what an SDL renderer has drawn so far (before it is presented).
std::optional<Image> read_pixels(SDL_Renderer* renderer);

// A picture in memory drawn by SDL's software renderer: frames of a world without any display
// or video driver, for screenshots of scripted runs, tests and benchmarks.
class OffscreenCanvas {
 public:
  OffscreenCanvas(int width, int height, const PictureStore* store = nullptr, Log* log = nullptr);
  ~OffscreenCanvas();
  OffscreenCanvas(const OffscreenCanvas&) = delete;
  OffscreenCanvas& operator=(const OffscreenCanvas&) = delete;

  // False when SDL could not make the surface or the renderer; `error` says why.
  bool ok() const { return renderer_ != nullptr; }
  const std::string& error() const { return error_; }
  int width() const { return width_; }
  int height() const { return height_; }

  void draw(World& world, const Renderer::Options& options = {});
  // The picture as drawn so far.
  std::optional<Image> pixels() const;
  Renderer& renderer() { return *renderer_; }

 private:
  int width_, height_;
  std::string error_;
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* sdl_ = nullptr;
  std::unique_ptr<Renderer> renderer_;
};

}  // namespace lodge
