#include "platform/desktop/images.hpp"

#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <climits>
#include <fstream>
#include <iterator>

namespace lodge {

std::optional<std::pair<int, int>> image_size(std::span<const std::uint8_t> bytes) {
  if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT_MAX)) return std::nullopt;
  int w = 0, h = 0, n = 0;
  if (!stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &n))
    return std::nullopt;
  return std::pair{w, h};
}

std::optional<Image> decode_image(std::span<const std::uint8_t> bytes, int max_side) {
  if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT_MAX)) return std::nullopt;
  auto len = static_cast<int>(bytes.size());
  int w = 0, h = 0, n = 0;
  // The header first: the size decides whether decoding is worth the memory at all.
  if (!stbi_info_from_memory(bytes.data(), len, &w, &h, &n)) return std::nullopt;
  if (w <= 0 || h <= 0 || w > std::min(max_side, kMaxImageSide) ||
      h > std::min(max_side, kMaxImageSide))
    return std::nullopt;
  unsigned char* data = stbi_load_from_memory(bytes.data(), len, &w, &h, &n, 4);
  if (!data) return std::nullopt;
  Image img;
  img.width = w;
  img.height = h;
  img.rgba.assign(data, data + static_cast<std::size_t>(w) * h * 4);
  stbi_image_free(data);
  return img;
}

std::optional<Image> load_image_file(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
  return decode_image(bytes);
}

bool write_png(const Image& image, const std::filesystem::path& file) {
  if (image.width <= 0 || image.height <= 0 ||
      image.rgba.size() != static_cast<std::size_t>(image.width) * image.height * 4)
    return false;
  return stbi_write_png(file.c_str(), image.width, image.height, 4, image.rgba.data(),
                        image.width * 4) != 0;
}

PictureStore::PictureStore() : state_(std::make_shared<State>()) {}

std::shared_ptr<const Picture> PictureStore::add(Image image, Vec2 pivot, float pixels_per_unit,
                                                 std::string name) {
  auto* p = new Picture;
  p->name = std::move(name);
  p->width = image.width;
  p->height = image.height;
  p->pixels_per_unit = pixels_per_unit > 0 ? pixels_per_unit : 100;
  p->pivot = pivot;
  state_->entries.emplace(p, Entry{state_->next_id++, std::move(image)});
  std::weak_ptr<State> weak = state_;
  return std::shared_ptr<const Picture>(p, [weak](const Picture* q) {
    if (auto s = weak.lock()) s->entries.erase(q);
    delete q;
  });
}

const PictureStore::Entry* PictureStore::find(const Picture* picture) const {
  auto it = state_->entries.find(picture);
  return it == state_->entries.end() ? nullptr : &it->second;
}

}  // namespace lodge
