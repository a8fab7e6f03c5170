#include "backends/web/web_pictures.hpp"

#include "backends/web/web_js.hpp"

namespace lodge {

WebPictures::~WebPictures() {
  for (auto& [file, id] : files_) lodge_web_image_free(id);
}

int WebPictures::request_file(const std::string& file) {
  auto it = files_.find(file);
  if (it != files_.end()) return it->second;
  int id = next_++;
  files_[file] = id;
  const ManifestCatalog::File* f = manifest_ ? manifest_->find(file) : nullptr;
  // Whether it is opaque is known from the package; the page reads the pixels only otherwise.
  lodge_web_image_load(id, (f && !f->url.empty() ? f->url : file).c_str(),
                       f ? (f->opaque ? 1 : 0) : -1);
  return id;
}

int WebPictures::image(const Picture& picture) {
  int made = made_image(&picture);
  if (made >= 0) return made;
  if (picture.file.empty()) return -1;
  return request_file(picture.file);
}

bool WebPictures::ready(int id) const {
  return id >= 0 && lodge_web_image_state(id) == 1;
}
bool WebPictures::failed(int id) const {
  return id < 0 || lodge_web_image_state(id) < 0;
}
bool WebPictures::opaque(int id) const {
  return id >= 0 && lodge_web_image_opaque(id) == 1;
}

std::uint64_t WebPictures::bytes_of(const std::string& file) const {
  const ManifestCatalog::File* f = manifest_ ? manifest_->find(file) : nullptr;
  return f ? f->bytes : 0;
}

bool WebPictures::request_more(std::size_t count) {
  if (!manifest_) return false;
  if (!ahead_listed_) {
    // The list is in name order: rooms before zoom views, as files are named.
    for (auto& [file, f] : manifest_->files())
      if (f.width > 0) ahead_.push_back(file);
    ahead_listed_ = true;
  }
  for (; ahead_at_ < ahead_.size() && count > 0; ++ahead_at_)
    if (!files_.count(ahead_[ahead_at_])) {
      request_file(ahead_[ahead_at_]);
      --count;
    }
  return ahead_at_ < ahead_.size();
}

int WebPictures::made_image(const Picture* picture) const {
  auto it = made_->ids.find(picture);
  return it == made_->ids.end() ? -1 : it->second;
}

std::shared_ptr<const Picture> WebPictures::adopt(std::unique_ptr<Picture> picture, int id) {
  made_->ids[picture.get()] = id;
  // The browser lets the picture go with its last holder; the list may be gone by then.
  std::weak_ptr<Made> list = made_;
  return std::shared_ptr<const Picture>(picture.release(), [list, id](const Picture* p) {
    if (auto l = list.lock()) l->ids.erase(p);
    lodge_web_image_free(id);
    delete p;
  });
}

std::shared_ptr<const Picture> WebPictures::add_encoded(std::span<const std::uint8_t> bytes,
                                                        int width, int height, Vec2 pivot,
                                                        float pixels_per_unit) {
  int id = next_++;
  lodge_web_image_from_bytes(id, bytes.data(), bytes.size());
  auto p = std::make_unique<Picture>();
  p->name = "download";
  p->width = width;
  p->height = height;
  p->pivot = pivot;
  p->pixels_per_unit = pixels_per_unit;
  return adopt(std::move(p), id);
}

std::shared_ptr<const Picture> WebPictures::add_capture(int x, int y, int w, int h, int out_w,
                                                        int out_h) {
  int id = next_++;
  lodge_web_capture(id, x, y, w, h, out_w, out_h);
  auto p = std::make_unique<Picture>();
  p->name = "screenshot";
  p->width = out_w;
  p->height = out_h;
  p->pixels_per_unit = 100;
  return adopt(std::move(p), id);
}

}  // namespace lodge
