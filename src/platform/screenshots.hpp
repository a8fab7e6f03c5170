#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/assets.hpp"

namespace lodge {

// Captures of what the player sees. A capture is taken when the frame under way has been
// drawn; every request made before then is answered by that one capture.
class Screenshots {
 public:
  // The picture is drawable like any scene picture while someone holds it; its pivot is its
  // centre and it has 100 pixels per unit. Null when nothing could be captured.
  using Done = std::function<void(std::shared_ptr<const Picture>)>;
  virtual ~Screenshots() = default;
  virtual void capture(Done done) = 0;
  // The newest capture, or null before the first.
  virtual std::shared_ptr<const Picture> latest() const = 0;
  // Writes the newest capture as a PNG file; false when there is none or it cannot be written.
  virtual bool export_png(const std::string& path) const = 0;
};

}  // namespace lodge
