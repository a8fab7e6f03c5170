#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/assets.hpp"

namespace lodge {

// Pixels in memory: 8-bit RGBA, rows from the top.
struct Image {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;
  const std::uint8_t* pixel(int x, int y) const {
    return rgba.data() + (static_cast<std::size_t>(y) * width + x) * 4;
  }
};

// Pictures larger than this on either side are refused: a hostile download must not make the
// decoder claim gigabytes.
constexpr int kMaxImageSide = 8192;

// PNG or JPEG bytes; nothing when they are neither, or larger than `max_side` on a side.
// Decoded as untrusted input (picture_decoder.hpp).
std::optional<Image> decode_image(std::span<const std::uint8_t> bytes,
                                  int max_side = kMaxImageSide);
// The size PNG or JPEG bytes declare in their header, without decoding them.
std::optional<std::pair<int, int>> image_size(std::span<const std::uint8_t> bytes);
std::optional<Image> load_image_file(const std::filesystem::path& file);
bool write_png(const Image& image, const std::filesystem::path& file);

// Pictures made while the game runs (downloads, screen captures), with their pixels, so the
// renderer draws them like the scene's own. An entry lives as long as its picture is held;
// the picture may outlive the store, and then simply has no pixels.
class PictureStore {
 public:
  PictureStore();
  std::shared_ptr<const Picture> add(Image image, Vec2 pivot, float pixels_per_unit,
                                     std::string name);
  struct Entry {
    std::uint64_t id;  // never reused, so a renderer can tell a new entry at an old address
    Image image;
  };
  const Entry* find(const Picture* picture) const;
  std::size_t size() const { return state_->entries.size(); }

 private:
  struct State {
    std::unordered_map<const Picture*, Entry> entries;
    std::uint64_t next_id = 1;
  };
  std::shared_ptr<State> state_;
};

}  // namespace lodge
