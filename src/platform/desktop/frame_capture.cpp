#include "platform/desktop/frame_capture.hpp"

#include "platform/desktop/offscreen.hpp"

namespace lodge {

void FrameCapture::take(SDL_Renderer* renderer) {
  if (waiting_.empty()) return;
  auto img = read_pixels(renderer);
  if (img) latest_ = store_->add(std::move(*img), {0.5f, 0.5f}, 100, "capture");
  // Callbacks may ask for the next capture; those wait for the next frame.
  std::vector<Done> done;
  done.swap(waiting_);
  for (Done& d : done) d(latest_);
}

bool FrameCapture::export_png(const std::string& path) const {
  if (!latest_) return false;
  const PictureStore::Entry* e = store_->find(latest_.get());
  return e && write_png(e->image, path);
}

}  // namespace lodge
