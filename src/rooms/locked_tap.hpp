#pragma once

// A locked thing in a room or a close-up that answers a tap. A door that only a key opens is
// dropped onto, never tapped, so a tap used to meet silence and a player could not tell a locked
// door from scenery. Tapped while it is still shut (its "object", the open look, hidden), it
// rattles: its picture "panel" shakes, the refusal's sound plays, and the caption "caption" under
// the canvas shows this door's words for a moment. What opens it stays with its hit target.

#include <string>

#include "engine/behaviour.hpp"
#include "engine/tween.hpp"

namespace lodge {

class Global;

class Locked_Tap : public Behaviour {
 public:
  static constexpr const char* type_name = "Locked_Tap";
  static constexpr float kCaptionSeconds = 2.5f;
  static constexpr const char* kCaption = "caption";

  // The caption's words for this door.
  std::string caption;

  void describe(Fields& f) override;
  void on_pointer_up() override;
  // The caption belongs to the room it was shown in: leaving it, or opening a view over it,
  // takes the caption away.
  void on_disable() override;

  bool locked() const;
  // An object dropped here and turned away: the same rattle and words as a tap, so the player
  // looking at the door learns it wants another key (the refusal's sound is the drop's own).
  void refuse_drop();

 protected:
  // Whether a tap reaches this node now: not under the menu, a drag or an inner view, and, with
  // a view open, only inside that view.
  bool answers_tap(Global& g) const;
  void show_caption(Global& g);

 private:
  void rattle();
  void hide_caption() const;
  Tween shake_;
  int shown_ = 0;  // counts captions shown, so an old one's timer leaves a newer one alone
};

// Scenery that looks as if it could be used (a trinket in a drawer, a trophy on the wall) and
// answers a tap with a word about itself, so a player does not tap it again and again wondering
// what it wants: the caption with the plain pick sound, no refusal sound and no shake, since
// nothing was refused.
class Look_Tap : public Locked_Tap {
 public:
  static constexpr const char* type_name = "Look_Tap";
  void on_pointer_up() override;
};

}  // namespace lodge
