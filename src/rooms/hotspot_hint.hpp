#pragma once

// The hotspot hint: for a moment, an outline around every hotspot, object and door of the room
// or view on screen that the player can still use, and every place there that takes an object
// the player holds. Nothing solved, opened, collected or switched off is outlined. The outlines
// are plain nodes made when first asked for, so a game that never shows the hint pays nothing
// for it, and every renderer draws them.

#include <string>

#include "engine/fields.hpp"
#include "engine/tween.hpp"

namespace lodge {

class Global;
class Node;

namespace rooms {

class HotspotHint {
 public:
  static constexpr float kShowSeconds = 2.0f;
  static constexpr float kFadeSeconds = 0.4f;
  // The node that holds the outlines, under the scene root.
  static constexpr const char* kHolder = "hotspot_hint";

  // Outlines what can be used now, replacing outlines still shown.
  void show(Global& g);
  // Once a frame: outlines drawn for one room or view go the moment another is on screen,
  // since they would frame whatever of the new picture lies where the old hotspots were.
  void follow(Global& g);
  // True when `node` is something the hint would outline now.
  static bool usable(Global& g, const Node& node);

 private:
  void outline(Global& g, Node& holder, const Node& target);
  void hide();
  NodeRef holder_;
  // The room or view the outlines were drawn for.
  NodeRef shown_on_;
  Sequence fade_;
};

}  // namespace rooms
}  // namespace lodge
