#pragma once

#include <SDL.h>

#include <vector>

#include "platform/desktop/images.hpp"
#include "platform/screenshots.hpp"

namespace lodge {

// The screenshot kit on an SDL renderer: requests gather during a frame, and once that frame
// is drawn (before it is shown) one read-back answers them all.
class FrameCapture : public Screenshots {
 public:
  explicit FrameCapture(PictureStore& store) : store_(&store) {}

  void capture(Done done) override { waiting_.push_back(std::move(done)); }
  std::shared_ptr<const Picture> latest() const override { return latest_; }
  bool export_png(const std::string& path) const override;

  bool wanted() const { return !waiting_.empty(); }
  // Called by the frame loop after drawing. Reads the frame and runs the waiting callbacks.
  void take(SDL_Renderer* renderer);

 private:
  PictureStore* store_;
  std::vector<Done> waiting_;
  std::shared_ptr<const Picture> latest_;
};

}  // namespace lodge
