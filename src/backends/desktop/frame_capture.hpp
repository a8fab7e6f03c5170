#pragma once

#include <SDL.h>

#include <vector>

#include "backends/desktop/images.hpp"
#include "backends/desktop/renderer.hpp"
#include "platform/screenshots.hpp"

namespace lodge {

// The screenshot kit on an SDL renderer: requests gather during a frame, and once that frame
// is drawn (before it is shown) one read-back answers them all. A capture shows the view at
// the scene's reference size, whatever the window's size and its bars, so what is fitted from
// it does not change with the window. The game asks for one every frame while a room shows;
// a read-back stalls the graphics card, so one younger than `max_age` seconds answers instead.
class FrameCapture : public Screenshots {
 public:
  explicit FrameCapture(PictureStore& store, double max_age = 0.5)
      : store_(&store), max_age_(max_age) {}

  void capture(Done done) override { waiting_.push_back(std::move(done)); }
  std::shared_ptr<const Picture> latest() const override { return latest_; }
  bool export_png(const std::string& path) const override;

  bool wanted() const { return !waiting_.empty(); }
  // Called by the frame loop after drawing, `now` in seconds of real time. Reads the view
  // if the last capture is too old, and runs the waiting callbacks.
  void take(SDL_Renderer* renderer, const Letterbox& box, double now);
  std::size_t read_backs() const { return read_backs_; }

 private:
  PictureStore* store_;
  double max_age_;
  double taken_at_ = 0;
  std::size_t read_backs_ = 0;
  std::vector<Done> waiting_;
  std::shared_ptr<const Picture> latest_;
};

}  // namespace lodge
