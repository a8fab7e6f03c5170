#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/assets.hpp"

namespace lodge {

class Behaviour;
class Node;

// A short line over the game, at the top of the view, when a save could not be written: the
// player learns that progress is not being kept (a full disk, a folder that refuses writes)
// while the game goes on. It is a node of the scene, "save_notice" under the root, drawn by
// whichever renderer draws the scene, and goes by itself a few seconds after the last failure.
class SaveNotice {
 public:
  static constexpr float kSeconds = 6;
  // Shows `text` (two short lines at most) and restarts the time it stays; `owner` runs the
  // delayed call that takes it away.
  void show(Behaviour& owner, const std::string& text);

 private:
  Node* build(Behaviour& owner);
  std::unique_ptr<Picture> backdrop_;  // a plain panel: a picture with no file draws as a tint
  std::uint64_t shown_ = 0;            // which showing the delayed call belongs to
};

}  // namespace lodge
