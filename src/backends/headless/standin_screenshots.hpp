#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/screenshots.hpp"

namespace lodge {

// Captures where nothing is drawn (`lodge run`): what the next capture brings is a script's to
// say, a picture of a given size or none at all, and it comes when the frame under way ends,
// as a drawn frame's capture would. Until then requests wait, answered together by that one
// capture. The pictures have a size and no pixels (headless runs draw nothing), so they
// cannot be written to a file.
class StandInScreenshots : public Screenshots {
 public:
  struct Size {
    int width = 0, height = 0;
  };

  void capture(Done done) override { waiting_.push_back(std::move(done)); }
  std::shared_ptr<const Picture> latest() const override { return latest_; }
  bool export_png(const std::string&) const override { return false; }

  // The next capture is of `size` pixels, or, given nothing, ends without a picture (nothing
  // could be captured); once, then requests wait for the script again.
  void answer_next(std::optional<Size> size) { next_ = Answer{size}; }
  // The frame has ended: the requests waiting get the capture the script set, if it set one.
  void take();
  // Requests asked for and not yet ended.
  std::size_t waiting() const { return waiting_.size(); }
  // Captures taken since the run began, with a picture or without. The newest picture stays
  // `latest` when a capture brings none.
  int taken() const { return taken_; }
  // A new run of the game: its old requests go, with the picture it held; what the script set
  // for the next capture stays.
  void restart() {
    waiting_.clear();
    latest_.reset();
  }

 private:
  struct Answer {
    std::optional<Size> size;
  };
  std::vector<Done> waiting_;
  std::optional<Answer> next_;
  std::shared_ptr<const Picture> latest_;
  int taken_ = 0;
};

}  // namespace lodge
