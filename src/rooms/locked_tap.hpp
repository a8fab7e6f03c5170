#pragma once

// A locked thing in a room or a close-up that answers a tap. A door that only a key opens is
// dropped onto, never tapped, so a tap used to meet silence and a player could not tell a locked
// door from scenery. Tapped while it is still shut (its "object", the open look, hidden), it
// rattles: its picture "panel" shakes, the refusal's sound plays, and the caption "caption" under
// the canvas shows this door's words for a moment. What opens it stays with its hit target.
// A thing with no open look at all is scenery that only looks usable (a stove, a sink): every tap
// gets its caption with the plain pick sound, no rattle, so it reads as looked at, not refused.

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
  bool scenery() const;

 private:
  void show_caption(Global& g);
  void hide_caption() const;
  Tween shake_;
  int shown_ = 0;  // counts captions shown, so an old one's timer leaves a newer one alone
};

}  // namespace lodge
