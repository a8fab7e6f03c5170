#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/math.hpp"

namespace lodge {

class World;
class Node;
struct Picture;

// A rectangle of output pixels, y down.
struct PixelRect {
  int x = 0, y = 0, w = 0, h = 0;
  bool empty() const { return w <= 0 || h <= 0; }
  bool operator==(const PixelRect&) const = default;
};
// The overlap of two rectangles; empty when they do not overlap.
PixelRect intersect(const PixelRect& a, const PixelRect& b);

// Where the reference resolution lands in an output of another size: scaled to fit whole,
// centred, with bars on the two sides that are left over.
struct Letterbox {
  float scale = 1, x = 0, y = 0;  // output = reference * scale + (x, y)
  int ref_w = 0, ref_h = 0;

  static Letterbox fit(int ref_w, int ref_h, int out_w, int out_h);
  Vec2 to_reference(Vec2 output) const { return {(output.x - x) / scale, (output.y - y) / scale}; }
  Vec2 to_output(Vec2 reference) const {
    return {reference.x * scale + x, reference.y * scale + y};
  }
  // The output rectangle the view covers, in whole pixels.
  PixelRect view() const;
};

// How one frame maps the world onto the output.
struct View {
  Letterbox box;
  float units_per_pixel = 0.01f;
  Vec2 camera;
  PixelRect rect;

  // The world's camera on an output of out_w x out_h pixels.
  static View of(const World& world, int out_w, int out_h);
  // World units to output pixels.
  Vec2 map(Vec2 w) const {
    const float half_w = static_cast<float>(box.ref_w) * 0.5f;
    const float half_h = static_cast<float>(box.ref_h) * 0.5f;
    return {box.x + ((w.x - camera.x) / units_per_pixel + half_w) * box.scale,
            box.y + (half_h - (w.y - camera.y) / units_per_pixel) * box.scale};
  }
};

// A picture's rectangle in its node's space: its lower-left and upper-right corners.
struct Quad {
  Vec2 lo, hi;
};
Quad picture_quad(const Picture& picture);

// What a world shows in one frame, in the order it is drawn: sprites, text fields and
// particles by sorting order, then depth (farther first), then tree order; and the sprite
// masks, each a clip rectangle for the sprites in its range of sorting orders. Every renderer
// draws from it, so the rules are the same on every backend.
class DrawList {
 public:
  struct Item {
    int order;
    float z;
    std::uint32_t seq;
    enum Kind : std::uint8_t { sprite, text, particles } kind;
    Node* node;
  };
  struct Mask {
    int back, front;
    PixelRect clip;  // the mask picture's on-screen box, inside the view
  };

  void build(World& world, const View& view);
  const std::vector<Item>& items() const { return items_; }
  const std::vector<Mask>& masks() const { return masks_; }

  // Where an item may draw: the view, or for a sprite in a mask's range the first such mask's
  // box (empty when it lies outside the view). `masked` tells which.
  PixelRect clip(const Item& item, const View& view, bool* masked = nullptr) const;

  // What lies under an opaque picture that fills the whole view is never seen: rooms stack
  // full-screen backgrounds and backdrops, and each would cost a full-screen copy. The index
  // of the topmost item that covers the view (0 when none does); `opaque` tells whether a
  // picture's pixels are all opaque, which only the backend that decoded it knows.
  std::size_t first_shown(const View& view,
                          const std::function<bool(const Picture&)>& opaque) const;
  // Whether the item at `index` covers the view, as `first_shown` decides it.
  bool covers(std::size_t index, const View& view,
              const std::function<bool(const Picture&)>& opaque) const;

 private:
  void collect(Node& node, std::uint32_t& seq, const View& view);
  PixelRect mask_rect(Node& node, const View& view) const;

  std::vector<Item> items_;
  std::vector<Mask> masks_;
};

}  // namespace lodge
