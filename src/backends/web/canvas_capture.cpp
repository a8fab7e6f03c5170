#include "backends/web/canvas_capture.hpp"

#include "backends/web/web_js.hpp"

namespace lodge {

void CanvasCapture::take(const Letterbox& box, double now) {
  if (waiting_.empty()) return;
  if (!latest_ || now - taken_at_ >= max_age_) {
    PixelRect v = box.view();
    if (!v.empty()) {
      latest_ = pictures_->add_capture(v.x, v.y, v.w, v.h, box.ref_w, box.ref_h);
      taken_at_ = now;
    }
  }
  std::vector<Done> done;
  done.swap(waiting_);
  for (auto& d : done) d(latest_);
}

bool CanvasCapture::export_png(const std::string& path) const {
  if (!latest_) return false;
  int id = pictures_->made_image(latest_.get());
  return id >= 0 && lodge_web_image_png(id, path.c_str()) != 0;
}

}  // namespace lodge
