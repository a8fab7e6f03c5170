#include "backends/desktop/images.hpp"

#include <stb_image_write.h>

#include <algorithm>
#include <climits>
#include <fstream>
#include <iterator>

namespace lodge {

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
