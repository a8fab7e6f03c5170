#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "backends/desktop/images.hpp"
#include "engine/math.hpp"
#include "render/draw_list.hpp"
#include "render/draw_ops.hpp"

namespace lodge {

class World;
class Node;
class Log;
struct Picture;
class TextField;

inline SDL_Rect sdl_rect(const PixelRect& r) {
  return {r.x, r.y, r.w, r.h};
}

// The font text fields use when the scene names none.
std::filesystem::path default_font_file();

// Draws a world's scene on an SDL renderer: the frame's drawing operations, with sprite masks
// as clip rectangles; then the pointer picture.
// Pictures are decoded once and kept as textures for as long as the renderer lives.
class Renderer : private DrawTarget {
 public:
  struct Options {
    bool cursor = true;  // draw the world's pointer picture at the pointer
  };
  using Stats = DrawCounts;

  // What the pictures of files may hold decoded at once; past it, the ones drawn longest ago
  // are let go (never those of the frame being drawn). Two rooms' backgrounds and the small
  // pictures of a view: a room come back to after others decodes again (about 10 ms), and the
  // window stays within 64 MB however many views were seen.
  static constexpr std::size_t kTextureBudget = 10u << 20;

  // `store` (may be null) holds the pictures made at run time; `log` hears of files that do
  // not load, once each.
  Renderer(SDL_Renderer* renderer, const PictureStore* store, Log* log,
           std::size_t texture_budget = kTextureBudget);
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Clears the whole output and draws one frame; does not present.
  void draw(World& world, const Options& options);
  Letterbox letterbox(const World& world) const;
  const Stats& stats() const { return drawer_.counts(); }
  SDL_Renderer* sdl() const { return renderer_; }
  // How large a node's text shows on this output now, in the node's units: lines as wrapped,
  // glyphs as the font draws them at this size. Nothing when it cannot be drawn.
  std::optional<Vec2> text_extent(World& world, Node& node);
  // Bytes of decoded picture files held now.
  std::size_t texture_bytes() const { return file_bytes_; }
  // Stretched copies of pictures kept for the software renderer, and their bytes.
  std::size_t scaled_copies() const { return scaled_.size(); }
  std::size_t scaled_bytes() const { return scaled_bytes_; }
  static constexpr std::size_t kScaledBudget = 32u << 20;

 private:
  struct Texture {
    SDL_Texture* texture = nullptr;
    int width = 0, height = 0;
    mutable std::uint64_t used = 0;  // the last frame that drew it
    bool opaque = false;
    std::uint64_t id = 0;  // never reused: which pixels these are, whatever the address
  };
  struct PictureSlot {
    std::string dir, file;       // what the entry was made for; a picture at a reused address
    std::uint64_t store_id = 0;  // from another scene is told apart by them
    const Texture* texture = nullptr;
  };
  struct TextSlot {
    std::string text, font;
    int point_size = 0;
    int align = 0;
    int wrap = 0;  // the wrap length in the texture's pixels, 0 for none
    Texture texture;
    float line_pixels = 1;  // the font's line height in the texture's pixels
    std::uint64_t used = 0;
  };
  struct FontSlot {
    TTF_Font* font = nullptr;
    float line_ratio = 1;  // line height over point size
  };
  const Texture* picture_texture(const World& world, const Picture* picture);
  const Texture* file_texture(const std::filesystem::path& file);
  void keep_to_budget();
  TextSlot* text_texture(const std::string& scene_dir, const TextRun& text);
  // A text run laid out, and its size in the node's units; null when it cannot be drawn.
  TextSlot* shown_text(const std::string& scene_dir, const TextRun& run, Vec2& size);
  FontSlot* font(const std::string& file, int point_size);
  bool crop(const Texture& tex, int flip, SDL_FRect& dst, SDL_Rect& src) const;
  // `keep_scaled`: a picture's texture, which lives as long as its entry, so a stretched copy
  // of it may be kept (texts and particles change too often to be worth one).
  void draw_quad(const Texture& tex, const ToOutput& to_output, const Quad& quad, Color tint,
                 bool keep_scaled = false);
  // A copy of `tex` stretched to w x h pixels and turned by a number of quarter degrees, made
  // once and kept while it is drawn; null when it cannot be made or would be too large.
  SDL_Texture* scaled(const Texture& tex, int w, int h, int quarter_degrees);
  void drop_scaled(SDL_Texture* source);
  void trim_scaled();
  // The frame's operations, as the shared drawing loop hands them over.
  bool opaque(const Picture& picture) override;
  void begin(bool covered) override;
  void picture(const PictureOp& op) override;
  void text(const TextRun& run) override;
  void cursor(const CursorOp& op) override;
  void end() override;
  void set_clip(const SDL_Rect* rect);
  // Draws operations [0, end) of the frame: from the composed result kept from an earlier
  // frame when they draw the same, else composed anew and kept. False when the output cannot
  // keep one (no render targets), and nothing was drawn.
  bool draw_under_backdrop(std::size_t end, int out_w, int out_h);
  // The texture an operation draws with now (decoded or laid out if it is not held, and kept as
  // drawn in this frame), 0 when none.
  std::uint64_t texture_id(const DrawOp& op);
  void run(const DrawOp& op);

  SDL_Renderer* renderer_;
  const PictureStore* store_;
  Log* log_;
  std::size_t options_budget_;
  std::size_t file_bytes_ = 0;
  Texture white_;  // one opaque pixel, stretched for pictures that have no pixels
  std::unordered_map<std::string, Texture> files_;
  std::unordered_map<std::uint64_t, Texture> stored_;  // by store entry id
  std::unordered_map<const Picture*, PictureSlot> pictures_;
  std::unordered_map<const TextField*, TextSlot> texts_;
  std::unordered_map<std::string, FontSlot> fonts_;  // by "file@size"
  FrameDrawer drawer_;
  const World* frame_world_ = nullptr;  // the world being drawn, during draw()
  std::uint64_t textures_made_ = 0;
  // The composed result of the operations under the last backdrop drawn, and what drew it.
  struct Backdrop {
    SDL_Texture* texture = nullptr;
    int w = 0, h = 0;
    std::string key;
  } backdrop_;
  struct ScaledKey {
    SDL_Texture* source;
    int w, h;
    int quarter_degrees;
    bool operator==(const ScaledKey&) const = default;
  };
  struct ScaledHash {
    std::size_t operator()(const ScaledKey& k) const {
      return std::hash<const void*>()(k.source) ^ (static_cast<std::size_t>(k.w) << 20) ^
             static_cast<std::size_t>(k.h) ^ (static_cast<std::size_t>(k.quarter_degrees) << 40);
    }
  };
  struct Scaled {
    SDL_Texture* texture;
    std::size_t bytes;
    std::uint64_t used;
  };
  bool software_ = false;  // SDL's own renderer, whose scaling is slow
  std::unordered_map<ScaledKey, Scaled, ScaledHash> scaled_;
  std::size_t scaled_bytes_ = 0;
  const SDL_Rect* clip_ = nullptr;
  SDL_Rect clip_rect_{};
  std::uint64_t frame_ = 0;
};

}  // namespace lodge
