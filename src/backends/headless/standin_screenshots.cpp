#include "backends/headless/standin_screenshots.hpp"

namespace lodge {

void StandInScreenshots::take() {
  if (waiting_.empty() || !next_) return;
  std::shared_ptr<const Picture> picture;
  if (next_->size) {
    auto p = std::make_shared<Picture>();
    p->name = "capture";
    p->width = next_->size->width;
    p->height = next_->size->height;
    picture = std::move(p);  // pivot at the centre, 100 pixels per unit, as every capture
  }
  next_.reset();
  ++taken_;
  if (picture) latest_ = picture;
  // A request made while the capture ends waits for the next one.
  std::vector<Done> now;
  now.swap(waiting_);
  for (Done& done : now) done(picture);
}

}  // namespace lodge
