#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/components.hpp"
#include "engine/math.hpp"
#include "render/draw_list.hpp"

namespace lodge {

class World;
class Node;
struct Picture;
struct Font;

// The map from an item's own space to output pixels: its world matrix, then the view. The two
// are kept apart rather than multiplied out, so every backend lands a point on the same pixel
// to the last bit.
struct ToOutput {
  Affine world;
  const View* view = nullptr;

  Vec2 operator()(Vec2 p) const { return view->map(world.apply(Vec3(p.x, p.y)).xy()); }
  // Neither turned nor sheared: an upright rectangle stays one on the output.
  bool upright() const { return world.b == 0 && world.c == 0; }
};

// Where a rectangle of an item's space lands on the output. A picture's first pixel row is its
// top, the rectangle's high y.
struct OutputQuad {
  Vec2 top_left, top_right, bottom_left, bottom_right;
};
OutputQuad output_quad(const ToOutput& to_output, const Quad& quad);

// A picture stretched over a rectangle of its item's space.
struct PictureOp {
  enum class Source : std::uint8_t { sprite, particle };
  const Picture* picture = nullptr;  // null: a plain square of the tint
  Quad quad;                         // the rectangle it covers, in the item's space
  ToOutput to_output;
  Color tint;  // multiplies the pixels; its alpha is the opacity
  PixelRect clip;
  // Sprites' pictures stay for many frames; particles come and go.
  Source source = Source::sprite;

  OutputQuad corners() const { return output_quad(to_output, quad); }
};

// A text field's lines, to be laid out by the backend's font at the size they show.
struct TextRun {
  const TextField* field = nullptr;  // what a backend keeps a laid-out run for
  std::string_view text;
  const Font* font = nullptr;  // the scene's font (name, file in the scene folder); null: default
  float line_pixels = 0;       // the line height on the output, in pixels
  float size = 0;              // the line height in the item's units
  float width = 0;             // where lines break, in the item's units; 0: as written
  TextField::Align align = TextField::Align::center;
  Color color;
  ToOutput to_output;
  PixelRect clip;

  // Output pixels per item unit along the lines' height.
  float pixels_per_unit() const { return line_pixels / size; }
  // The rectangle a laid-out run of `extent` (in the item's units) covers: the origin is at
  // the left, the middle or the right of the lines as aligned, and halfway up them.
  Quad box(Vec2 extent) const;
};

// The pointer picture, its hot spot on the pointer.
struct CursorOp {
  const Picture* picture = nullptr;
  Vec2 top_left;    // output pixels
  float scale = 1;  // output pixels per picture pixel
  PixelRect clip;   // the view
};

using DrawOp = std::variant<PictureOp, TextRun>;

// The line height a text field shows at on the output, in pixels; 0 when it is too small (under
// a pixel) or too large (over 4000, which no font should be asked for) to draw.
float shown_line_pixels(const TextField& text, const Affine& world, const View& view);
// A node's text as it would be drawn now, clipped to the view; nothing when it cannot be.
std::optional<TextRun> text_run(Node& node, const View& view);
// A particle fades out over its life, so bursts end softly instead of blinking out.
Color particle_tint(const ParticleEffect& effect, const ParticleEffect::Particle& particle);
// The world's pointer picture at the pointer; nothing when it has none.
std::optional<CursorOp> cursor_op(const World& world, const View& view);

// What a backend does with a frame's operations, handed over in drawing order.
class DrawTarget {
 public:
  virtual ~DrawTarget() = default;
  // Whether every pixel of a picture is opaque, which only the backend that decoded it knows.
  virtual bool opaque(const Picture& picture) = 0;
  // A frame starts. `covered`: the operations that follow hide the whole output, so clearing
  // it first would be wasted.
  virtual void begin(bool covered) = 0;
  virtual void picture(const PictureOp& op) = 0;
  virtual void text(const TextRun& run) = 0;
  virtual void cursor(const CursorOp& op) = 0;
  virtual void end() {}
};

// How many of each a frame handed over.
struct DrawCounts {
  int sprites = 0, texts = 0, particles = 0;
  int masked = 0;  // items whose sprite mask clips them, shown or not
};

// Resolves a world's draw list into operations and runs them on a backend: the one drawing
// loop every renderer shares.
class FrameDrawer {
 public:
  // The view and the draw list for an output of out_w x out_h pixels.
  void prepare(World& world, int out_w, int out_h);
  // Those, and the frame's operations, without drawing them.
  void resolve(World& world, int out_w, int out_h,
               const std::function<bool(const Picture&)>& opaque);
  // Resolves the frame and hands it to `target`, the pointer picture last when `cursor`.
  void draw(World& world, int out_w, int out_h, DrawTarget& target, bool cursor);

  const View& view() const { return view_; }
  const DrawList& list() const { return list_; }
  const std::vector<DrawOp>& ops() const { return ops_; }
  // Whether the last frame's operations hide the whole output.
  bool covered() const { return covered_; }
  const DrawCounts& counts() const { return counts_; }

 private:
  View view_;
  DrawList list_;
  std::vector<DrawOp> ops_;
  bool covered_ = false;
  DrawCounts counts_;
};

}  // namespace lodge
