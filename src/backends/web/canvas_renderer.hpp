#pragma once

#include <optional>

#include "backends/web/web_pictures.hpp"
#include "engine/math.hpp"
#include "render/draw_list.hpp"
#include "render/draw_ops.hpp"

namespace lodge {

class World;
class Node;

// Draws a world on the page's canvas through its 2D context, from the same drawing operations
// as the desktop: pictures as transformed images with alpha (tinted copies for coloured
// sprites), masks as clip rectangles, texts with the game's font at the size they show, the
// pointer picture. Pictures not fetched yet are skipped until they arrive.
class CanvasRenderer : private DrawTarget {
 public:
  explicit CanvasRenderer(WebPictures& pictures) : pictures_(&pictures) {}

  // Sizes the canvas to its shown size times the screen's density and draws one frame.
  void draw(World& world, bool cursor);
  const View& view() const { return drawer_.view(); }
  // The view of the last frame's canvas size (for input between frames).
  Letterbox letterbox() const { return drawer_.view().box; }
  // How large a node's text shows now, in the node's units.
  std::optional<Vec2> text_extent(World& world, Node& node);
  // Files the frame would draw that have not arrived yet, and their packaged bytes.
  struct Missing {
    int pictures = 0;
    std::uint64_t bytes = 0;
    std::uint64_t bytes_needed = 0;  // all the frame's pictures
  };
  // What the world shows now needs; asks for every file it names.
  Missing missing(World& world);
  // A bar of `done` (0..1) on black, for while the first pictures load.
  void draw_loading(double done);

 private:
  bool opaque(const Picture& picture) override;
  void begin(bool covered) override;
  void picture(const PictureOp& op) override;
  void text(const TextRun& run) override;
  void cursor(const CursorOp& op) override;
  void end() override;
  void clip(const PixelRect& rect);
  void run_text(const TextRun& run, bool measure_only, Vec2* size);

  WebPictures* pictures_;
  FrameDrawer drawer_;
  PixelRect clip_;  // the canvas's clip now
  int out_w_ = 1, out_h_ = 1;
};

}  // namespace lodge
