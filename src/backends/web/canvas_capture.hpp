#pragma once

#include <vector>

#include "backends/web/web_pictures.hpp"
#include "platform/screenshots.hpp"
#include "render/draw_list.hpp"

namespace lodge {

// Captures from the canvas: requests gather during a frame and one copy of the drawn view, at
// the scene's reference size, answers them all. A copy younger than `max_age` seconds answers
// instead, as on the desktop, since the game asks every frame while a room shows.
class CanvasCapture : public Screenshots {
 public:
  explicit CanvasCapture(WebPictures& pictures, double max_age = 0.5)
      : pictures_(&pictures), max_age_(max_age) {}

  void capture(Done done) override { waiting_.push_back(std::move(done)); }
  std::shared_ptr<const Picture> latest() const override { return latest_; }
  // Written into the program's file system (the save folder's store holds only saves).
  bool export_png(const std::string& path) const override;

  // After the frame is drawn: `box` is where the view lies on the canvas.
  void take(const Letterbox& box, double now);

 private:
  WebPictures* pictures_;
  double max_age_;
  double taken_at_ = -1e9;
  std::vector<Done> waiting_;
  std::shared_ptr<const Picture> latest_;
};

}  // namespace lodge
